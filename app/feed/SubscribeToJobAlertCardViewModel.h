#pragma once
// The job-alert prompt card of the home feed. One tap subscribes the student to the jobs
// newsletter: the card shows her change (its subscribed look) at once and for as long as the
// registry of her writes has it on its way, its outcome unknown included; once it has ended, the
// card shows what her profile holds, the server's: refused, or settled where the server never took
// it, the offer comes back.
#include <memory>
#include <optional>
#include <string>

#include "app/core/SessionIdentity.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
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

    // What the card shows.
    reactive::Published<State> state{*this, State::notClicked};

    // Subscribes: subscribed look, "feed_card_clicked" and "job_alert_subscription", then the
    // server call; a refusal brings the offer back, and so does its end where the server does not
    // hold it. A tap while the card shows it subscribed does nothing.
    void didTap();
    // The card came on screen: "feed_card_display" the first time only. Each time, her job-alert
    // change that the registry holds unsettled, with no write of it on its way, is what it shows.
    void didAppear();

    SubscribeToJobAlertContentViewModel content() const;

    // Output: what the card shows each time her job alert is heard settled (its change ended, or
    // the thing settled since), once per change however often the card appeared.
    reactive::PassthroughSubject<State, reactive::Never> settled;

private:
    // One watch of the job alert per card, from its first tap or appearance on.
    void watchTheJobAlert();
    // Her change ended (answered, refused, or settled where the server is): the card shows what
    // her profile now holds, while the session is still the tap's.
    void showWhatTheProfileHolds();
    void showHerUnsettledChange();

    bool isDisplayed = false;
    bool watching_ = false;
    SessionIdentity tappedIn_{};
};

}  // namespace kestrova
