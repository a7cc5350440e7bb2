/*
 * Replaces a missing button action with a no-op, since calling an empty std::function throws.
 */
#include "app/ui/AlertViewModel.h"

namespace kestrova {

std::function<void()> AlertButtonViewModel::action() const {
    if (action_) return action_;
    return [] {};
}

}  // namespace kestrova
