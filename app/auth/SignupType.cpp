/*
 * Keeps the parsed UUID in a static, so callers may hold the reference.
 */
#include "app/auth/SignupType.h"

namespace kestrova {

const foundation::UUID& selfTaughtSchoolUuid() {
    static const foundation::UUID uuid = *foundation::UUID::fromString("85ad337b-bdb9-4823-85fd-fb118bc80263");
    return uuid;
}

}  // namespace kestrova
