#pragma once
// The bodies and answers of sign-up and of the look-ups: e-mail check, school and course search,
// confirmation e-mail.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/SharedModels/Course.h"
#include "models/SharedModels/SchoolAutoComplete.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

// Gathered by the credentials screen; never sent as such.
struct Credentials {
    std::string email;
    std::string password;
    bool operator==(const Credentials&) const = default;
};

struct SignUpForm {
    std::vector<std::string> curriculumIds;
    std::string email;
    std::string password;
    // "1" accepted, "0" not: a text on the wire, never a number or a flag.
    std::string termsOfService;
    std::string lastName;
    std::string firstName;
    std::int64_t yearOfGraduation = 0;
    std::string schoolId;
    std::vector<foundation::UUID> courseIds;
    foundation::UUID studyLevelId;
    std::string connectKey;
    std::string connectSecret;

    // The connect client of the environment current at this moment.
    static SignUpForm make(const Credentials& credentials, std::string lastName, std::string firstName,
                           bool hasAcceptedTermsOfService, std::int64_t yearOfGraduation, std::string schoolId,
                           std::vector<foundation::UUID> courseIds, foundation::UUID studyLevelId);
    static SignUpForm decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const SignUpForm&) const = default;
};

struct SendConfirmationEmailForm {
    std::string token;
    void encode(coding::Encoder& encoder) const;
};

struct VerifyEmailForm {
    std::string email;
    std::string school;
    void encode(coding::Encoder& encoder) const;
    bool operator==(const VerifyEmailForm&) const = default;
};

struct VerifyEmailResponse {
    bool isValid = false;
    static VerifyEmailResponse decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const VerifyEmailResponse&) const = default;
};

enum class SearchSchoolScope { onlyPublic, publicAndCC };

struct SearchSchoolForm {
    std::string name;
    // "false" for public schools only; absent lets career centres in.
    std::optional<std::string> intranet;
    std::optional<std::string> permalink;

    static SearchSchoolForm make(std::string name, SearchSchoolScope scope, std::optional<std::string> permalink);
    static SearchSchoolForm decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const SearchSchoolForm&) const = default;
};

struct SearchSchoolResponse {
    std::vector<SchoolAutoComplete> schools;
    static SearchSchoolResponse decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const SearchSchoolResponse&) const = default;
};

struct GetCoursesForm {
    std::optional<std::string> name;
    std::optional<std::string> pageToken;
    std::optional<std::int64_t> perPage;
    foundation::UUID schoolId;
    void encode(coding::Encoder& encoder) const;
};

struct GetCoursesResponse {
    std::optional<std::string> nextPageToken;
    // Missing or null on the wire reads as none.
    std::vector<Course> courses;
    static GetCoursesResponse decode(const coding::Decoder& decoder);
    bool operator==(const GetCoursesResponse&) const = default;
};

}  // namespace kestrova
