#pragma once
// The job-alert prompt card of the home feed. One tap subscribes the student to the jobs
// newsletter: the card shows its subscribed look at once and goes back to its offer only if the
// server refuses.
#include <memory>
#include <optional>
#include <string>

#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

struct SubscribeToJobAlertContentViewModel {
    std::string iconeName;
    std::string title;
    std::string subtitle;
    std::optional<std::string> fakeButtonTitle;  // none once subscribed

    // The offer; texts localized on each call.
    static SubscribeToJobAlertContentViewModel disabled();
    static SubscribeToJobAlertContentViewModel subscribed();
    bool operator==(const SubscribeToJobAlertContentViewModel&) const = default;
};

// Identified by the object: two cards are equal only when they are the same object.
class SubscribeToJobAlertCardViewModel : public reactive::ObservableObject,
                                         public std::enable_shared_from_this<SubscribeToJobAlertCardViewModel> {
public:
    enum class State { clicked, notClicked };

    // Create it with std::make_shared: the subscription's answer holds the card weakly.
    SubscribeToJobAlertCardViewModel() = default;

    reactive::Published<State> state{*this, State::notClicked};

    // Subscribes: subscribed look, "feed_card_clicked" and "job_alert_subscription", then the
    // server call; a failure brings the offer back. A tap while subscribed does nothing.
    void didTap();
    // The card came on screen: "feed_card_display" the first time only.
    void didAppear();

    SubscribeToJobAlertContentViewModel content() const;

private:
    bool isDisplayed = false;
};

}  // namespace kestrova
