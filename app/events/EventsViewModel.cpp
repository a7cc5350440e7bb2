/*
 * Turns the search text into the rows of the events list. Text that has settled goes to
 * loadEvents, which asks the service for a page, and handle turns the answer into a new state
 * value. A list that has a further page ends in a loader row whose closure calls loadEvents again
 * with that page's token. The query last loaded is remembered so that a registration notification
 * can reload the same list, and a counter of first-page requests makes the loader rows of older
 * lists do nothing.
 */
#include "app/events/EventsViewModel.h"

#include <vector>

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/ui/ErrorBanner.h"
#include "clients/Localization/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/Just.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

// Posted by the event details flow when a registration page reports the end of an interaction.
constexpr const char* kDidInteractEventNotification = "kestrova.notifications.did.interact.event";
constexpr double kSearchDebounce = 0.3;

LoadingState<EventsViewModel::Content> placeholders() {
    return LoadingState<EventsViewModel::Content>::loading(EventsViewModel::placeholderContent());
}

}  // namespace

// The list is keyed by this text, so rows with equal ids count as the same row. A pinned event and
// its copy among the page's events share one id, while two sections need different titles to
// coexist.
std::string EventsViewModel::ContentItem::id() const {
    switch (kind_) {
        case Kind::sectionTitle: return title_;
        case Kind::eventCard: return "event_card_" + card_->id.uuidString();
        case Kind::pageLoader: return "pageLoader";
        case Kind::separator: return "separator";
    }
    return {};
}

// Cards are compared by value through their pointers, which the eventCard factory has always set.
// A loader holds a closure, and std::function offers no comparison between two of them.
bool operator==(const EventsViewModel::ContentItem& a, const EventsViewModel::ContentItem& b) {
    using Kind = EventsViewModel::ContentItem::Kind;
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
        case Kind::sectionTitle: return a.title_ == b.title_;
        case Kind::eventCard: return *a.card_ == *b.card_;
        case Kind::pageLoader: return false;
        case Kind::separator: return true;
    }
    return false;
}

const EventsViewModel::Content& EventsViewModel::placeholderContent() {
    static const Content content = [] {
        Content cards;
        // Each placeholder needs an id of its own, or the keyed list would not keep five rows.
        for (int i = 0; i < 5; ++i) cards.append(ContentItem::eventCard(EventCardViewModel::placeholder()));
        return cards;
    }();
    return content;
}

EventsViewModel::EventsViewModel()
    : navigationViewModel(std::make_shared<ProfilesNavigationButtonViewModel>(localized("bottom_navigation_events_item_title"))),
      state(*this, placeholders()),
      searchText(*this, std::string()),
      searchPlaceholder(localized("search_event_placeholder")) {
    const auto& env = AppEnvironment::current();
    // The subscriptions live in this model and end with it, so they may refer to it directly.
    searchText.publisher()
        .debounce(kSearchDebounce, env.scheduler)
        .removeDuplicates()
        .sink([this](const std::string& text) {
            // The placeholders replace the old rows before the request starts, and the loading
            // state also keeps the notification handler below from sending a second first-page
            // request.
            state.set(placeholders());
            lastQuery_ = text;
            loadEvents(text, std::nullopt);
        })
        .store(cancellables);
    // A registration changed an event: the list must not keep offering what the student just did.
    foundation::NotificationCenter::defaultCenter()
        .publisher(std::string(kDidInteractEventNotification))
        .sink([this](const foundation::Notification&) {
            if (state.get().kind() == LoadingState<Content>::Case::loading) return;  // a first page is on its way
            // The state is left alone here, so the current rows stay visible until the answer
            // replaces them.
            loadEvents(lastQuery_, std::nullopt);
        })
        .store(cancellables);
}

// Takes the text straight from the field without waiting for the debounce, and records it so that
// a later reload repeats the same search.
void EventsViewModel::retry() {
    if (state.get().kind() != LoadingState<Content>::Case::error) return;
    state.set(placeholders());
    lastQuery_ = searchText.get();
    loadEvents(lastQuery_, std::nullopt);
}

