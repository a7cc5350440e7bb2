/*
 * Writes and reads the journey goal as an object with one "status" key; the text of the value
 * comes from the header's case table.
 */
#include "UserProfileService/UniversalJourneyStatus.h"

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

void SetUniversalJourneyStatusForm::encode(coding::Encoder& encoder) const {
    encoder.container().encode("status", status);
}

GetUniversalJourneyStatusResponse GetUniversalJourneyStatusResponse::decode(const coding::Decoder& decoder) {
    return GetUniversalJourneyStatusResponse{decoder.container().decode<UniversalJourneyStatus>("status")};
}

}  // namespace kestrova
