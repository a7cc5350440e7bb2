#pragma once
// Values the sign-in flow shares with the sign-in screen's authorisation request.
#include <array>
#include <string>
#include <string_view>

namespace kestrova::account_constants {

inline constexpr std::string_view redirectUri = "kestrova://connect_signin";
// The connect service's claim on the account's organisation (chosen here; one URN word).
inline constexpr std::string_view organizationScope = "urn:kestrova:connect:organization";
// The scopes the app asks for, in the order it asks for them.
inline constexpr std::array<std::string_view, 4> requiredScopes{"openid", "profile", "email", organizationScope};

// The scope words joined by single blanks, as the authorisation and token requests send them.
std::string scopeText();

}  // namespace kestrova::account_constants
