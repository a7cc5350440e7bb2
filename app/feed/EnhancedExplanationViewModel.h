#pragma once
// The sheet explaining the partnership between the app and the student's school: both logos, a
// subtitle naming the school, a title and a message. Shown again on every request.
#include <string>

#include "platform/foundation/URL.h"

namespace kestrova {

struct EnhancedExplanationViewModel {
    std::string kestrovaLogo = "ic_kestrova_filled";
    std::string subtitle;
    std::string schoolPlaceholder = "school_placeholder";
    foundation::URL schoolLogoURL;
    std::string title;
    std::string message;

    EnhancedExplanationViewModel(foundation::URL schoolLogoURL, const std::string& schoolName);
    bool operator==(const EnhancedExplanationViewModel&) const = default;
};

}  // namespace kestrova
