#pragma once
// How the recommendation engine made one feed page; every ad of the page carries a copy.
#include <optional>
#include <string>

#include "platform/coding/Codable.h"

namespace kestrova {

struct FeedboxRecoInformation {
    bool hasFallback = false;
    std::optional<std::string> testGroup;
    std::optional<std::string> recoVersion;

    // Absent or null keys give false and no texts; a present key of the wrong type fails.
    static FeedboxRecoInformation decode(const coding::Decoder& decoder);

    bool operator==(const FeedboxRecoInformation&) const = default;

    struct Mock {
        static FeedboxRecoInformation build(bool hasFallback, std::optional<std::string> testGroup,
                                            std::optional<std::string> recoVersion);
        static FeedboxRecoInformation noReco();
        static FeedboxRecoInformation withReco();
    };
};

}  // namespace kestrova
