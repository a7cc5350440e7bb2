#pragma once
// The bodies and answers of the sign-in and session calls: the code exchange, introspection,
// user information and the session update with its in-app input.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

// The authorization-code exchange; a JSON body, never form fields.
struct GetTokenForm {
    std::string clientId;
    std::string clientSecret;
    std::string redirectUri;
    std::string code;
    std::string grantType;
    std::string scope;
    std::string accessType;

    // Client id and secret of the environment current at this moment.
    static GetTokenForm make(std::string code);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const GetTokenForm&) const = default;
};

struct IntrospectionForm {
    std::string token;
    void encode(coding::Encoder& encoder) const;
};

struct IntrospectionModel {
    // A JSON array of words; a single space-separated text does not decode.
    std::vector<std::string> scope;
    static IntrospectionModel decode(const coding::Decoder& decoder);
    bool operator==(const IntrospectionModel&) const = default;
};

struct UserInfoConnect {
    std::string givenName;
    std::string familyName;
    std::optional<std::string> organization;

    static UserInfoConnect decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const UserInfoConnect&) const = default;
};

// What the account-completion screen gathers; turned into a SessionForm, never sent itself.
struct CompleteAccountForm {
    std::string lastName;
    std::string firstName;
    std::int64_t yearOfGraduation = 0;
    std::vector<foundation::UUID> courseIds;
    foundation::UUID studyLevelId;
};

// The session update; unlike every other body it carries its UUIDs in lower case.
struct SessionForm {
    std::string token;
    std::string lastName;
    std::string firstName;
    std::int64_t yearOfGraduation = 0;
    std::vector<std::string> courseIds;
    std::string studyLevelId;

    static SessionForm make(std::string token, const CompleteAccountForm& form);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const SessionForm&) const = default;
};

}  // namespace kestrova
