#pragma once
// The swipe reminder card of the home feed: a static card teaching the swipe gesture, shown until
// the student has swiped once in either direction.
#include <string>

namespace kestrova {

struct SwipeJobCardViewModel {
    std::string iconName;
    std::string title;
    std::string description;

    // "swipe_job" with the localized reminder texts.
    SwipeJobCardViewModel();
    SwipeJobCardViewModel(std::string iconName, std::string title, std::string description)
        : iconName(std::move(iconName)), title(std::move(title)), description(std::move(description)) {}
    bool operator==(const SwipeJobCardViewModel&) const = default;
};

}  // namespace kestrova
