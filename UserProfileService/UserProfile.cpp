/*
 * Converts a profile and its small records to and from keyed data. Decoding treats a missing field
 * by its role: the identifiers, search criteria, email and school must be there, the names and
 * presentation may stay empty, and lists and flags fall back to a plain default. Encoding writes
 * those defaults out, so a profile read and written again can hold keys its source lacked.
 */
#include "UserProfileService/UserProfile.h"

#include <algorithm>
#include <exception>
#include <new>

#include "models/SharedModels/Safe.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

Resume Resume::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto fileName = c.decode<std::string>("fileName");
    // Both fields are required, so a file name without a url does not make a Resume.
    return Resume{std::move(fileName), c.decode<foundation::URL>("url")};
}

void Resume::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("fileName", fileName);
    c.encode("url", url);
}

SocialMedia SocialMedia::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto name = c.decode<std::string>("name");
    return SocialMedia{std::move(name), c.decode<foundation::URL>("url")};
}

void SocialMedia::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("name", name);
    c.encode("url", url);
}

UserProfile UserProfile::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    // The private default constructor is reachable here because decode is a member; callers get
    // the profile only after the required fields have been read.
    UserProfile p;
    p.userId = c.decode<foundation::UUID>("userId");
    p.searchCriteria = c.decode<SearchCriteria>("searchCriteria");
    p.presentation = c.decodeIfPresent<std::string>("presentation");
    // An absent list becomes an empty one, so encode later writes "languages" as an empty array
    // rather than leaving it out.
    p.languages = c.decodeIfPresent<std::vector<SpeakLanguage>>("languages").value_or(std::vector<SpeakLanguage>{});
    p.pictureUri = decodeLeniently<foundation::URL>(c, "pictureUri");
    p.firstName = c.decodeIfPresent<std::string>("firstName");
    p.lastName = c.decodeIfPresent<std::string>("lastName");
    p.fullName = c.decodeIfPresent<std::string>("fullName");
    p.yearOfGraduation = c.decodeIfPresent<std::int64_t>("yearOfGraduation");
    p.resume = decodeLeniently<Resume>(c, "resume");
    auto experiences = decodeSafeListIfPresent<Experience>(c, "experiences");
    // Other kinds are dropped before the list is stored: two professional entries and one of
    // another type leave two, in their original order. Only decoding filters; setting experiences
    // on a model does not repeat this.
    std::erase_if(experiences, [](const Experience& e) {
        return e.type != Experience::ExperienceType::professionalExperience;
    });
    p.experiences = std::move(experiences);
    // An absent flag counts as false, so only an explicit true turns it on.
    p.canAccess = c.decodeIfPresent<bool>("canAccess").value_or(false);
    p.isShortlistOptin = c.decodeIfPresent<bool>("isShortlistOptin").value_or(false);
    p.studentProfileId = c.decode<foundation::UUID>("studentProfileId");
    p.email = c.decode<std::string>("email");
    p.isFullySignedUp = c.decodeIfPresent<bool>("isFullySignedUp").value_or(false);
    p.courses = c.decodeIfPresent<std::vector<Course>>("courses").value_or(std::vector<Course>{});
    p.school = c.decode<SchoolAutoComplete>("school");
    p.isSubscribedJobNewsletter = c.decodeIfPresent<bool>("isSubscribedJobNewsletter").value_or(false);
    p.inCareerCenter = c.decodeIfPresent<bool>("inCareerCenter").value_or(false);
    return p;
}

void UserProfile::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("userId", userId);
    c.encode("searchCriteria", searchCriteria);
    // Unlike the lists and flags, an empty optional leaves its key out instead of writing a
    // default.
    c.encodeIfPresent("presentation", presentation);
    c.encode("languages", languages);
    c.encodeIfPresent("pictureUri", pictureUri);
    c.encodeIfPresent("firstName", firstName);
    c.encodeIfPresent("lastName", lastName);
    c.encodeIfPresent("fullName", fullName);
    c.encodeIfPresent("yearOfGraduation", yearOfGraduation);
    c.encodeIfPresent("resume", resume);
    c.encode("experiences", experiences);
    c.encode("canAccess", canAccess);
    c.encode("isShortlistOptin", isShortlistOptin);
    c.encode("studentProfileId", studentProfileId);
    c.encode("email", email);
    c.encode("isFullySignedUp", isFullySignedUp);
    c.encode("courses", courses);
    c.encode("school", school);
    c.encode("isSubscribedJobNewsletter", isSubscribedJobNewsletter);
    c.encode("inCareerCenter", inCareerCenter);
}

}  // namespace kestrova
