#pragma once
// The routes of the account service: the connect service's OAuth calls, the web site's session
// update and the account methods of the mobile RPC gateway.
#include <string>

#include "AccountService/SignInRecords.h"
#include "AccountService/SignUpRecords.h"
#include "NetworkKit/Route.h"

namespace kestrova::account_routes {

Route getToken(const GetTokenForm& form);
// Authorization: "Bearer <access token>".
Route userInfo(const std::string& token);
// Authorized with the client credentials, not the user's token.
Route introspection(const std::string& token);
Route session(const SessionForm& form);
Route searchSchools(const SearchSchoolForm& form);
Route emailLookup(const std::string& email, const std::string& school);
Route signUp(const SignUpForm& form);
// The header of a sign-up naming the keys of the earlier sends it replaces (comma-separated): sends
// whose answer was lost, of a form she changed since.
inline constexpr const char* kReplacesIdempotencyKeyHeader = "Replaces-Idempotency-Key";
Route sendConfirmationEmail(const std::string& token);
Route getCourses(const GetCoursesForm& form);
Route deleteProfile();

}  // namespace kestrova::account_routes
