#pragma once
// The one failure of the profile service's operations; all values are equal.
#include <cstddef>
#include <exception>
#include <functional>

namespace kestrova {

class UserProfileServiceError : public std::exception {
public:
    static UserProfileServiceError unknown() { return {}; }
    bool operator==(const UserProfileServiceError&) const { return true; }
    const char* what() const noexcept override { return "UserProfileServiceError.unknown"; }
};

}  // namespace kestrova

template <>
struct std::hash<kestrova::UserProfileServiceError> {
    std::size_t operator()(const kestrova::UserProfileServiceError&) const noexcept { return 0; }
};
