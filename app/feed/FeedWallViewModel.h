#pragma once
// The locked feed wall: shown in the jobs tab instead of the feed while the student's job-search
// criteria are incomplete. Texts are localized when the model is made.
#include <string>

namespace kestrova {

struct FeedWallViewModel {
    std::string title;
    std::string subtitle;
    std::string buttonTitle;
    std::string imageName = "feedwall_illustration";

    FeedWallViewModel();
    bool operator==(const FeedWallViewModel&) const = default;
};

}  // namespace kestrova
