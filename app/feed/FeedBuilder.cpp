/*
 * Holds the loaded ads, offers, prompt cards and footer, and turns them into the ordered rows of
 * the home feed. Pages, profile updates, restores and offer removals change that state first; when
 * rows have to follow, rebuildFeed lays out the whole list again. Taking out one ad edits the
 * current rows instead. Both ways end in publishFeed, which sends the difference from currentFeed
 * and then stores the new rows. Applied jobs and answered offers arrive as notifications and go
 * through remove.
 */
#include "app/feed/FeedBuilder.h"

#include <algorithm>

#include "app/core/AppEnvironment.h"
#include "app/jobs/ApplicationData.h"
#include "app/shortlist/ShortlistOptinSupport.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "platform/foundation/NotificationCenter.h"

namespace kestrova {

namespace {

constexpr const char* kDidAcceptShortlist = "kestrova.notifications.did.accept.shortlist";
constexpr const char* kDidRejectShortlist = "kestrova.notifications.did.reject.shortlist";

// Below this many ads a page is the last one, whatever token it carries.
constexpr std::size_t kFullPageJobAdCount = 8;
// One prompt card after every this many job ads.
constexpr std::size_t kJobAdsPerReminderCard = 4;

bool storedFlag(KeyValueStorage::Key key) {
    const auto& storage = AppEnvironment::current().userDefaults;
    return storage->getBool(key);
}

std::int64_t storedInt(KeyValueStorage::Key key) {
    const auto& storage = AppEnvironment::current().userDefaults;
    return storage->getInt(key);
}

}  // namespace

// ---- SwipeHintManager

void SwipeHintManager::pageLoaded(const std::optional<foundation::UUID>& firstJobAdId) {
    // Reloaded first pages count too, since nothing here sets pageCount back, not even
    // FeedBuilder::reset. The target is thus the first or third page this manager has taken in,
    // however it was requested.
    ++pageCount;
    const auto launches = storedInt(KeyValueStorage::Key::appLaunchCount);
    if (storedFlag(KeyValueStorage::Key::swipeDeleteExplaned)) return;
    if (launches > 2 || storedFlag(KeyValueStorage::Key::swipeLikeExplaned)) return;
    std::int64_t targetPage = 0;
    if (launches == 2) {
        targetPage = 1;
    } else if (launches == 1) {
        targetPage = 3;
    } else {
        return;
    }
    // The test is for equality, so the hint gets one chance: if the target page shows no ad,
    // firstJobAdId is empty and later pages no longer match.
    if (pageCount == targetPage) cardToAnimateId = firstJobAdId;
}

// ---- FeedBuilder::Item

std::string FeedBuilder::Item::id() const {
    switch (kind_) {
        case Kind::bannerError: return "bannerError";
        case Kind::shortlistState: return "shortlistState";
        case Kind::jobAd: return "jobad_" + std::get<JobAdModel>(payload_).id.uuidString();
        case Kind::shortlist: return "shortlist_" + std::get<Shortlist>(payload_).id.uuidString();
        // The token is not part of the id, so a loader for another page keeps its row id, while
        // operator== still sees a change because the token is its payload.
        case Kind::nextPageLoader: return "nextPageLoader";
        case Kind::tutoSwipe: return "tutoSwipe";
        case Kind::noJobs: return "noJobs";
        case Kind::upToDate: return "upToDate";
        case Kind::missingResumeCard: return "missingResumeCard";
        case Kind::enableNotification: return "enableNotification";
        case Kind::disabledNotification: return "disabledNotification";
        case Kind::shortlistOptinCard: return "shortlistOptinCard";
        case Kind::subscribeToJobAlert: return "subscribeToJobAlert";
        case Kind::swipeJobsCard: return "swipeJobsCard";
        case Kind::orlenna: return "orlennaTest";
    }
    return {};
}

bool FeedBuilder::Item::bannerErrorValue() const {
    const auto* value = std::get_if<bool>(&payload_);
    return value && *value;
}

std::optional<FeedBuilder::ShortlistState> FeedBuilder::Item::shortlistStateValue() const {
    const auto* value = std::get_if<ShortlistState>(&payload_);
    return value ? std::optional<ShortlistState>(*value) : std::nullopt;
}

const JobAdModel* FeedBuilder::Item::jobAdValue() const { return std::get_if<JobAdModel>(&payload_); }
const Shortlist* FeedBuilder::Item::shortlistValue() const { return std::get_if<Shortlist>(&payload_); }
const std::string* FeedBuilder::Item::pageToken() const { return std::get_if<std::string>(&payload_); }

bool operator==(const FeedBuilder::Item& a, const FeedBuilder::Item& b) {
    using Kind = FeedBuilder::Item::Kind;
    // Kinds are compared first because the ad and offer cases below dereference the payload
    // pointers of both items.
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
        case Kind::jobAd:
        case Kind::tutoSwipe: return a.jobAdValue()->id == b.jobAdValue()->id;
        case Kind::shortlist: return a.shortlistValue()->id == b.shortlistValue()->id;
        default: return a.payload_ == b.payload_;
    }
}

