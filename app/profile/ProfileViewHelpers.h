#pragma once
// Small view helpers many screens use: showing or hiding the hosting navigation controller's bar.
// (The window handed down the view tree is `WindowKey`, in app/core.)
#include "platform/views/Node.h"

namespace kestrova {

// True hides the navigation bar of the screen's navigation controller, false shows it.
inline views::Node hideNavigationBar(const views::Node& view, bool hidden) { return view.navigationBarHidden(hidden); }

}  // namespace kestrova
