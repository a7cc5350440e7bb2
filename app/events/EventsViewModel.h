#pragma once
// The model of the events tab: the search text, pages of matching events from the event service,
// and the rows the list shows: pinned events under their title, a separator, the other events
// under theirs, and a last row that asks for the next page.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "EventService/EventRecords.h"
#include "EventService/EventService.h"
#include "app/events/EventCardViewModel.h"
#include "app/jobs/JobListRows.h"
#include "app/jobs/ProfilesNavigationButton.h"
#include "app/ui/IdKeyedList.h"
#include "app/ui/LoadingState.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Result.h"

namespace kestrova {

// The empty look's content, when a search finds nothing.
struct EmptyEventsViewModel {
    std::string title;
    std::string subtitle;
    std::string imageName;
};

class EventsViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<EventsViewModel> {
public:
    class ContentItem {
    public:
        enum class Kind { sectionTitle, eventCard, pageLoader, separator };
        static ContentItem sectionTitle(std::string title) { return ContentItem(Kind::sectionTitle, std::move(title)); }
        static ContentItem eventCard(EventCardViewModel card) {
            ContentItem item(Kind::eventCard, {});
            item.card_ = std::make_shared<const EventCardViewModel>(std::move(card));
            return item;
        }
        static ContentItem pageLoader(std::function<void()> loadNextPage) {
            ContentItem item(Kind::pageLoader, {});
            item.loader_ = std::move(loadNextPage);
            return item;
        }
        static ContentItem separator() { return ContentItem(Kind::separator, {}); }

        Kind kind() const { return kind_; }
        // The title text, "event_card_" + the event id, "pageLoader" or "separator".
        std::string id() const;
        const std::string& title() const { return title_; }
        const EventCardViewModel* card() const { return card_.get(); }
        const std::function<void()>& loadNextPage() const { return loader_; }
        // A page loader equals nothing, itself included.
        friend bool operator==(const ContentItem& a, const ContentItem& b);

    private:
        ContentItem(Kind kind, std::string title) : kind_(kind), title_(std::move(title)) {}
        Kind kind_;
        std::string title_;
        std::shared_ptr<const EventCardViewModel> card_;
        std::function<void()> loader_;
    };
    using Content = IdKeyedList<ContentItem>;

    // Loading with the placeholder cards; the first page is asked for after the search debounce.
    // Create it with std::make_shared.
    EventsViewModel();

    std::shared_ptr<ProfilesNavigationButtonViewModel> navigationViewModel;
    reactive::Published<LoadingState<Content>> state;
    reactive::Published<std::string> searchText;
    const std::string searchPlaceholder;

    // From the error look only: the first page of the current search text.
    void retry();

    // Five placeholder cards with distinct random ids, built once per process.
    static const Content& placeholderContent();

    void loadEvents(const std::string& query, const std::optional<std::string>& pageToken);
    void handle(const reactive::Result<ListEventsResponse, EventServiceError>& result, bool isNextPage,
                const std::string& query);

private:
    reactive::AnyCancellable searchCancellable;
    // The text of the search the list shows, reloaded after a registration changed an event.
    std::string lastQuery_;
    // Counts the first-page requests: a list's page loader asks for its next page only while no
    // newer first page was asked for, so a stale list never takes a page (nor cancels the reload).
    std::uint64_t firstPageRequests_ = 0;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
