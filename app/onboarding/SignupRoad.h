#pragma once
// Onboarding's screens of the sign-up road, as the sign-in coordinator hosts them: the tutorial,
// the school choice and the profile form, each tied to the coordinator's road (the credentials
// step, the single sign-on outcomes, the account's way on). The composition root installs them
// with installSignupSteps.
#include "app/auth/SignupSteps.h"

namespace kestrova {

SignupSteps onboardingSignupSteps();

}  // namespace kestrova
