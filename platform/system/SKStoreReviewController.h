#pragma once
// The store's rating prompt. Nothing is sent anywhere: each request is recorded, and when its
// scene has a window the person sees a short notice (a label on the top screen, identifier
// "store_review_notice") for noticeSeconds of main-queue time. As on the platform, whether a
// notice shows is the system's choice: not while one is already on screen. Main queue only.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"

namespace ui {
class UIWindowScene;
}

namespace sysui {

struct ReviewRequest {
    foundation::Date date;
    bool shown = false;  // a notice appeared for it
};

class SKStoreReviewController {
public:
    static constexpr double noticeSeconds = 4;
    static constexpr const char* noticeIdentifier = "store_review_notice";

    // A null scene is ignored, as the system ignores a request without one.
    static void requestReview(const std::shared_ptr<ui::UIWindowScene>& scene);

    static std::vector<ReviewRequest> requests();
    // What the system's notice says, in the person's language.
    static std::string noticeText();
    static void reset();
};

}  // namespace sysui
