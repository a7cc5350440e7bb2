#pragma once
// The card of one job ad in the home feed, the search results and the saved list: its texts, its
// analytics context, and its three actions (the save toggle, the tap that opens job details and
// the feed's swipe decision). Saving goes through the shared job-save manager, and the card
// follows every result the manager publishes for its job ad, whichever screen caused it.
#include <deque>
#include <functional>
#include <memory>

#include "Analytics/ContentContext.h"
#include "Analytics/TrackingEvent.h"
#include "JobService/JobAdModel.h"
#include "app/jobs/JobAdData.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/jobs/JobViewModel.h"
#include "app/jobs/SwipeDirection.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

class JobAdCardViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<JobAdCardViewModel> {
public:
    // Where the card is shown.
    class DisplayContext {
    public:
        enum class Kind { feed, search, saved };
        // `displayed`: the feed screen has sent the card's impression (once per card model).
        static DisplayContext feed(bool displayed) { return {Kind::feed, displayed}; }
        static DisplayContext search() { return {Kind::search, false}; }
        static DisplayContext saved() { return {Kind::saved, false}; }
        Kind kind() const { return kind_; }
        bool displayed() const { return displayed_; }
        bool operator==(const DisplayContext&) const = default;

    private:
        DisplayContext(Kind kind, bool displayed) : kind_(kind), displayed_(displayed) {}
        Kind kind_;
        bool displayed_;
    };

    using DetailsSubject = reactive::PassthroughSubject<JobAdModel, reactive::Never>;

    // Reads the session's profile; a session without one builds the card as for an empty
    // profile (not an early applicant, no match, no school) rather than failing. The saved state
    // is the manager's when the student acted on the ad in this session, the ad's otherwise.
    static std::shared_ptr<JobAdCardViewModel> make(JobAdModel jobAd, DetailsSubject presentDetailsSubject,
                                                    std::shared_ptr<JobAdSaveManager> jobadSaveManager,
                                                    DisplayContext displayContext);
    // A sample card with a random id, a manager and a details subject of its own, in `search`:
    // nothing it does reaches the shared manager.
    static std::shared_ptr<JobAdCardViewModel> placeholder();
    // A save still waiting out its delay is sent on the next turn rather than dropped.
    ~JobAdCardViewModel() override;

    // From a tap on the toggle until the manager reports a result for this job ad.
    reactive::Published<bool> isToggleDisabled{*this, false};
    JobViewModel jobViewModel;
    JobAdModel jobAd;  // `jobAd.isSaved`: as the server listed it, or as the manager's last result left it
    reactive::PassthroughSubject<bool, reactive::Never> didTapSaveSubject;
    DetailsSubject presentDetailsSubject;
    const std::shared_ptr<JobAdSaveManager> jobadSaveManager;
    TrackingEvent::RecoData reco;
    ContentContext context;
    TrackingEvent::JobContext jobContext;
    JobAdData jobAdData;
    DisplayContext displayContext;  // the feed screen marks the impression in it

    const foundation::UUID& id() const { return jobAd.id; }
    // Two cards of the same job ad are equal, whatever their saved states.
    bool operator==(const JobAdCardViewModel& other) const { return id() == other.id(); }

    // The card's saved state: where the manager has the ad (her last action while it is on its way
    // or unsettled, what the server holds once settled), else the ad as the server listed it.
    bool isSaved() const;
    // The toggle's binding: writing stores the state, sends it on `didTapSaveSubject` and
    // disables the toggle. The action takes its place with the manager at the tap, and is let go
    // after the card's delay.
    void setIsSaved(bool value);

    void didTapCard();
    // A decided swipe of the feed, `right` saves and `left` dismisses: the action is made at the
    // swipe, and let go when the returned report runs (the row calls it once the card has left).
    std::function<void()> decideSwipe(SwipeDirection direction);
    // Both at once.
    void didSwipe(SwipeDirection direction);

private:
    JobAdCardViewModel(JobAdModel jobAd, DetailsSubject presentDetailsSubject,
                       std::shared_ptr<JobAdSaveManager> jobadSaveManager, DisplayContext displayContext);
    void subscribe();
    struct PendingSave {
        bool value;
        JobAdSaveManager::Ticket ticket;
    };
    void savePending();
    void save(PendingSave pending);

    std::deque<PendingSave> pendingSaves_;  // toggles waiting out the delay, oldest first

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
