#pragma once
// The failure state of a screen whose content failed to load: the alert banner with the error
// message above a reload button that runs the screen's action; `reloadButton`, that button alone,
// for screens that place the banner themselves.
#include <functional>
#include <string>

#include "platform/lumaform/Components.h"
#include "platform/views/Node.h"

namespace kestrova {

struct LoadErrorView {
    lumaform::AlertBannerViewModel alertBannerViewModel;
    std::function<void()> action;

    views::Node body() const;

    static views::Node reloadButton(const std::string& title, std::function<void()> action);
};

}  // namespace kestrova
