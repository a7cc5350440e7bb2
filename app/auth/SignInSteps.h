#pragma once
// What signing a student in means for the whole app, shared by the launch decision, the sign-in
// and the e-mail validation: the session, the analytics traits, the feature-flag context, the
// attribution event (sign-in only) and the customer-messaging user.
#include "UserProfileService/UserProfile.h"

namespace kestrova {

struct AppEnvironment;

void signInEverywhere(const UserProfile& profile, bool trackAttributionSignIn);
// The same with the clients of `env`: for a caller off the main thread, which holds the
// environment that was current when its work began (the shared value may be replaced meanwhile).
void signInEverywhere(const AppEnvironment& env, const UserProfile& profile, bool trackAttributionSignIn);

}  // namespace kestrova
