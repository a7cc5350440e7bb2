#pragma once
// How a student signs up: with the school chosen in onboarding's school choice, or self-taught.
// Chosen before the credentials step and carried on to the profile step unchanged.
#include <optional>

#include "models/SharedModels/SchoolAutoComplete.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

// The school a self-taught student stands for: its id where an account is created or an address
// looked up, its UUID where the study levels are asked for.
inline constexpr const char* kSelfTaughtSchoolId = "2876";
// Built once, on first use, from its text.
const foundation::UUID& selfTaughtSchoolUuid();

class SignupType {
public:
    enum class Kind { school, selfTaught };
    static SignupType school(SchoolAutoComplete school) {
        SignupType type(Kind::school);
        type.school_ = std::move(school);
        return type;
    }
    static SignupType selfTaught() { return SignupType(Kind::selfTaught); }

    Kind kind() const { return kind_; }
    // The chosen school of `school`; none for `selfTaught`.
    const std::optional<SchoolAutoComplete>& schoolValue() const { return school_; }
    bool operator==(const SignupType&) const = default;

private:
    explicit SignupType(Kind kind) : kind_(kind) {}
    Kind kind_;
    std::optional<SchoolAutoComplete> school_;
};

}  // namespace kestrova
