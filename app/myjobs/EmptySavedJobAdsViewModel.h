#pragma once
// What the saved list shows when nothing is saved: a title, a message and an illustration,
// plus a button to the job-search criteria while the student's criteria are incomplete. The
// variant follows the signed-in profile live.
#include <optional>
#include <string>

#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class EmptySavedJobAdsViewModel : public reactive::ObservableObject {
public:
    // Spelled as the platform's analytics and the rest of the app spell it.
    enum class State { withSearchCriteria, withoutSearchCritera };

    // Reads everything from the environment; with a signed-in profile the variant is already
    // set when this returns.
    EmptySavedJobAdsViewModel();

    reactive::Published<std::optional<std::string>> buttonTitle;  // none hides the button
    reactive::Published<std::string> message;
    std::string iconName = "save_jobs_empty";
    std::string title;
    State state = State::withSearchCriteria;

    // The view's actions: the screen view of the variant shown, and the criteria button.
    void trackScreenViewed() const;
    void openSearchCriteria() const;

    // Equal when they show the same variant.
    friend bool operator==(const EmptySavedJobAdsViewModel& a, const EmptySavedJobAdsViewModel& b) {
        return a.state == b.state;
    }

private:
    void apply(State variant);

    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
