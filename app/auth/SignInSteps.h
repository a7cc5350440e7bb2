#pragma once
// What signing a student in means for the whole app, shared by the launch decision, the sign-in
// and the e-mail validation: the session, the analytics traits, the feature-flag context, the
// attribution event (sign-in only) and the customer-messaging user.
#include "UserProfileService/UserProfile.h"

namespace kestrova {

void signInEverywhere(const UserProfile& profile, bool trackAttributionSignIn);

}  // namespace kestrova
