/*
 * Draws the events list: a header with title, profile button and search field above content that
 * follows the model's state. EventsViewContainer hides the system bar and reports the visit;
 * EventsView binds the model's state to AsyncContentView and gives it eventRows for the content.
 * eventRow turns an item into a title, card, loader or line, and a tap on a card goes to the
 * router. Search text travels back to the model through a binding; the search and retry closures
 * hold the model weakly.
 */
#include "app/events/EventsView.h"

#include <limits>

#include "Analytics/AnalyticsType.h"
#include "NavigationRouter/NavigationRouter.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/jobs/JobListRows.h"
#include "app/jobs/ProfilesNavigationButton.h"
#include "app/ui/AsyncContentView.h"
#include "app/ui/KeyboardManagerViewModifier.h"
#include "app/ui/SearchBar.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/ui/UITextField.h"
#include "platform/views/AsyncImage.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

namespace {

using TitleId = AccessibilityIdentifier::BigTitleNavigationViewIdentifier;
using lumaform::FontWeight;
using lumaform::Typography;
constexpr double kEventsPadding = lumaform::LumaformConstant::defaultPadding;
// As a maximum width, infinity lets a view stretch to all the width it is offered.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

Node eventsHeader(const std::shared_ptr<EventsViewModel>& model, ColorScheme scheme) {
    // A long title stays on one line and may shrink to half its size before it is cut.
    auto title = accessibilityIdentifier(TextVerbatim(model->navigationViewModel->title)
                                             .apply(lumaform::typography(Typography::headingBig, FontWeight(5)))
                                             .lineLimit(1)
                                             .apply(minimumScaleFactor(0.5)),
                                         AccessibilityIdentifier::bigTitleNavigationView(TitleId::title));
    auto titleRow = HStack(Alignment::top, 0, {title, Spacer(), Node(ProfilesNavigationButtonView{model->navigationViewModel})})
                        .padding(Edge::top, 6)
                        .padding(Edge::horizontal, kEventsPadding);
    const auto fieldId = AccessibilityIdentifier::mainSearch(AccessibilityIdentifier::SearchViewAccessibilityIdentifier::searchField);
    // Written only when the text changes: the bar reports its text again on every update, and
    // each write would restart the search's debounce.
    std::weak_ptr<EventsViewModel> weak = model;
    // Once the model is gone, reading gives an empty string and writing does nothing.
    Binding<std::string> text([weak] { auto self = weak.lock(); return self ? self->searchText.get() : std::string(); },
                              [weak](std::string value) {
                                  auto self = weak.lock();
                                  if (self && self->searchText.get() != value) self->searchText.set(std::move(value));
                              });
    SearchBar bar{model->searchPlaceholder, text, false,
                  [fieldId](ui::UISearchBar& searchBar) {
                      // The field and its left view can both be absent, so the identifier and the
                      // tint are set just where there is something to set them on.
                      if (auto field = searchBar.searchTextField()) {
                          field->accessibilityIdentifier = fieldId.identifier();
                          if (field->leftView) field->leftView->tintColor = lumaform::uiColor(0);
                      }
                  },
                  nullptr};
    auto search = Node(bar).padding(Edge::horizontal, 8).accessibilityAddTraits("isSearchField");
    // The order of modifiers matters: the background comes before the bottom padding, so the half
    // point added in the light scheme stays outside the coloured area. ignoresSafeArea applies to
    // the colour alone, which reaches up behind the status bar while the title and search stay
    // below it.
    auto header = VStack(Alignment::center, 0, {titleRow, search})
                      .frame(Node::FrameLimits{.maxWidth = kUnbounded})
                      .background(ColorView(lumaform::designColor(13)).ignoresSafeArea(Edge::top))
                      .apply(lumaform::dropShadow(lumaform::ShadowType::iOS))
                      .accessibilityAddTraits("isHeader")
                      .padding(Edge::bottom, scheme == ColorScheme::light ? 0.5 : 0)
                      .accessibilityElement(Node::ChildBehavior::contain);
    return accessibilityIdentifier(header, AccessibilityIdentifier::bigTitleNavigationView(TitleId::navigationBar));
}

// The kind decides which accessors are read: card() is dereferenced for eventCard alone and
// loadNextPage() is used for pageLoader alone. A new kind needs its own case, or it ends as an
// empty view.
Node eventRow(const EventsViewModel::ContentItem& item) {
    using Kind = EventsViewModel::ContentItem::Kind;
    switch (item.kind()) {
        case Kind::sectionTitle:
            return TextVerbatim(item.title())
                .apply(lumaform::typography(Typography::subhead, FontWeight(6)))
                .frame(Node::FrameLimits{.maxWidth = kUnbounded, .alignment = Alignment::leading});
        case Kind::eventCard:
            return Node(EventCardView{*item.card()})
                .apply(lumaform::applyCardStyle(false, lumaform::LumaformColor(14), lumaform::LumaformColor(13)));
        case Kind::pageLoader:
            return Node(LoadingMoreView{LoadingMoreViewModel{item.loadNextPage()}});
        case Kind::separator:
            return ColorView(lumaform::designColor(14)).frame(Node::FrameLimits{.maxWidth = kUnbounded, .maxHeight = 1});
    }
    return EmptyView();
}

Node eventRows(const EventsViewModel::Content& content) {
    // An empty result is a loaded state, not an error, so it gets its own view with no scrolling
    // list around it.
    if (content.empty()) {
        return Node(EmptyEventsView{{localized("events_list_view_empty_title"),
                                     localized("events_list_view_empty_subtitle"), "job_applied"}});
    }
    // Rows are matched by id across updates, so ids must be unique within the content and stable
    // from one update to the next.
    auto rows = ForEach(
        content.elements(), [](const EventsViewModel::ContentItem& item) { return item.id(); }, eventRow);
    // The lazy stack builds rows as scrolling brings them near, so in a long list the page loader
    // isn't created along with the first cards.
    return ScrollView(LazyVStack({rows}, Alignment::center, kEventsPadding).padding(kEventsPadding))
        .apply(scrollDismissesKeyboard(ScrollDismissesKeyboardMode::immediately));
}

// Gives three lines with localizedDay and two without; an absent day leaves no gap, as its line is
// not added at all.
Node dateBlock(const EventCardDateViewModel& date) {
    std::vector<Node> lines;
    if (date.localizedDay) {
        lines.push_back(TextVerbatim(*date.localizedDay)
                            .apply(lumaform::typography(Typography::caption1, FontWeight(5)))
                            .foregroundColor(lumaform::designColor(7)));
    }
    lines.push_back(TextVerbatim(date.formattedDay)
                        .apply(lumaform::typography(Typography::headingMedium, FontWeight(6)))
                        .foregroundColor(lumaform::designColor(7)));
    lines.push_back(TextVerbatim(date.formattedMonth)
                        .apply(lumaform::typography(Typography::caption1, FontWeight(2)))
                        .foregroundColor(lumaform::designColor(8)));
    return VStack(Alignment::center, 0, std::move(lines));
}

// The frame has the same size in both branches, so a missing, pending or failed picture doesn't
// move the text beside it.
Node remoteIcon(const std::optional<foundation::URL>& url, const std::string& placeholder, double size) {
    if (!url) return Image(placeholder).resizable().frame(size, size);
    return AsyncImage(url->absoluteString(),
                      [placeholder](const AsyncImagePhase& phase) {
                          // The placeholder covers loading as well as failure, since every phase
                          // but success ends here.
                          if (phase.kind != AsyncImagePhase::Kind::success) return Image(placeholder).resizable();
                          return phase.image.resizable();
                      })
        .frame(size, size);
}

}  // namespace

