#include "UserProfileService/ProfileForms.h"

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

UpsertExperience UpsertExperience::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto id = c.decodeIfPresent<foundation::UUID>("id");
    auto type = c.decode<Experience::ExperienceType>("type");
    auto title = c.decode<std::string>("title");
    auto organization = c.decode<Organization>("organization");
    auto location = c.decode<GooglePlaceLocation>("location");
    auto startTime = c.decode<ProtobufTimestamp>("startTime");
    auto endTime = c.decodeIfPresent<ProtobufTimestamp>("endTime");
    auto contract = c.decodeIfPresent<ContractType>("contractTypeObject");
    return UpsertExperience{id,        type,    std::move(title), std::move(organization), std::move(location),
                            startTime, endTime, std::move(contract)};
}

void UpsertExperience::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encodeIfPresent("id", id);
    c.encode("type", type);
    c.encode("title", title);
    c.encode("organization", organization);
    c.encode("location", location);
    c.encode("startTime", startTime);
    c.encodeIfPresent("endTime", endTime);
    c.encodeIfPresent("contractTypeObject", contractTypeObject);
}

UpsertExperienceForm UpsertExperienceForm::decode(const coding::Decoder& decoder) {
    return UpsertExperienceForm(decoder.container().decode<UpsertExperience>("experience"));
}

void UpsertExperienceForm::encode(coding::Encoder& encoder) const {
    encoder.container().encode("experience", experience);
}

}  // namespace kestrova
