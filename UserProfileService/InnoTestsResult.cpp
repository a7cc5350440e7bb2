/*
 * Decodes the two test results and their response envelopes, and encodes the form that opens a
 * test page. Results are only read here and the form is only written, so neither has the opposite
 * function. Each decoder reads its fields into locals and builds the aggregate in one go, so a
 * failed field leaves no half-filled result.
 */
#include "UserProfileService/InnoTestsResult.h"

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

ProfessionalValuesResult ProfessionalValuesResult::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto name = c.decode<std::string>("name");
    return ProfessionalValuesResult{std::move(name), c.decode<std::int64_t>("value")};
}

OrlennaResult OrlennaResult::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto values = c.decode<std::vector<ProfessionalValuesResult>>("professionalValuesResults");
    auto createTime = c.decode<ProtobufTimestamp>("createTime");
    // The initialisers must follow the struct's member order, as the aggregate is filled by
    // position.
    return OrlennaResult{std::move(values), createTime, c.decode<foundation::URL>("resultUri")};
}

TavinResult TavinResult::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto name = c.decode<std::string>("name");
    auto description = c.decode<std::string>("description");
    auto createTime = c.decode<ProtobufTimestamp>("createTime");
    return TavinResult{std::move(name), std::move(description), createTime, c.decode<foundation::URL>("resultUri")};
}

// The payload sits under a "result" key, so the envelope only unwraps it and leaves the fields to
// the inner type's decoder.
GetOrlennaResultResponse GetOrlennaResultResponse::decode(const coding::Decoder& decoder) {
    return GetOrlennaResultResponse{decoder.container().decode<OrlennaResult>("result")};
}

GetTavinResultResponse GetTavinResultResponse::decode(const coding::Decoder& decoder) {
    return GetTavinResultResponse{decoder.container().decode<TavinResult>("result")};
}

void InnoToolsForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("token", token);
    c.encode("webview", webview);
    c.encode("redirect", redirect);
}

}  // namespace kestrova