Node EventsViewContainer::body() const {
    return Node(EventsView{})
        .navigationBarHidden(true)
        .navigationTitle("")
        .onAppear([] {
            // Runs at each appearance, so coming back to the list counts as another view.
            const auto& analytics = AppEnvironment::current().analytics;
            analytics->track(TrackingEvent::screenViewed("events", std::nullopt, std::nullopt));
        });
}

Node EventsView::body() const {
    // One model pointer serves the header and the content, so both work on the same instance.
    const auto model = viewModel.get();
    const std::weak_ptr<EventsViewModel> weak = model;
    auto content = Node(AsyncContentView<EventsViewModel::Content>{bind(model, &EventsViewModel::state),
                                                                    [weak] {
                                                                        if (auto self = weak.lock()) self->retry();
                                                                    },
                                                                    eventRows})
                       .apply(keyboardManager());
    // The header sits outside AsyncContentView, so the search field stays in place while the
    // content loads or fails.
    return VStack(Alignment::center, 0, {eventsHeader(model, colorScheme.get()), content});
}

Node EmptyEventsView::body() const {
    // The picture's limits are maxima, so it can give way on a narrow screen.
    return VStack(Alignment::center, 0,
                  {lumaform::TitleComponentView(viewModel.title, lumaform::TitleComponentStringType::plain(viewModel.subtitle),
                                                std::nullopt),
                   Image(viewModel.imageName).resizable().frame(Node::FrameLimits{.maxWidth = 300, .maxHeight = 300})})
        .padding(Edge::horizontal, 24);
}

