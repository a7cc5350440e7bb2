#pragma once
// The last step of the job-search criteria flow: two switches, the job-alert e-mails and the
// shortlist opt-in, each sent to the server the moment it is flipped, and the confirm button that
// tells the flow where to go: to the shortlist onboarding (the opt-in still needs a resume, a
// language or complete criteria) or to its end. A first opt-in on the device sends the flow to the
// shortlist-enabled screen at once.
#include <memory>
#include <optional>
#include <string>

#include "app/core/ShortlistStepNavigation.h"
#include "app/shortlist/ShortlistOptinSupport.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

class JobAlertShortlistSubscriptionViewModel : public reactive::ObservableObject,
                                               public std::enable_shared_from_this<JobAlertShortlistSubscriptionViewModel> {
public:
    // Where the step leads: the shortlist-enabled flow, the shortlist onboarding, or the end of the flow.
    using Navigation = ShortlistStepNavigation;

    // Reads the session's profile once (none reads as opted out and unsubscribed) and listens to
    // the opt-in requests.
    static std::shared_ptr<JobAlertShortlistSubscriptionViewModel> make(
        reactive::AnyPublisher<reactive::Unit, reactive::Never> optinShortlistPublisher);

    reactive::Published<bool> isLoading;
    // A switch's try waited out the whole time-out and its last one is on its way: she may go on,
    // or back, and its outcome is told where she is.
    reactive::Published<bool> mayLeaveWhileSaving;
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> errorBanner;
    reactive::Published<bool> isShortlistOptin;
    reactive::Published<bool> isJobalertSubscribed;
    reactive::PassthroughSubject<Navigation> navigationSubject;
    reactive::AnyPublisher<Navigation, reactive::Never> navigation;
    const std::string title;
    const std::string description;
    const std::string jobalertSubscriptionTitle;
    const std::string jobalertSubscriptionDescription;
    const std::string shortlistSubscriptionTitle;
    const std::string shortlistSubscriptionDescription;
    const std::string confirmButtonTitle;

    // The shortlist switch (or an opt-in request, with true).
    void didChangeShortlistOptin(bool isOn);
    // The job-alert switch.
    void didChangeJobalertSubscription(bool isOn);
    void confirm();

private:
    struct Token {};

public:
    explicit JobAlertShortlistSubscriptionViewModel(Token);

private:
    void sendTalentStatus(bool isOn, const UserProfile& profile);
    void handleTalentStatusResult(const shortlist_detail::TalentStatusResult& result, bool requested);
    void handleJobalertResult(const shortlist_detail::ProfileResult& result, bool requested);
    // Heard by a switch's write once it turned slow.
    std::function<void()> letHerGoWhenSlow();
    // A switch's write left: she is held until it ends or turns slow.
    void holdWhileSaving();

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
