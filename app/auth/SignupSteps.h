#pragma once
// The sign-up screens that onboarding provides to the sign-in coordinator: the tutorial, the school
// choice and the profile form. Onboarding stands on what sign-in provides (the sign-up type, the web
// authentication session, the terms), so sign-in cannot include it; the composition root installs
// onboarding's steps here instead. Each step hosts its screen on the coordinator it is given and
// ties the screen's outcomes to that coordinator's public road (weakly).
#include <functional>
#include <memory>
#include <variant>

#include "AccountService/SignInRecords.h"
#include "AccountService/SignUpRecords.h"
#include "UserProfileService/UserProfile.h"
#include "app/auth/SignupType.h"
#include "models/SharedModels/SchoolAutoComplete.h"

namespace kestrova {

class AuthCoordinator;

struct SignupSteps {
    // What the profile form completes: a new account with its credentials, an account opened through
    // the school's single sign-on, or a legacy account that never finished its sign-up.
    struct ProfileForm {
        SignupType signupType;
        std::variant<Credentials, UserInfoConnect, UserProfile> operation;
    };

    std::function<void(AuthCoordinator&)> tutorial;
    std::function<void(AuthCoordinator&)> schoolChoice;
    std::function<void(AuthCoordinator&, const ProfileForm&)> profileForm;
};

// Installed once by the composition root (and by tests); replaces the earlier one.
void installSignupSteps(SignupSteps steps);
// The installed steps; empty ones before any was installed.
const SignupSteps& signupSteps();

}  // namespace kestrova