// ---- FeedBuilder

namespace {
std::string rowId(const FeedBuilder::Item& item) { return item.id(); }
foundation::UUID jobAdId(const JobAdModel& jobAd) { return jobAd.id; }
foundation::UUID shortlistId(const Shortlist& shortlist) { return shortlist.id; }
}  // namespace

FeedBuilder::FeedBuilder()
    : currentFeed(rowId),
      shortlists(shortlistId),
      jobAds(jobAdId) {
    feedUpdate = feedUpdateSubject.eraseToAnyPublisher();
    allJobAdsDeleted = allJobAdsDeletedSubject.eraseToAnyPublisher();
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The subscriptions are this object's and end in its destructor, before anything they touch.
    jobCancellable = center.publisher(std::string(kDidApplyJobNotification)).sink([this](const foundation::Notification& note) {
        const auto id = appliedJobId(note);
        if (!id) return;
        // The item carries its own copy of the ad, so remove can still read the id once the ad has
        // left jobAds.
        if (const auto* jobAd = jobAds.find(*id)) remove(Item::jobAd(*jobAd));
    });
    // Accepting and rejecting have the same effect here: the offer leaves the feed. A notification
    // without an id, or for an offer not held, changes nothing.
    shortlistCancellable = center.publisher(std::string(kDidAcceptShortlist))
                               .merge(center.publisher(std::string(kDidRejectShortlist)))
                               .sink([this](const foundation::Notification& note) {
                                   const auto* id = note.value<foundation::UUID>("shortlist_id");
                                   if (!id) return;
                                   if (const auto* shortlist = shortlists.find(*id)) {
                                       remove(Item::shortlist(*shortlist));
                                   }
                               });
}

FeedBuilder::~FeedBuilder() {
    jobCancellable.cancel();
    shortlistCancellable.cancel();
}

void FeedBuilder::appendPage(const std::vector<JobAdModel>& pageJobAds, const std::vector<Shortlist>& pageShortlists,
                             const std::optional<std::string>& nextPageToken, bool isNextPage,
                             const std::function<bool(const foundation::UUID&)>& leftOut) {
    requestFailed = false;
    auto shown = pageJobAds;
    if (leftOut) std::erase_if(shown, [&](const JobAdModel& jobAd) { return leftOut(jobAd.id); });
    if (isNextPage) {
        for (const auto& shortlist : pageShortlists) shortlists.append(shortlist);
        for (const auto& jobAd : shown) jobAds.append(jobAd);
    } else {
        // A first page repeating an id keeps its first occurrence, as a next page would.
        shortlists.assign(pageShortlists);
        jobAds.assign(shown);
    }
    // Must come before rebuildFeed, which reads cardToAnimateId to choose the tutorial row. It
    // gets the first ad left after filtering, so the hint is not spent on a hidden one.
    swipeHintManager.pageLoaded(shown.empty() ? std::nullopt : std::optional<foundation::UUID>(shown.front().id));
    // The unfiltered count decides. Eight ads with two left out and a token still give a loader;
    // seven ads with a token end the list, with the up-to-date row on a next page and no footer on
    // a first page.
    if (nextPageToken && !nextPageToken->empty() && pageJobAds.size() >= kFullPageJobAdCount) {
        footerItem = Item::nextPageLoader(*nextPageToken);
    } else if (isNextPage) {
        footerItem = Item::upToDate();
    } else {
        footerItem.reset();
    }
    rebuildFeed();
}

