/*
 * Builds the bodies of the sign-in and session calls and maps them, and the answers, to their JSON
 * keys. The two make functions do the real work: one joins an authorization code with the current
 * environment's client and the required scopes, the other flattens the account-completion input
 * into plain texts. The encode and decode functions then only pair fields with keys, so a key
 * changed here changes what goes over the wire.
 */
#include "AccountService/SignInRecords.h"
#include "platform/foundation/TextCase.h"

#include <cctype>

#include "AccountService/AccountConstants.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "clients/Configuration/NetworkEnvironment.h"

namespace kestrova {

namespace account_constants {
// Joins the required scopes with single spaces, as OAuth writes a scope list: words a, b and c
// give "a b c", and an empty list gives an empty text.
std::string scopeText() {
    std::string text;
    for (auto word : requiredScopes) {
        // The space goes in before each word but the first, so none is left at the end.
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}
}  // namespace account_constants


GetTokenForm GetTokenForm::make(std::string code) {
    // Read once and used for both look-ups below, so the id and the secret belong to the same
    // environment even if the current one changes in between.
    const NetworkEnvironment environment = NetworkKit::environment();
    // Filled by position in the order of the struct's fields. All seven are strings, so a field
    // moved in the header without a change here compiles and sends values under the wrong keys.
    return GetTokenForm{network_environment::connectClientId(environment),
                        network_environment::connectClientSecret(environment),
                        std::string(account_constants::redirectUri),
                        std::move(code),
                        "authorization_code",
                        account_constants::scopeText(),
                        "offline"};
}

void GetTokenForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("clientId", clientId);
    c.encode("clientSecret", clientSecret);
    c.encode("redirectUri", redirectUri);
    c.encode("code", code);
    c.encode("grantType", grantType);
    c.encode("scope", scope);
    c.encode("accessType", accessType);
}

void IntrospectionForm::encode(coding::Encoder& encoder) const { encoder.container().encode("token", token); }

IntrospectionModel IntrospectionModel::decode(const coding::Decoder& decoder) {
    return {decoder.container().decode<std::vector<std::string>>("scope")};
}

UserInfoConnect UserInfoConnect::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    return {c.decode<std::string>("givenName"), c.decode<std::string>("familyName"),
            c.decodeIfPresent<std::string>("organization")};
}

void UserInfoConnect::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("givenName", givenName);
    c.encode("familyName", familyName);
    c.encodeIfPresent("organization", organization);
}

SessionForm SessionForm::make(std::string token, const CompleteAccountForm& form) {
    // The last name comes before the first name, as in the struct; the empty braces stand for
    // courseIds, which the loop below fills.
    SessionForm session{std::move(token), form.lastName, form.firstName, form.yearOfGraduation, {},
                        foundation::lowercased(form.studyLevelId.uuidString())};
    // Keeps the order and any duplicates of the input; with no courses the list stays empty and
    // encode still writes its key.
    for (const auto& id : form.courseIds) session.courseIds.push_back(foundation::lowercased(id.uuidString()));
    return session;
}

void SessionForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("token", token);
    c.encode("lastName", lastName);
    c.encode("firstName", firstName);
    c.encode("yearOfGraduation", yearOfGraduation);
    c.encode("courseIds", courseIds);
    c.encode("studyLevelId", studyLevelId);
}

}  // namespace kestrova
