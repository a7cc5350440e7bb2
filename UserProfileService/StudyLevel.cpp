/*
 * Reads and writes study levels and the small bodies around them as keyed objects. The two answers
 * each unwrap a single key, "studyLevel" or "studyLevels", into StudyLevel values. Keys are
 * spelled in camel case here, since the remote calls pair these forms with a snake-case JSON
 * encoder.
 */
#include "UserProfileService/StudyLevel.h"

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

StudyLevel StudyLevel::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto id = c.decode<foundation::UUID>("id");
    auto name = c.decode<std::string>("name");
    return StudyLevel{id, std::move(name), c.decodeIfPresent<std::string>("key")};
}

void StudyLevel::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("name", name);
    // A level without a key is a normal level, so the field is written only when it holds a value,
    // matching the optional read in decode.
    c.encodeIfPresent("key", key);
}

GetStudyLevelResponse GetStudyLevelResponse::decode(const coding::Decoder& decoder) {
    return GetStudyLevelResponse{decoder.container().decode<StudyLevel>("studyLevel")};
}

ListStudyLevelResponse ListStudyLevelResponse::decode(const coding::Decoder& decoder) {
    return ListStudyLevelResponse{decoder.container().decode<std::vector<StudyLevel>>("studyLevels")};
}

UpdateStudyLevelForm UpdateStudyLevelForm::decode(const coding::Decoder& decoder) {
    return UpdateStudyLevelForm{decoder.container().decode<std::string>("studyLevelId")};
}

void UpdateStudyLevelForm::encode(coding::Encoder& encoder) const {
    encoder.container().encode("studyLevelId", studyLevelId);
}

void ListAvailableStudyLevelForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("country", country);
    c.encode("schoolId", schoolId);
}

}  // namespace kestrova
