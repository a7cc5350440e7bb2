/*
 * Lets a feed card be dragged sideways and turns a long enough drag into a decision for the host.
 * The drag's translation lives in dragState, and body adds finalOffset to it to place the card and
 * its side labels. When the drag ends, dragEnded either springs the card back or calls decide,
 * then flyOut, then finish, which runs the report that decide returned, at once or after the
 * one-time explanation. The methods can be const because they write only through the view state,
 * which copies of the view share.
 */
#include "app/feed/SwipeContainer.h"

#include <cmath>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/feed/SwipeRowParts.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "clients/Localization/Localization.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/system/FeedbackGenerator.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

// A drag must cover this distance before the gesture starts, so small movements leave the card
// alone.
constexpr double kMinimumDragDistance = 30;
constexpr double kFlyOutDuration = 0.33;
constexpr double kExplanationDuration = 3.0;

// A real swipe's side label also fades with the card and leaves the accessibility tree with it.
views::Node sideLabel(const char* iconName, const char* titleKey, bool leading, double offset, double opacity) {
    return swipe_row::sideLabel(iconName, titleKey, leading, offset)
        .opacity(opacity)
        .accessibilityElement(views::Node::ChildBehavior::contain)
        .accessibilityHidden(opacity == 0);
}

}  // namespace

// Reads the direction's flag before setting it: while the flag stays stored, the first call for a
// direction gives shouldBeDisplayed true and later ones false. The call itself uses up the one
// showing, so make it only where the result can be shown.
SwipeExplanationViewModel SwipeExplanationViewModel::make(SwipeDirection direction) {
    const bool right = direction == SwipeDirection::right;
    const auto flag = right ? KeyValueStorage::Key::swipeLikeExplaned : KeyValueStorage::Key::swipeDeleteExplaned;
    SwipeExplanationViewModel model{
        .iconColor = lumaform::LumaformColor(right ? 4 : 7),
        .imageName = right ? "job_ad_save" : "job_ad_delete",
        .message = localized(right ? "home_save_job_offer_onboarding_title" : "home_delete_job_offer_onboarding_title"),
        .shouldBeDisplayed = false,
    };
    const auto& defaults = AppEnvironment::current().userDefaults;
    const bool alreadyShown = defaults->getBool(flag);
    // Recorded whatever was read, so the explanation shows at most once per direction.
    defaults->setBool(true, flag);
    model.shouldBeDisplayed = !alreadyShown;
    return model;
}

views::Node SwipeExplanationView::body() const {
    const auto identifier = AccessibilityIdentifier::jobCardSwipeExplanation(
        AccessibilityIdentifier::JobCarSwipeExplanationIdentifier::message);
    return views::HStack(views::Alignment::center, lumaform::LumaformConstant::defaultPadding,
                         {views::Image(viewModel.imageName)
                              .accessibilityHidden(true)
                              .foregroundColor(lumaform::designColor(viewModel.iconColor)),
                          views::TextVerbatim(viewModel.message)
                              .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)))
                              .foregroundColor(lumaform::designColor(7))
                              .accessibilityIdentifier(identifier.identifier())})
        .frame({.maxWidth = INFINITY, .alignment = views::Alignment::leading})
        .padding(views::Edge::horizontal, 32);
}

SwipeContainerView::SwipeContainerView(views::Node content, double width, Decision decide, bool displayExplanation)
    : content(std::move(content)), width(width), decide(std::move(decide)), displayExplanation(displayExplanation) {}

// While a decided card flies out the state is still dragging, so the last translation keeps
// counting. In a 400-point row let go at 220, rowOffset goes from 220 to 220 + 400 = 620.
double SwipeContainerView::dragOffset() const {
    const auto& state = dragState.get();
    return state.kind == DragState::Kind::dragging ? state.translation.width : 0;
}

// Follows the drag's translation and not finalOffset, so the fly-out does not change the colour.
// The explanation is checked first: dragState still holds the decided drag, which would otherwise
// keep the decision's colour behind the message.
views::Color SwipeContainerView::backgroundColor() const {
    if (explanationViewModel.get()) return lumaform::designColor(19);
    return swipe_row::rowColour(dragOffset());
}

