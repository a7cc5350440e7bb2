#pragma once
// Carries the view modifiers whose interface changed between system versions, so a view applies
// them the same way everywhere: `Backport(view).navigationBarHidden(true)`.
#include <utility>

#include "platform/views/Node.h"

namespace kestrova {

struct Backport {
    views::Node content;

    explicit Backport(views::Node content) : content(std::move(content)) {}

    // From 16 on the bar's toolbar visibility, before that the older bar-hidden modifier. The views
    // layer has one form of the two, which records the bar's visibility for the hosting
    // navigation controller; both branches use it.
    views::Node navigationBarHidden(bool hidden) const;
};

}  // namespace kestrova
