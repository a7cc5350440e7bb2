#pragma once
// The header that replaces the navigation bar on tab screens: a large one-line title, trailing
// content, and a background that is flat (`transluent`) or raised with a shadow (`opaque`). The
// screen, usually through its pull-to-refresh scroll view, drives the style while it scrolls.
#include <string>

#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

enum class BigTitleNavigationViewStyle { opaque, transluent };

struct BigTitleNavigationView {
    std::string title;  // shown as it is
    views::Node traillingContent;
    views::Binding<BigTitleNavigationViewStyle> style;
    views::Environment<views::ColorScheme> colorScheme{&views::EnvironmentValues::colorScheme};

    // The trailing content is built once, here.
    BigTitleNavigationView(std::string title, views::Binding<BigTitleNavigationViewStyle> style,
                           const std::function<views::Node()>& traillingContent)
        : title(std::move(title)), traillingContent(traillingContent()), style(std::move(style)) {}

    views::Node body() const;
};

}  // namespace kestrova