void SwipeContainerView::dragChanged(views::CGSize translation) const { dragState.set(DragState::dragging(translation)); }

void SwipeContainerView::dragEnded(double dx) const {
    // Strictly past half: in a 360-point row, 180 springs back, 181 decides right and -181 decides
    // left.
    if (std::abs(dx) > width * 0.5) {
        const auto direction = dx > 0 ? SwipeDirection::right : SwipeDirection::left;
        // The student acted now: the host takes the decision at once, and reports it once the
        // card has gone.
        auto report = decide ? decide(direction) : nullptr;
        views::withAnimation(views::Animation::linear(kFlyOutDuration), [&] { flyOut(direction); });
        // The delay equals the fly-out's duration, so this animation starts as that one ends.
        views::withAnimation(views::Animation::linear().delayed(kFlyOutDuration), [&] { finish(direction, report); });
        return;
    }
    // Going inactive brings dragOffset to 0, and finalOffset was not touched on this path, so the
    // card comes to rest in its place.
    views::withAnimation(swipe_row::restingSpring(), [&] { dragState.set(DragState::inactive()); });
}

void SwipeContainerView::flyOut(SwipeDirection direction) const {
    sysui::UIImpactFeedbackGenerator(sysui::UIImpactFeedbackStyle::rigid).impactOccurred();
    // The drag state keeps its last translation: the card leaves the row from where it was let go.
    finalOffset.set(direction == SwipeDirection::right ? width : -width);
}

// Ends a decided swipe in one of three ways: no explanation wanted, explanation already shown for
// this direction, or explanation first and report later. An empty report, as when the host gave no
// decide, is skipped in each.
void SwipeContainerView::finish(SwipeDirection direction, std::function<void()> report) const {
    // Rows without explanations leave before make is called, so they do not use up the direction's
    // one showing.
    if (!displayExplanation) {
        if (report) report();
        return;
    }
    // The side labels share this opacity with the card, so both vanish and the explanation has the
    // row to itself.
    contentOpacity.set(0);
    auto explanation = SwipeExplanationViewModel::make(direction);
    if (!explanation.shouldBeDisplayed) {
        if (report) report();
        return;
    }
    explanationViewModel.set(std::move(explanation));
    // Not cancelled when the row goes away: the host still reports the decision 3 seconds on.
    dispatch::DispatchQueue::main().asyncAfter(kExplanationDuration, [report = std::move(report)] {
        // The host's report runs inside the animation, so view state it changes is animated too.
        // The closure holds the report alone and needs nothing of the view.
        views::withAnimation(views::Animation::defaultAnimation(), [&] {
            if (report) report();
        });
    });
}

views::Node SwipeContainerView::body() const {
    const auto self = *this;  // shares the view state
    const double offset = rowOffset();
    const double opacity = contentOpacity.get();
    auto card = content.padding(views::Edge::horizontal, swipe_row::kCardInset)
                    .offset(offset, 0)
                    .onDrag([self](const views::DragValue& value) { self.dragChanged(value.translation); },
                            [self](const views::DragValue& value) { self.dragEnded(value.translation.width); },
                            kMinimumDragDistance)
                    .recordModifier("highPriorityGesture", {{"including", "all"}, {"coordinateSpace", "global"}})
                    .opacity(opacity);
    // Later layers lie on top: the card covers the labels, and the explanation, pushed last, lies
    // over the card.
    std::vector<views::Node> layers = {
        sideLabel("job_ad_save", "home_save_job_offer_title", true, offset, opacity),
        sideLabel("job_ad_delete", "home_delete_job_offer_title", false, offset, opacity),
        card,
    };
    // Nothing here empties it again, so once set the explanation stays as long as this view state
    // does.
    if (const auto& explanation = explanationViewModel.get()) layers.push_back(views::Node(SwipeExplanationView{*explanation}));
    return views::ZStack(views::Alignment::center, std::move(layers))
        .background(backgroundColor())
        .accessibilityElement(views::Node::ChildBehavior::contain);
}

}  // namespace kestrova
