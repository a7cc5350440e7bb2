/*
 * Describes the account calls as Route values; nothing is sent here, since the service hands each
 * one to its Network. All but the userinfo call go through post, which fixes the method, the
 * snake_case JSON body and the redirect handling, and rpc narrows post to the API gateway. No
 * state is kept between calls.
 */
#include "AccountService/AccountRoutes.h"

#include "NetworkKit/EmptyForm.h"
#include "NetworkKit/HTTPHeaderValues.h"
#include "NetworkKit/JSONParameterEncoder.h"

namespace kestrova::account_routes {

namespace {

// Form is deduced by value, so a form passed by const reference is copied and the caller's own
// stays untouched.
template <class Form>
Route post(Route::Base base, std::string path, std::optional<http::HTTPHeaders> headers, Form form) {
    return Route(std::move(base), std::move(path), HTTPMethod::post, std::move(headers),
                 HttpTask::requestEncodable(std::move(form), JSONParameterEncoder::defaultSnakeCaseEncoder()),
                 RedirectHandler::follow);
}

template <class Form>
Route rpc(const char* path, std::optional<http::HTTPHeaders> headers, Form form) {
    return post(Route::Base::apiGateway(), path, std::move(headers), std::move(form));
}

}  // namespace

Route getToken(const GetTokenForm& form) { return post(Route::Base::connect(), "/oauth2/v1/token", std::nullopt, form); }

// The one GET: it has no body to encode, so it builds its Route without post.
Route userInfo(const std::string& token) {
    return Route(Route::Base::connect(), "/oauth2/v1/userinfo", HTTPMethod::get,
                 http::HTTPHeaders{{"Authorization", "Bearer " + token}}, HttpTask::requestPlain(),
                 RedirectHandler::follow);
}

Route introspection(const std::string& token) {
    return post(Route::Base::connect(), "/oauth2/v1/introspection", http::HTTPHeaders{bearerConnectClientId()},
                IntrospectionForm{token});
}

Route session(const SessionForm& form) {
    return post(Route::Base::monolith(), "/v3/session", http::HTTPHeaders{acceptJsonpbHeader()}, form);
}

// Also called with an empty name and an organization, when checkAccount looks up the school for a
// missing account.
Route searchSchools(const SearchSchoolForm& form) {
    return rpc("/kestrova.mobile.v1/MobileService/SearchSchools", std::nullopt, form);
}

Route emailLookup(const std::string& email, const std::string& school) {
    return rpc("/kestrova.mobile.v1/MobileService/EmailLookup", http::HTTPHeaders{acceptJsonpbHeader()},
               VerifyEmailForm{email, school});
}

// Holds no idempotency key yet: sendSignUp adds it, then the keys of any replaced sends.
Route signUp(const SignUpForm& form) {
    return rpc("/kestrova.mobile.v1/MobileService/SignUp", http::HTTPHeaders{acceptJsonpbHeader()}, form);
}

Route sendConfirmationEmail(const std::string& token) {
    return rpc("/kestrova.mobile.v1/MobileService/SendConfirmationEmail", http::HTTPHeaders{acceptJsonpbHeader()},
               SendConfirmationEmailForm{token});
}

Route getCourses(const GetCoursesForm& form) {
    return rpc("/kestrova.mobile.v1/MobileService/GetCourses", std::nullopt, form);
}

// On v2 of the mobile service, unlike the v1 calls above.
Route deleteProfile() { return rpc("/kestrova.mobile.v2/MobileService/DeleteProfile", std::nullopt, EmptyForm{}); }

}  // namespace kestrova::account_routes
