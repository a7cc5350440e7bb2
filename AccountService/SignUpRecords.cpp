/*
 * Builds the sign-up and look-up bodies and maps them, and the answers, to their JSON keys.
 * SignUpForm::make and SearchSchoolForm::make turn typed input, a flag or a scope, into the texts
 * that are sent, while the encode and decode functions only pair fields with keys. Where a record
 * has both directions, the two must use the same keys, or a value written by one is not read back
 * by the other. Optional fields go through the IfPresent calls, the rest through the plain ones.
 */
#include "AccountService/SignUpRecords.h"

#include "NetworkKit/NetworkConfiguration.h"
#include "clients/Configuration/NetworkEnvironment.h"

namespace kestrova {

SignUpForm SignUpForm::make(const Credentials& credentials, std::string lastName, std::string firstName,
                            bool hasAcceptedTermsOfService, std::int64_t yearOfGraduation, std::string schoolId,
                            std::vector<foundation::UUID> courseIds, foundation::UUID studyLevelId) {
    // One reading serves both the connect key and the secret, which keeps them a matching pair.
    const NetworkEnvironment environment = NetworkKit::environment();
    // Filled by position, starting with an empty curriculumIds. Most fields are strings, so an
    // order that differs from the struct's can compile unnoticed. The email and password are
    // copied, so the caller's credentials stay as they were, while the by-value arguments are
    // moved in.
    return SignUpForm{{},
                      credentials.email,
                      credentials.password,
                      hasAcceptedTermsOfService ? "1" : "0",
                      std::move(lastName),
                      std::move(firstName),
                      yearOfGraduation,
                      std::move(schoolId),
                      std::move(courseIds),
                      studyLevelId,
                      network_environment::connectClientId(environment),
                      network_environment::connectClientSecret(environment)};
}

// Takes the connect key and secret from the encoded data, not from the current environment as make
// does, so a decoded form keeps the client it was built with.
SignUpForm SignUpForm::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    return SignUpForm{c.decode<std::vector<std::string>>("curriculumIds"),
                      c.decode<std::string>("email"),
                      c.decode<std::string>("password"),
                      c.decode<std::string>("termsOfService"),
                      c.decode<std::string>("lastName"),
                      c.decode<std::string>("firstName"),
                      c.decode<std::int64_t>("yearOfGraduation"),
                      c.decode<std::string>("schoolId"),
                      c.decode<std::vector<foundation::UUID>>("courseIds"),
                      c.decode<foundation::UUID>("studyLevelId"),
                      c.decode<std::string>("connectKey"),
                      c.decode<std::string>("connectSecret")};
}

// Writes all twelve fields, so decode can rebuild a form that compares equal to this one. The
// output holds the password and the connect secret as plain text and does not belong in logs.
void SignUpForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("curriculumIds", curriculumIds);
    c.encode("email", email);
    c.encode("password", password);
    c.encode("termsOfService", termsOfService);
    c.encode("lastName", lastName);
    c.encode("firstName", firstName);
    c.encode("yearOfGraduation", yearOfGraduation);
    c.encode("schoolId", schoolId);
    c.encode("courseIds", courseIds);
    c.encode("studyLevelId", studyLevelId);
    c.encode("connectKey", connectKey);
    c.encode("connectSecret", connectSecret);
}

void SendConfirmationEmailForm::encode(coding::Encoder& encoder) const { encoder.container().encode("token", token); }

void VerifyEmailForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("email", email);
    c.encode("school", school);
}

VerifyEmailResponse VerifyEmailResponse::decode(const coding::Decoder& decoder) {
    return {decoder.container().decode<bool>("isValid")};
}

void VerifyEmailResponse::encode(coding::Encoder& encoder) const { encoder.container().encode("isValid", isValid); }

// Turns the scope into the optional intranet text: onlyPublic gives "false", while publicAndCC
// leaves it unset.
SearchSchoolForm SearchSchoolForm::make(std::string name, SearchSchoolScope scope,
                                        std::optional<std::string> permalink) {
    // Starts unset, so a scope added to the enum later would search as publicAndCC does until it
    // gets a case of its own here.
    std::optional<std::string> intranet;
    if (scope == SearchSchoolScope::onlyPublic) intranet = "false";
    return {std::move(name), std::move(intranet), std::move(permalink)};
}

// Reads the intranet text as it stands and does not turn it back into a scope.
SearchSchoolForm SearchSchoolForm::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    return {c.decode<std::string>("name"), c.decodeIfPresent<std::string>("intranet"),
            c.decodeIfPresent<std::string>("permalink")};
}

void SearchSchoolForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("name", name);
    c.encodeIfPresent("intranet", intranet);
    c.encodeIfPresent("permalink", permalink);
}

SearchSchoolResponse SearchSchoolResponse::decode(const coding::Decoder& decoder) {
    return {decoder.container().decode<std::vector<SchoolAutoComplete>>("schools")};
}

void SearchSchoolResponse::encode(coding::Encoder& encoder) const { encoder.container().encode("schools", schools); }

// The school is the one field that is always written; name, page token and page size are passed on
// only when set. The school's UUID goes to the encoder as it is, without the lower-casing that
// SessionForm applies.
void GetCoursesForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encodeIfPresent("name", name);
    c.encodeIfPresent("pageToken", pageToken);
    c.encodeIfPresent("perPage", perPage);
    c.encode("schoolId", schoolId);
}

GetCoursesResponse GetCoursesResponse::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    // The missing list becomes an empty one so callers can loop without a check, while the page
    // token stays optional: an empty object {} gives no token and zero courses.
    return {c.decodeIfPresent<std::string>("nextPageToken"),
            c.decodeIfPresent<std::vector<Course>>("courses").value_or(std::vector<Course>{})};
}

}  // namespace kestrova