void EventsViewModel::loadEvents(const std::string& query, const std::optional<std::string>& pageToken) {
    const auto& env = AppEnvironment::current();
    using Outcome = reactive::Result<ListEventsResponse, EventServiceError>;
    const bool isNextPage = pageToken.has_value();
    // Only a first page starts a new list. Its loader row captures the new count, and loader rows
    // built under a smaller count stop working from here on.
    if (!isNextPage) ++firstPageRequests_;
    // Replacing the subscription cancels the request in flight: only the latest one answers.
    searchCancellable = env.services->event.listEvents(query, pageToken)
                            .receiveOn(env.scheduler)
                            .map([](const ListEventsResponse& page) { return Outcome::success(page); })
                            .catchError([](const EventServiceError& error) { return reactive::Just<Outcome>(Outcome::failure(error)); })
                            .sink([this, isNextPage, query](const Outcome& outcome) { handle(outcome, isNextPage, query); });
}

void EventsViewModel::handle(const reactive::Result<ListEventsResponse, EventServiceError>& result, bool isNextPage,
                             const std::string& query) {
    if (result.isFailure()) {
        // A failed later page also ends up here and replaces the rows already shown, so retry
        // starts again from the first page.
        state.set(LoadingState<Content>::error(errorBannerFor("load_list_events_error_message")));
        return;
    }
    const auto& page = result.value();
    Content content;
    if (!isNextPage) {
        // Suppose page.size() is 10 with two pinned events, one of which is also in page.events():
        // the pinned title shows 2 and the other title shows 9.
        std::size_t count = static_cast<std::size_t>(page.size());
        if (!page.pinnedEvents().empty() && query.empty()) {
            content.append(ContentItem::sectionTitle(localized(
                "event_list_view_section_pinned_events_title", {{"number_of_events", std::to_string(page.pinnedEvents().size())}})));
            for (const auto& pinned : page.pinnedEvents()) {
                // The page's copy of a pinned event is dropped by its id below, so it is not counted
                // among the other events either.
                for (const auto& event : page.events()) {
                    if (event.id == pinned.id) {
                        // The count is unsigned, so going below zero would wrap round to a huge
                        // number.
                        if (count > 0) --count;
                        break;
                    }
                }
                content.append(ContentItem::eventCard(EventCardViewModel(pinned)));
            }
            content.append(ContentItem::separator());
        }
        // With a search text the list has neither titles nor a separator, only cards and perhaps a
        // loader.
        if (query.empty()) {
            content.append(ContentItem::sectionTitle(
                localized("event_list_view_section_events_title", {{"number_of_events", std::to_string(count)}})));
        }
    } else {
        // Only the list whose loader asked for this page takes it (one request is in flight).
        const auto* shown = state.get().contentValue();
        // A next page is appended only to rows that still end in a loader; otherwise the answer is
        // dropped and the state stays as it is.
        if (!shown || shown->empty() || shown->back().kind() != ContentItem::Kind::pageLoader) return;
        content = *shown;
        // The old loader goes first, so the new cards follow the old ones directly and a new
        // loader can take the same id at the end.
        content.removeAll([](const ContentItem& item) { return item.kind() == ContentItem::Kind::pageLoader; });
    }
    for (const auto& event : page.events()) content.append(ContentItem::eventCard(EventCardViewModel(event)));
    // A missing or empty token means this was the last page, and the list then ends without a
    // loader.
    if (const auto& token = page.nextPageToken(); token && !token->empty()) {
        // The model owns the state that holds this closure, so a strong pointer would form a cycle
        // and keep the model alive. The model must already be owned by a shared_ptr for the lock
        // to succeed.
        std::weak_ptr<EventsViewModel> weak = weak_from_this();
        content.append(ContentItem::pageLoader([weak, query, token = *token, list = firstPageRequests_] {
            auto self = weak.lock();
            // A loader built when the count was 3 does nothing once a reload has raised it to 4.
            if (self && self->firstPageRequests_ == list) self->loadEvents(query, token);
        }));
    }
    state.set(LoadingState<Content>::content(std::move(content)));
}

}  // namespace kestrova
