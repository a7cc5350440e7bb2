/*
 * Stacks up to three layers: the caller's view, a dimmed backdrop and the panel, the last two only
 * while `isOpen` is true. The backdrop tap, the Done button and a long enough header drag all
 * close the sheet by writing false through the same binding; the next body then leaves both layers
 * out and their transitions play. The drag travels through the gesture state, which the header's
 * gesture writes and body turns into the panel's offset. `bottomSheet` fills in the modifier and
 * gives the binding its animation.
 */
#include "app/ui/BottomSheetViewModifier.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Components.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using views::Node;

namespace {
using Sheet = AccessibilityIdentifier::BottomSheet;

// Shared by the title and the trailing button, so both are set in the same type; the caller adds
// colour and line limit.
Node navigationText(const std::string& text) {
    return views::TextVerbatim(text).apply(
        lumaform::typography(lumaform::Typography::navigation, lumaform::FontWeight(4)));
}

// The sheet follows a downward drag and never moves up.
double verticalOffset(const DragState& state) {
    if (state.kind != DragState::Kind::dragging) return 0;
    // A drag of 40 points down gives 40; one of 25 points up arrives as -25 and gives 0, so the
    // panel stays on the bottom edge.
    return state.translation.height >= 0 ? state.translation.height : 0;
}
}  // namespace

views::Animation bottomSheetAnimation() { return views::Animation::interactiveSpring(0.15, 0.86, 0.25); }

Node Handle::body() const {
    // The radius is half the 5-point height, which makes the ends round. The padding comes after
    // the frame, so the handle takes 56 by 21 points in the header.
    return views::RoundedRectangle(2.5)
        .recordModifier("cornerStyle", {{"style", "circular"}})
        .foregroundColor(views::Color::secondary())
        .frame(40, 5)
        .padding(8);
}

