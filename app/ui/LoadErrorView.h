#pragma once
// The load failure of a screen: its alert banner above a reload button. (The shared component of
// this folder's second half; this is the form the loading views rely on.)
#include <functional>

#include "platform/lumaform/Components.h"
#include "platform/views/Node.h"

namespace kestrova {

struct LoadErrorView {
    lumaform::AlertBannerViewModel alertBannerViewModel;
    std::function<void()> action;

    views::Node body() const;
};

}  // namespace kestrova
