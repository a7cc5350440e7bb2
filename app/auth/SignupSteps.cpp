/*
 * Keeps one process-wide set of steps in a function-local static, built empty on first use.
 */
#include "app/auth/SignupSteps.h"

namespace kestrova {

namespace {
SignupSteps& installed() {
    static SignupSteps steps;
    return steps;
}
}  // namespace

void installSignupSteps(SignupSteps steps) {
    installed() = std::move(steps);
}

const SignupSteps& signupSteps() { return installed(); }

}  // namespace kestrova
