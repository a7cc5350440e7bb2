/*
 * Writes the request bodies field by field into keyed containers, and reads the experience ones
 * back. An experience passes through the shared experience_coding functions in both directions,
 * and its form only nests the result under one "experience" key.
 */
#include "UserProfileService/ProfileForms.h"

#include "models/SharedModels/ExperienceCoding.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

void UpdateProfileForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("firstName", firstName);
    c.encode("lastName", lastName);
    c.encode("schoolId", schoolId);
    c.encode("yearOfGraduation", yearOfGraduation);
    c.encode("courseIds", courseIds);
}

void CvdropForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("fileName", fileName);
    c.encode("fileContent", fileContent);
}

// The experience's own wire form; the id is left out when adding.
UpsertExperience UpsertExperience::decode(const coding::Decoder& decoder) {
    return experience_coding::decode<UpsertExperience>(decoder);
}

void UpsertExperience::encode(coding::Encoder& encoder) const { experience_coding::encode(*this, encoder); }

UpsertExperienceForm UpsertExperienceForm::decode(const coding::Decoder& decoder) {
    // The key is required: decode is used here, not decodeIfPresent. The result goes through the
    // explicit constructor, which moves it into the form.
    return UpsertExperienceForm(decoder.container().decode<UpsertExperience>("experience"));
}

void UpsertExperienceForm::encode(coding::Encoder& encoder) const {
    encoder.container().encode("experience", experience);
}

}  // namespace kestrova
