#pragma once
// The components of a person's name, each optional, as a form or a profile gives them.
#include <optional>
#include <string>

namespace foundation {

struct PersonNameComponents {
    std::optional<std::string> namePrefix{};  // "Dr."
    std::optional<std::string> givenName{};
    std::optional<std::string> middleName{};
    std::optional<std::string> familyName{};
    std::optional<std::string> nameSuffix{};  // "Jr."
    std::optional<std::string> nickname{};

    bool operator==(const PersonNameComponents&) const = default;
};

}  // namespace foundation
