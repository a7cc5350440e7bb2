/*
 * Lays out the event details screen from the EventDetailsViewModel found in the environment. The
 * container supplies the navigation bar and wraps the details view, which stacks the sections in a
 * scroll view and places the bottom buttons beneath it. The views keep no state of their own: taps
 * on the reload and bottom buttons go back to the models, and whatever the models then publish
 * decides which sections, banner and shimmer are drawn. Button closures hold their model weakly,
 * so a view tree that outlives it does not keep it alive.
 */
#include "app/events/EventDetailsView.h"

#include <limits>

#include "Analytics/AnalyticsType.h"
#include "app/core/AppEnvironment.h"
#include "app/events/AttendingCompaniesView.h"
#include "app/events/EventDetailInformationsView.h"
#include "app/events/OrganizationSectionView.h"
#include "app/ui/AsyncContentView.h"
#include "app/ui/HTMLRenderView.h"
#include "app/ui/LoadErrorView.h"
#include "app/ui/ShareButton.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/AsyncImage.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

namespace {

using lumaform::FontWeight;
using lumaform::Typography;
// As a maximum width, infinity lets a view grow to whatever its parent offers.
constexpr double kDetailsUnbounded = std::numeric_limits<double>::infinity();

// The trailing spacer takes up the remaining width, which pins the content to the leading edge
// although the enclosing stacks centre their children.
Node leading(Node content) { return HStack(Alignment::center, std::nullopt, {std::move(content), Spacer()}); }

// The padding is applied to the inner stack alone, so the two dividers run the full width while
// the text stays inset.
Node descriptionBlock(const std::shared_ptr<EventDetailsViewModel>& model) {
    const double padding = lumaform::LumaformConstant::defaultPadding;
    auto inner = VStack(Alignment::center, 12,
                        {leading(TextVerbatim(model->descriptionTitle).apply(lumaform::typography(Typography::body, FontWeight(4)))),
                         Node(HTMLRenderView(model->htmlRenderViewModel.get()))})
                     .padding(EdgeInsets{20, padding, 20, padding})
                     .frame(Node::FrameLimits{.maxWidth = kDetailsUnbounded});
    return VStack(Alignment::center, 0, {Divider(), inner, Divider()}).background(ColorView(lumaform::designColor(13)));
}

}  // namespace

Node EventDetailsViewContainer::body() const {
    const auto model = viewModel.get();
    Node screen = Node(EventDetailsView{}).navigationBarHidden(false).navigationTitle("").navigationBarTitleDisplayMode("inline");
    // A null share model means the event yields nothing to share, and the toolbar then gets no
    // button.
    if (const auto share = model->shareContent.get()) {
        screen = screen.toolbar(ToolbarPlacement::trailing, Node(ShareButton{share}).tint(lumaform::designColor(0)));
    }
    return screen;
}

