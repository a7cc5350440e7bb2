#pragma once
// What the host's files share: a walk over a tree and the width the layout gives a screen.
// Internal to the Views library; no public header includes it.
#include "platform/views/Host.h"
#include "platform/views/HostingController.h"

namespace views::detail {

template <class F>
void walk(const Node& node, const F& f) {
    f(node);
    for (auto& c : node.children()) walk(c, f);
}

// The width the layout gives the screen's content: the hosting view's, else the screen's.
inline double layoutWidth(const Host& host) {
    auto* controller = host.controller();
    if (controller && controller->isViewLoaded() && controller->view()->frame.width() > 0) {
        return controller->view()->frame.width();
    }
    return host.screenSize.width;
}

}  // namespace views::detail
