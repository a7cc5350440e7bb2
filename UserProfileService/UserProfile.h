/*
 * Holds the profile's fields, with two small records for a resume and a social link. A UserProfile
 * is built empty and then filled field by field, either by decode or by UserProfileModel, since
 * its only declared constructor is private. After that its fields are public, so whoever holds a
 * non-const profile may change them.
 */
#pragma once
// The signed-in student's profile as the platform sends it. No memberwise construction: a
// profile comes from decoding or from UserProfileModel::toUserProfile.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "UserProfileService/SearchCriteria.h"
#include "UserProfileService/SpeakLanguage.h"
#include "models/SharedModels/Course.h"
#include "models/SharedModels/Experience.h"
#include "models/SharedModels/SchoolAutoComplete.h"
#include "platform/coding/Codable.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

struct Resume {
    std::string fileName;
    foundation::URL url;

    static Resume decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const Resume&) const = default;
};

struct SocialMedia {
    std::string name;
    foundation::URL url;

    static SocialMedia decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const SocialMedia&) const = default;
};

class UserProfileModel;

class UserProfile {
public:
    foundation::UUID userId;
    SearchCriteria searchCriteria;
    std::optional<std::string> presentation;
    std::vector<SpeakLanguage> languages;
    std::optional<foundation::URL> pictureUri;
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    std::optional<std::string> fullName;
    std::optional<std::int64_t> yearOfGraduation;
    std::optional<Resume> resume;
    bool canAccess = false;
    bool isShortlistOptin = false;
    foundation::UUID studentProfileId;
    std::string email;
    bool isFullySignedUp = false;
    std::vector<Course> courses;
    SchoolAutoComplete school;
    bool isSubscribedJobNewsletter = false;
    // Professional experiences only, as decoding keeps them.
    std::vector<Experience> experiences;
    bool inCareerCenter = false;

    static UserProfile decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    // Compares field by field, lists included, so the same languages in another order make two
    // profiles unequal. A new field joins the comparison by itself.
    bool operator==(const UserProfile&) const = default;

private:
    // The model's field-taking constructor default-constructs its profile and then fills it, which
    // needs access to the private constructor.
    friend class UserProfileModel;
    UserProfile() = default;
};

}  // namespace kestrova