bool FeedBuilder::reminderCardsContain(Item::Kind kind) const {
    return std::any_of(reminderCards.begin(), reminderCards.end(),
                       [kind](const Item& card) { return card.kind() == kind; });
}

void FeedBuilder::update(const UserProfile& profile, NotificationSystem::AuthorizationStatus notificationStatus,
                         const std::optional<InnoTestsResult>& innoTestsResult) {
    using Kind = Item::Kind;
    using Missing = ProfileCompletion::MissingData;
    const ProfileCompletion completion(profile);
    profileCompletion = completion;

    // The order of the pushes below is the priority of the cards: insertReminderCards takes them
    // from the front, and with few ads the later ones are not shown. The newsletter, swipe, resume
    // and opt-in cards do not ask for a rebuild themselves; a change in them alone waits for the
    // next one.
    std::vector<Item> cards;
    bool needsRebuild = false;
    const bool locked = shortlist_detail::schoolLocksShortlists(profile);
    if (locked != shortlistLocked) {
        shortlistLocked = locked;
        needsRebuild = true;
    }
    if (innoTestsResult) {
        if (innoTestsResult->orlennaState.isEmpty()) {
            cards.push_back(Item::plain(Kind::orlenna));
            // reminderCards still holds the previous set until the end of this method, so the
            // check below can tell whether a card on show has to go.
            needsRebuild = true;
        } else if (reminderCardsContain(Kind::orlenna)) {
            needsRebuild = true;
        }
    }
    if (!profile.isSubscribedJobNewsletter && !completion.isMissing(Missing::searchCriteria())) {
        cards.push_back(Item::plain(Kind::subscribeToJobAlert));
    }
    if (!storedFlag(KeyValueStorage::Key::swipeLikeExplaned) && !storedFlag(KeyValueStorage::Key::swipeDeleteExplaned)) {
        cards.push_back(Item::plain(Kind::swipeJobsCard));
    }
    if (completion.isMissing(Missing::resume())) cards.push_back(Item::plain(Kind::missingResumeCard));
    switch (notificationStatus) {
        case NotificationSystem::AuthorizationStatus::notDetermined:
            cards.push_back(Item::plain(Kind::enableNotification));
            needsRebuild = true;
            break;
        case NotificationSystem::AuthorizationStatus::unauthorized:
            cards.push_back(Item::plain(Kind::disabledNotification));
            needsRebuild = true;
            break;
        case NotificationSystem::AuthorizationStatus::authorized:
            // Once permission is given, a rebuild is needed only to take away a permission card
            // from the previous set.
            if (reminderCardsContain(Kind::enableNotification) || reminderCardsContain(Kind::disabledNotification)) {
                needsRebuild = true;
            }
            break;
    }
    if (completion.isMissing(Missing::shortlistOptin()) && !shortlistLocked) cards.push_back(Item::plain(Kind::shortlistOptinCard));

    reminderCards = std::move(cards);
    // Without ads neither the prompt cards nor the shortlist-state row can appear, and a rebuild
    // would publish the noJobs row even before a first page has arrived. The new cards are kept
    // for the rebuild that appendPage makes.
    if (needsRebuild && !jobAds.empty()) rebuildFeed();
}

void FeedBuilder::remove(const Item& item) {
    switch (item.kind()) {
        case Item::Kind::jobAd: {
            const auto& id = item.jobAdValue()->id;
            const bool removed = jobAds.remove(id);
            if (jobAds.empty()) {
                // Only the removal of the last ad empties the feed: a save elsewhere while the
                // feed holds no ad (empty state, or between a reset and the first page) is no
                // reason to reload it.
                if (removed) allJobAdsDeletedSubject.send();
                // Nothing is published in this case, and currentFeed keeps its rows until a later
                // rebuild or reset.
                return;
            }
            // One row out, without rebuilding: the prompt cards stay where they are.
            Rows rows = currentFeed;
            // Works on a copy because publishFeed still needs the old rows in currentFeed to
            // compute the difference. With 8 ads and two cards on show, both cards stay after this
            // removal, whereas a rebuild with 7 ads would place only one.
            rows.remove(item.id());
            publishFeed(std::move(rows));
            return;
        }
        case Item::Kind::shortlist:
            shortlists.remove(item.shortlistValue()->id);
            rebuildFeed();
            return;
        case Item::Kind::swipeJobsCard: {
            const auto it = std::find(reminderCards.begin(), reminderCards.end(), item);
            // The card may already be gone after an update, and then nothing is published.
            if (it == reminderCards.end()) return;
            reminderCards.erase(it);
            rebuildFeed();
            return;
        }
        default: return;
    }
}