// Collects the card's parts in lists so that missing ones are left out rather than shown empty:
// info has three lines at least (title, kind, organizer) and five with a location and private
// visibility.
Node EventCardView::body() const {
    const auto& card = viewModel;
    std::vector<Node> dates{dateBlock(card.startdDate)};
    if (card.endDate) dates.push_back(dateBlock(*card.endDate));
    // Takes up the height left over, so the dates stay at the top beside a taller column of text.
    dates.push_back(Spacer());

    // The title is the card's heading: beside its dates, it is what the card is called.
    std::vector<Node> info{TextVerbatim(card.title)
                               .apply(lumaform::typography(Typography::body, FontWeight(4)))
                               .accessibilityAddTraits("isHeader"),
                           TextVerbatim(card.kind).apply(lumaform::typography(Typography::bodySmall, FontWeight(2)))};
    if (card.location) {
        info.push_back(TextVerbatim(*card.location).apply(lumaform::typography(Typography::bodySmall, FontWeight(2))).lineLimit(2));
    }
    if (card.eventVisibility.isPrivate) {
        info.push_back(Label(TextVerbatim(card.eventVisibility.title)
                                 .foregroundColor(lumaform::designColor(7))
                                 .apply(lumaform::typography(Typography::bodySmall, FontWeight(4))),
                             remoteIcon(card.eventVisibility.carrerCenterLogoURL, "school_placeholder", 16)));
    }
    info.push_back(Label(TextVerbatim(card.organizer.name)
                             .foregroundColor(lumaform::designColor(7))
                             .apply(lumaform::typography(Typography::bodySmall, FontWeight(4))),
                         remoteIcon(card.organizer.logoUrl, "company_placeholder", 20)));

    auto top = HStack(Alignment::center, kEventsPadding,
                      {VStack(Alignment::center, 0, std::move(dates)), VStack(Alignment::leading, 4, std::move(info))})
                   .padding(kEventsPadding);
    // Fixes the height alone; the width is left to the card.
    auto hairline = ColorView(lumaform::designColor(14)).frame(std::nullopt, 0.5);
    auto status = Label(TextVerbatim(card.status.title).apply(lumaform::typography(Typography::bodySmall, FontWeight(4))),
                        lumaform::image(card.status.icon, lumaform::size20).foregroundColor(lumaform::designColor(2)))
                      .padding(EdgeInsets{10, 16, 10, 16});
    auto label = VStack(Alignment::leading, 1, {top, hairline, status})
                     .background(ColorView(lumaform::designColor(13)))
                     .frame(Node::FrameLimits{.maxWidth = kUnbounded, .alignment = Alignment::leading});
    // The closure gets its own copy of the event, since it can run after this view value is gone.
    const Event event = card.event;
    return Button(label, [event] {
               // The router is looked up at the tap, not when the card is built, so the
               // environment current at that moment decides.
               const auto& router = AppEnvironment::current().router;
               router->navigate(NavigationAction::event(EventRoutingData::object(event)));
           })
        .apply(lumaform::CardButtonStyle());
}

}  // namespace kestrova
