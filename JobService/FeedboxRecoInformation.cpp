/*
 * Reads the recommendation details attached to a feed page, and builds fixed samples of them.
 */
#include "JobService/FeedboxRecoInformation.h"

#include "platform/coding/Decoder.h"

namespace kestrova {

FeedboxRecoInformation FeedboxRecoInformation::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    // Every key is optional, so an empty object decodes to the same value as Mock::noReco.
    return FeedboxRecoInformation{c.decodeIfPresent<bool>("hasFallback").value_or(false),
                                  c.decodeIfPresent<std::string>("testGroup"),
                                  c.decodeIfPresent<std::string>("recoVersion")};
}

FeedboxRecoInformation FeedboxRecoInformation::Mock::build(bool hasFallback, std::optional<std::string> testGroup,
                                                           std::optional<std::string> recoVersion) {
    // Filled by position; the two texts share a type, so swapping them would still compile.
    return FeedboxRecoInformation{hasFallback, std::move(testGroup), std::move(recoVersion)};
}

FeedboxRecoInformation FeedboxRecoInformation::Mock::noReco() { return build(false, std::nullopt, std::nullopt); }

// Sets all three fields, the opposite of noReco.
FeedboxRecoInformation FeedboxRecoInformation::Mock::withReco() { return build(true, "group_b", "reco-v3.2"); }

}  // namespace kestrova