void FeedBuilder::restore(const JobAdModel& jobAd, std::size_t position) {
    // The position counts ads, not rows: position 5 with three ads left becomes 3, the end. A full
    // rebuild follows because the number and places of the prompt cards depend on the ad count.
    if (!jobAds.insert(jobAd, std::min(position, jobAds.size()))) return;
    rebuildFeed();
}

std::vector<FeedBuilder::Item> FeedBuilder::makeJobAdItems() const {
    std::vector<Item> items;
    items.reserve(jobAds.size());
    const auto& animated = swipeHintManager.cardToAnimateId;
    for (const auto& jobAd : jobAds) {
        // Ids in jobAds are unique, so at most one ad becomes the tutorial row, whose row id is
        // fixed and could not serve two.
        items.push_back(animated && *animated == jobAd.id ? Item::tutoSwipe(jobAd) : Item::jobAd(jobAd));
    }
    return items;
}

void FeedBuilder::insertReminderCards(Rows& rows) const {
    const std::size_t jobAdCount = jobAds.size();
    if (reminderCards.empty() || jobAdCount == 0) return;
    const std::size_t rowCount = rows.size();
    if (jobAdCount < kJobAdsPerReminderCard) {
        rows.insert(reminderCards.front(), rowCount);  // after the last ad; skipped when present
        return;
    }
    // Relies on the ads being the last rows, one row each, so this has to run before the footer is
    // appended.
    const std::size_t leadingRows = rowCount - jobAdCount;
    const std::size_t cardCount = std::min(reminderCards.size(), jobAdCount / kJobAdsPerReminderCard);
    for (std::size_t i = 1; i <= cardCount; ++i) {
        // Each earlier card shifts the later places by one, hence the step of five. With 2 leading
        // rows and 8 ads, the first card goes to 5 * 1 + 2 - 1 = 6, after the fourth ad, and the
        // second to 5 * 2 + 2 - 1 = 11, after the eighth.
        rows.insert(reminderCards[i - 1], (kJobAdsPerReminderCard + 1) * i + leadingRows - 1);
    }
}

void FeedBuilder::rebuildFeed() {
    Rows rows(rowId);
    // This row is present even without an error, carrying false, so a failure changes its value
    // rather than adding a row.
    rows.append(Item::bannerError(requestFailed));
    if (profileCompletion && !jobAds.empty() && !shortlistLocked) {
        rows.append(Item::shortlistState(profileCompletion->isCompleted() ? ShortlistState::shortlistable
                                                                          : ShortlistState::notShortlistable));
    }
    for (const auto& shortlist : shortlists) rows.append(Item::shortlist(shortlist));
    if (jobAds.empty()) {
        rows.append(Item::noJobs());
    } else {
        for (auto& item : makeJobAdItems()) rows.append(std::move(item));
    }
    insertReminderCards(rows);
    // The footer does not depend on ads being shown: a first page of eight ads, all left out, with
    // a token gives the noJobs row followed by the loader.
    if (footerItem) rows.append(*footerItem);
    publishFeed(std::move(rows));
}

void FeedBuilder::reset() {
    // The next difference is taken against an empty list, so whoever shows the rows must clear
    // them as well. The footer, prompt cards, profile completion and page count survive.
    currentFeed.removeAll();
    jobAds.removeAll();
    shortlists.removeAll();
}

void FeedBuilder::publishFeed(Rows rows) {
    // Sent before currentFeed is replaced, because the difference needs the old rows; a subscriber
    // reading currentFeed during delivery still sees them.
    feedUpdateSubject.send(Difference::between(currentFeed.elements(), rows.elements()));
    currentFeed = std::move(rows);
}

}  // namespace kestrova
