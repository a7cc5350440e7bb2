/*
 * Turns user actions into rating requests: an action moves its stored counter on, if it has one,
 * and the count and the last prompted version decide whether the injected request runs. The
 * version is stored after the request, which closes later actions until the version string
 * changes.
 */
#include "app/core/StoreReviewManager.h"

#include "app/core/AppEnvironment.h"
#include "clients/BundleClient/BundleClient.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "platform/system/SKStoreReviewController.h"
#include "platform/ui/UIApplication.h"

namespace kestrova {

namespace {

using Key = KeyValueStorage::Key;

// Counts one more report under `counter`; returns the new count.
std::int64_t count(const KeyValueStorage& defaults, Key counter) {
    const std::int64_t next = defaults.getInt(counter) + 1;
    defaults.setInt(next, counter);
    return next;
}

}  // namespace

StoreReviewManager StoreReviewManager::make(std::function<void()> requestReview) {
    return StoreReviewManager{[requestReview = std::move(requestReview)](Action action) {
        // Read at each action, not once in make, so the rules follow whichever environment is
        // current then.
        const auto& environment = AppEnvironment::current();
        const KeyValueStorage& defaults = *environment.userDefaults;
        const std::string version = environment.bundle->shortVersionString();
        const auto prompted = defaults.getString(Key::lastVersionPromptedForReview);
        const bool mayPrompt = !prompted || *prompted != version;

        bool request = false;
        switch (action) {
            // The count stands left of && so that it moves on even when this version has prompted.
            // Only the exact value asks: a stored 1 becomes 2 and may ask, the next save gives 3
            // and does not.
            case Action::saveJob: request = count(defaults, Key::savedJobCount) == 2 && mayPrompt; break;
            case Action::displayJobDetail:
                request = count(defaults, Key::jobDetailDisplayCount) == 4 && mayPrompt;
                break;
            case Action::acceptShortlist: request = mayPrompt; break;
        }
        if (!request) return;
        requestReview();
        defaults.setValue(foundation::PropertyList(version), Key::lastVersionPromptedForReview);
    }};
}

StoreReviewManager StoreReviewManager::live() {
    return make([] {
        const auto& scenes = ui::UIApplication::shared().connectedScenes();
        // front() on an empty container is undefined, so this check must come first.
        if (scenes.empty()) return;
        if (auto windowScene = std::dynamic_pointer_cast<ui::UIWindowScene>(scenes.front())) {
            sysui::SKStoreReviewController::requestReview(windowScene);
        }
    });
}

}  // namespace kestrova
