#pragma once
// Asks the system for its rating prompt at moments that suggest a satisfied user: the second saved
// job, the fourth job details screen left, an accepted shortlist offer; never twice for one app
// version. The counters and the last prompted version live in the app-group defaults.
#include <functional>

namespace kestrova {

struct StoreReviewManager {
    enum class Action { saveJob, acceptShortlist, displayJobDetail };

    std::function<void(Action)> didPerform;

    // The rules over the environment's defaults and bundle, with `requestReview` as the request.
    static StoreReviewManager make(std::function<void()> requestReview);
    // The request asks the system in the application's first connected window scene; without
    // one nothing is shown, but the version still counts as prompted.
    static StoreReviewManager live();
};

}  // namespace kestrova
