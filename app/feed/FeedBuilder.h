#pragma once
// The model of the home feed: the job ads and shortlist offers loaded so far, the footer, the
// student's profile completion and the prompt cards, turned into one ordered list of rows with
// stable ids. Every change of that list is published as a difference from the previous one, so
// the screen's rows keep their card models. Rows also leave on their own when the student applies
// to a job or answers a shortlist offer anywhere in the app. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "JobService/JobAdModel.h"
#include "UserProfileService/InnoTestsResult.h"
#include "UserProfileService/ProfileCompletion.h"
#include "app/core/NotificationSystem.h"
#include "app/feed/CollectionDifference.h"
#include "app/feed/IdentifiedArray.h"
#include "models/SharedModels/Shortlist.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/PassthroughSubject.h"

namespace kestrova {

// Picks the job ad card that plays the swipe tutorial: on the second launch the first ad of the
// first page, on the first launch the first ad of the third page; never once the student has
// swiped (either explanation shown) or from the third launch on. One pick per manager at most.
class SwipeHintManager {
public:
    std::optional<foundation::UUID> cardToAnimateId;
    std::int64_t pageCount = 0;

    // Each page of job ads taken in, with the id of its first ad (none for an empty page).
    void pageLoaded(const std::optional<foundation::UUID>& firstJobAdId);
};

class FeedBuilder {
public:
    enum class ShortlistState { shortlistable, notShortlistable };

    class Item {
    public:
        enum class Kind {
            bannerError,
            shortlistState,
            jobAd,
            shortlist,
            nextPageLoader,
            tutoSwipe,
            noJobs,
            upToDate,
            missingResumeCard,
            enableNotification,
            disabledNotification,
            shortlistOptinCard,
            subscribeToJobAlert,
            swipeJobsCard,
            orlenna,
        };

        static Item bannerError(bool showsError) { return Item(Kind::bannerError, showsError); }
        static Item shortlistState(ShortlistState state) { return Item(Kind::shortlistState, state); }
        static Item jobAd(JobAdModel jobAd) { return Item(Kind::jobAd, std::move(jobAd)); }
        static Item shortlist(Shortlist shortlist) { return Item(Kind::shortlist, std::move(shortlist)); }
        static Item nextPageLoader(std::string pageToken) { return Item(Kind::nextPageLoader, std::move(pageToken)); }
        static Item tutoSwipe(JobAdModel jobAd) { return Item(Kind::tutoSwipe, std::move(jobAd)); }
        // One of the cases without payload.
        static Item plain(Kind kind) { return Item(kind, std::monostate{}); }
        static Item noJobs() { return plain(Kind::noJobs); }
        static Item upToDate() { return plain(Kind::upToDate); }

        Kind kind() const { return kind_; }
        // "bannerError", "jobad_" + the ad's upper-case UUID, "shortlist_" + the offer's, ...
        std::string id() const;

        bool bannerErrorValue() const;  // false for other cases
        std::optional<ShortlistState> shortlistStateValue() const;
        const JobAdModel* jobAdValue() const;  // jobAd and tutoSwipe
        const Shortlist* shortlistValue() const;
        const std::string* pageToken() const;  // nextPageLoader

        // Same case, and: equal flags or states, equal ad or offer ids (nothing else of them),
        // equal page tokens; cases without payload are always equal to themselves.
        friend bool operator==(const Item& a, const Item& b);

    private:
        using Payload = std::variant<std::monostate, bool, ShortlistState, JobAdModel, Shortlist, std::string>;
        Item(Kind kind, Payload payload) : kind_(kind), payload_(std::move(payload)) {}
        Kind kind_;
        Payload payload_;
    };

    using Difference = CollectionDifference<Item>;
    using Rows = IdentifiedArray<Item, std::string>;

    FeedBuilder();
    ~FeedBuilder();
    FeedBuilder(const FeedBuilder&) = delete;
    FeedBuilder& operator=(const FeedBuilder&) = delete;

    // Each difference, delivered synchronously inside the operation that made it.
    reactive::AnyPublisher<Difference, reactive::Never> feedUpdate;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> allJobAdsDeleted;
    reactive::PassthroughSubject<Difference> feedUpdateSubject;
    reactive::PassthroughSubject<reactive::Unit> allJobAdsDeletedSubject;

    Rows currentFeed;
    IdentifiedArray<Shortlist, foundation::UUID> shortlists;
    IdentifiedArray<JobAdModel, foundation::UUID> jobAds;
    // Written by the owner too: after a failed request while rows show, it clears the footer and
    // sets requestFailed, then rebuilds.
    std::optional<Item> footerItem;
    bool requestFailed = false;
    std::optional<ProfileCompletion> profileCompletion;
    // The student's school locks shortlists (the platform refused an opt-in there): no row invites
    // to them, neither the shortlist-state card nor the opt-in card.
    bool shortlistLocked = false;
    std::vector<Item> reminderCards;
    SwipeHintManager swipeHintManager;
    reactive::AnyCancellable jobCancellable;
    reactive::AnyCancellable shortlistCancellable;

    // isNextPage: the page was asked for with a page token. A first page replaces the ads and
    // offers (keeping the first of repeated ids); a next page appends, dropping ids already held.
    // Ads for which `leftOut` answers true are not shown (the page still counts them for paging).
    void appendPage(const std::vector<JobAdModel>& pageJobAds, const std::vector<Shortlist>& pageShortlists,
                    const std::optional<std::string>& nextPageToken, bool isNextPage,
                    const std::function<bool(const foundation::UUID&)>& leftOut = {});
    void update(const UserProfile& profile, NotificationSystem::AuthorizationStatus notificationStatus,
                const std::optional<InnoTestsResult>& innoTestsResult);
    // Acts on jobAd, shortlist and swipeJobsCard rows; ignores the rest.
    void remove(const Item& item);
    // Puts a removed job ad back at `position` among the ads (at the end when fewer are left) and
    // rebuilds; nothing when the ad is held already.
    void restore(const JobAdModel& jobAd, std::size_t position);
    void rebuildFeed();
    // Empties the rows, ads and offers; publishes nothing.
    void reset();

private:
    std::vector<Item> makeJobAdItems() const;
    void insertReminderCards(Rows& rows) const;
    void publishFeed(Rows rows);
    bool reminderCardsContain(Item::Kind kind) const;
};

}  // namespace kestrova
