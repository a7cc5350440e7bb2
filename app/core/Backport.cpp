/*
 * Hides or shows the navigation bar with the same modifier on every interface version, and from 16
 * on also records the matching toolbar visibility and its placement.
 */
#include "app/core/Backport.h"

#include "app/core/InterfaceVersion.h"

namespace kestrova {

views::Node Backport::navigationBarHidden(bool hidden) const {
    if (InterfaceVersion::current().atLeast(16)) {
        return content.navigationBarHidden(hidden).recordModifier("toolbarVisibility",
                                                                  {{"visibility", hidden ? "hidden" : "visible"},
                                                                   {"placement", "navigationBar"}});
    }
    return content.navigationBarHidden(hidden);
}

}  // namespace kestrova