Node BottomSheetViewModifier::body(const Node& view) const {
    std::vector<Node> layers{view};
    // Open or closed, the view is the first layer of a centred ZStack, so opening only adds layers
    // above it.
    if (!isOpen.get()) return views::ZStack(views::Alignment::center, std::move(layers));

    // The tap, drag and Done closures run after this call has returned, so each holds its own copy
    // of the binding instead of `this`.
    auto open = isOpen;
    layers.push_back(views::ColorView(lumaform::designColor(7).opacity(0.2))
                         .transition(views::Transition::opacity().animation(animation))
                         .ignoresSafeArea(views::Edge::all)
                         .onTapGesture([open] { open.set(false); })
                         .zIndex(2));

    // Title row: an invisible copy of the trailing button's title keeps the title near the centre.
    std::vector<Node> titleRow;
    // Without a trailing button neither end gets an item, and the two equal spacers alone centre
    // the title.
    if (trainlingHeaderButton)
        titleRow.push_back(views::TextVerbatim(trainlingHeaderButton->title).lineLimit(1).hidden());
    titleRow.push_back(views::Spacer());
    titleRow.push_back(accessibilityIdentifier(navigationText(headerTitle)
                                                   .multilineTextAlignment(views::Alignment::center)
                                                   .lineLimit(1)
                                                   .padding(views::Edge::vertical, 12),
                                               AccessibilityIdentifier::bottomSheet(Sheet::title)));
    titleRow.push_back(views::Spacer());
    if (trainlingHeaderButton) {
        auto action = trainlingHeaderButton->action;
        titleRow.push_back(accessibilityIdentifier(
            views::Button(
                navigationText(trainlingHeaderButton->title).foregroundColor(lumaform::designColor(0)).lineLimit(1),
                [action] {
                    // Calling an empty std::function throws, so a header button given no action
                    // does nothing when tapped.
                    if (action) action();
                }),
            AccessibilityIdentifier::bottomSheet(Sheet::trainlignHeaderButton)));
    }

    // The gesture writes to this state while the finger moves, and the panel's offset below is
    // read from it.
    const auto state = dragState;
    views::DragGesture headerDrag;
    // The finger must travel 10 points before the drag starts, so a slightly unsteady tap on the
    // header's button does not move the sheet.
    headerDrag.minimumDistance = 10;
    auto drag =
        headerDrag
            .updating<DragState>(state, [](const views::DragValue& value,
                                           DragState& current) { current = DragState::dragging(value.translation); })
            .onEnded([open](const views::DragValue& value) {
                // Only the vertical travel at release counts, and the test is strict: 90 points
                // leave the sheet open, 91 close it, and an upward drag, being negative, never
                // does.
                if (value.translation.height > closingDragDistance) open.set(false);
            });
    Node header = views::VStack(views::Alignment::center, 0,
                                {Node(Handle{}),
                                 views::HStack(views::Alignment::center, 0, std::move(titleRow))
                                     .padding(views::Edge::horizontal, lumaform::LumaformConstant::defaultPadding),
                                 views::Divider()})
                      // The whole rectangle takes the drag, together with the header's own buttons.
                      .apply(views::contentShape(views::Rectangle()))
                      .apply(views::simultaneousGesture(drag))
                      .apply(views::pullsDownToClose());

    std::vector<Node> body{content};
    if (!doneButtonIsHidden) {
        const auto title = localized("done_button_title");
        body.push_back(accessibilityIdentifier(
            lumaform::MainButton(title, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                 views::Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                 [open] { open.set(false); })
                .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity(), std::nullopt))
                .padding(12),
            AccessibilityIdentifier::bottomSheet(Sheet::doneButton)));
    }

    const double offset = verticalOffset(state.get());
    // The reader's closure may run after this method ends, so it captures the nodes and the offset
    // by value.
    auto headerNode = header;
    auto bodyNodes = body;
    layers.push_back(views::GeometryReader([headerNode, bodyNodes, offset](const views::GeometryProxy& proxy) {
                         // With a reader 700 points high and a bottom inset of 34, the frame is
                         // 734 high and the panel sits at its bottom. The 34-point strip of the
                         // panel's own colour fills the inset and keeps the content above it. The
                         // offset is applied inside the frame, so a drag moves the panel and not
                         // the frame.
                         const double bottomInset = proxy.safeAreaInsets.bottom;
                         return views::VStack(
                                    views::Alignment::center, 0,
                                    {headerNode, views::VStack(views::Alignment::leading, std::nullopt, bodyNodes),
                                     views::ColorView(lumaform::designColor(13)).frame(std::nullopt, bottomInset)})
                             .ignoresSafeArea(views::Edge::bottom)
                             .background(lumaform::designColor(13))
                             .offset(0, offset)
                             .frame(proxy.size.width, proxy.size.height + bottomInset, views::Alignment::bottom);
                     })
                         .transition(views::Transition::move(views::Edge::bottom))
                         .animation(views::Animation::easeInOut(), "sheet")
                         .zIndex(3));
    return views::ZStack(views::Alignment::center, std::move(layers));
}

views::NodeModifier bottomSheet(views::Binding<bool> isOpen, std::string headerTitle, Node content,
                                bool doneButtonIsHidden,
                                std::optional<BottomSheetViewModifier::HeaderButton> trainlingHeaderButton) {
    BottomSheetViewModifier sheet;
    // Writes made through this binding carry the spring, so the sheet's own ways of closing are
    // animated without each one asking for it.
    sheet.isOpen = isOpen.animation(bottomSheetAnimation());
    sheet.doneButtonIsHidden = doneButtonIsHidden;
    sheet.headerTitle = std::move(headerTitle);
    sheet.trainlingHeaderButton = std::move(trainlingHeaderButton);
    sheet.content = std::move(content);
    // Only the backdrop's transition reads this; the panel slides with its own ease-in-out
    // animation.
    sheet.animation = bottomSheetAnimation();
    return views::modifier(std::move(sheet));
}

}  // namespace kestrova