Node EventDetailsView::body() const {
    const auto model = viewModel.get();
    const bool loading = model->state.get() == EventDetailsViewModel::State::loading;
    std::vector<Node> sections{Node(EventDetailHeaderView{model->headerViewModel})};
    // The banner is present from a failed load until the next load starts, since loadEvent clears
    // it first.
    if (const auto& banner = model->alertBannerViewModel.get()) {
        std::weak_ptr<EventDetailsViewModel> weak = model;
        sections.push_back(Node(LoadErrorView{*banner, [weak] {
            auto self = weak.lock();
            // The state check drops repeated taps: the first tap moves the state from error to
            // loading, so a second tap before the load ends does nothing. The id is read from the
            // current record at tap time.
            if (self && self->state.get() == EventDetailsViewModel::State::error) self->loadEvent(self->event.id);
        }}));
    }
    // The shimmer covers the sections that a load replaces. The header is left out because its
    // title and cover come from the record the model was created with.
    sections.push_back(Node(EventDetailInformationsView{model->informationsViewModel.get()}).apply(shimmer(loading)));
    sections.push_back(Node(OrganizationSectionView{model->organizerViewModel.get()}).apply(shimmer(loading)));
    sections.push_back(descriptionBlock(model).apply(shimmer(loading)));
    if (const auto& attending = model->attendingCompaniesViewModel.get()) sections.push_back(Node(AttendingCompaniesView{*attending}));

    std::vector<Node> screen{
        ScrollView(VStack(Alignment::center, 0,
                          {VStack(Alignment::center, lumaform::LumaformConstant::defaultPadding, std::move(sections)), Spacer()}))};
    // An event without actions gets no button container at all, rather than an empty bar. The
    // container is a sibling of the scroll view, so it stays in place while the sections scroll.
    if (!model->bottomButtonsViewModel->buttonsViewModels.empty()) {
        screen.push_back(Node(EventDetailBottomButtonsView{model->bottomButtonsViewModel})
                             .apply(lumaform::BottomButtonContainerViewModifier())
                             .apply(shimmer(loading)));
    }
    // Copying the context lets the appear handler report the screen view without holding the
    // model.
    const auto content = model->contentContext;
    return VStack(Alignment::center, 0, std::move(screen))
        .apply(lumaform::applyBackgroundStyle())
        .onAppear([content] {
            const auto& env = AppEnvironment::current();
            // The attribution callback may be unset, so it is tested before the call; the
            // analytics event is sent either way.
            if (env.attributionClient->trackEvent) env.attributionClient->trackEvent(AttributionClient::Event::eventViewed);
            env.analytics->track(TrackingEvent::screenViewed("event_details", std::nullopt, content));
        });
}

Node EventDetailHeaderView::body() const {
    std::vector<Node> parts;
    if (viewModel.coverUrl) {
        parts.push_back(AsyncImage(viewModel.coverUrl->absoluteString(), [](const AsyncImagePhase& phase) {
                            // Nothing is drawn while the cover is loading or after it fails, so
                            // the title simply moves up.
                            if (phase.kind != AsyncImagePhase::Kind::success) return Node(EmptyView());
                            return phase.image.resizable().scaledToFit();
                        }));
    }
    parts.push_back(VStack(Alignment::center, 8,
                           {TextVerbatim(viewModel.title).apply(lumaform::typography(Typography::subheadSmall, FontWeight(4))),
                            TextVerbatim(viewModel.kind).apply(lumaform::typography(Typography::bodySmall, FontWeight(2)))})
                        .padding(lumaform::LumaformConstant::defaultPadding));
    parts.push_back(Divider());
    return VStack(Alignment::center, 0, std::move(parts))
        .frame(Node::FrameLimits{.maxWidth = kDetailsUnbounded})
        .background(ColorView(lumaform::designColor(13)))
        .foregroundColor(lumaform::designColor(7));
}

Node EventDetailBottomButtonsView::body() const {
    const auto model = viewModel.get();
    std::weak_ptr<EventDetailBottomButtonsViewModel> weak = model;
    std::vector<Node> buttons;
    for (const auto& button : model->buttonsViewModels) {
        using Kind = EventInteractionType::Kind;
        const auto type = button.type;
        const bool external = type.kind() == Kind::registerOnExternalUrl;
        // External registration is the one action whose button follows the model's loading flag;
        // the others are bound to a constant false and never show progress.
        auto loading = external ? bind(model, &EventDetailBottomButtonsViewModel::isLoading) : Binding<bool>::constant(false);
        std::optional<std::string> icon;
        if (button.icon) icon = button.icon->name();
        // Unregistering gets the black style, which takes no icon here, so an icon set on that
        // button is not drawn. The remaining kinds share the primary style.
        auto style = type.kind() == Kind::unregister ? lumaform::BlackButtonStyle(kDetailsUnbounded)
                                                     : lumaform::PrimaryButtonStyle(kDetailsUnbounded, icon);
        // The closure captures the interaction type by value, so a tap still carries the right
        // address if the button list has been replaced meanwhile.
        buttons.push_back(lumaform::MainButton(button.title, lumaform::font(Typography::body, FontWeight(2)), loading,
                                               lumaform::LumaformColor(12),
                                               [weak, type] {
                                                   if (auto self = weak.lock()) self->didTap(type);
                                               })
                              .apply(style));
    }
    return VStack(Alignment::center, 8, std::move(buttons));
}

}  // namespace kestrova
