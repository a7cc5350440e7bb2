#pragma once
// The two ways a single sign-on ends before the account is complete, as the launch, the sign-in
// and the school choice hand them on to the sign-up profile form: an organisation account still to
// create (the user's information and the school), or a profile whose sign-up was never finished.
#include "AccountService/SignInRecords.h"
#include "UserProfileService/UserProfile.h"
#include "models/SharedModels/SchoolAutoComplete.h"

namespace kestrova {

struct SsoActivationConnect {
    UserInfoConnect userInfo;
    SchoolAutoComplete school;
    bool operator==(const SsoActivationConnect&) const = default;
};

struct SsoActivationMonolith {
    UserProfile profile;
    bool operator==(const SsoActivationMonolith&) const = default;
};

}  // namespace kestrova
