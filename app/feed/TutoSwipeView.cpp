/*
 * Plays a swipe demonstration on a card: it slides half a row right, back, half a row left and
 * back, then tells the host it has finished. Appearing starts a short delay, after which the
 * timer's ticks move the card one step each through translationX, which body uses for the card,
 * the labels and the row's colour. If the host passed didSwipe, a real drag on the row is reported
 * to it as well.
 */
#include "app/feed/TutoSwipeView.h"

#include <cmath>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AppEnvironment.h"
#include "app/feed/SwipeRowParts.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/QueueScheduler.h"
#include "platform/lumaform/Design.h"
#include "platform/reactive/Timer.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

constexpr double kStartDelay = 0.3;
// Shorter than the timer's one-second interval, so each move ends and the card rests before the
// next step.
constexpr double kStepDuration = 0.33;
constexpr int kLastStep = 5;
// As the ordinary row's: a shorter move is a tap or a scroll.
constexpr double kShortestSwipeDrag = 30;

}  // namespace

TutoSwipeView::TutoSwipeView(views::Node cardContent, double rowWidth, std::function<void()> didFinish,
                             std::function<void(SwipeDirection)> swiped)
    : content(std::move(cardContent)),
      width(rowWidth),
      timer(reactive::timerPublisher(1.0, dispatch::mainScheduler())),
      didFinishAnimation(std::move(didFinish)),
      didSwipe(std::move(swiped)) {}

// In a 400-point row, 200 is ignored, 201 is a swipe right and -201 a swipe left. The
// demonstration's own state is left as it is.
void TutoSwipeView::dragEnded(double dx) const {
    // The same rule as the ordinary row's: past half the row width is a swipe that way.
    if (!didSwipe || std::abs(dx) <= width * 0.5) return;
    didSwipe(dx > 0 ? SwipeDirection::right : SwipeDirection::left);
}

void TutoSwipeView::appeared() const {
    const auto& analytics = AppEnvironment::current().analytics;
    analytics->track(TrackingEvent::feedCardDisplayed(TrackingEvent::FeedCardType::swipe));
    // A copy of the view's fields (sharing its state): not cancelled if the row goes away.
    const auto self = *this;
    // Until isDisplayed is set, tick ignores the timer, so the first step cannot come before this
    // delay is over.
    dispatch::DispatchQueue::main().asyncAfter(kStartDelay, [self] {
        self.animation.set(swipe_row::restingSpring());
        self.isDisplayed.set(true);
    });
}

void TutoSwipeView::tick() const {
    // A count of 5 still passes, so a sixth tick raises it to 6 and falls to the default case;
    // from then on each tick stops here. As the count only grows, the finish step runs once for
    // this state.
    if (!isDisplayed.get() || animationCount.get() > kLastStep) return;
    const int step = animationCount.get() + 1;
    animationCount.set(step);
    // With a width of 400 the card goes to 200, 0, -200 and 0 over the first four steps.
    views::withAnimation(views::Animation::linear(kStepDuration), [&] {
        switch (step) {
            case 1:
                translationX.set(width * 0.5);
                break;
            case 2:
            case 4:
                translationX.set(0);
                break;
            case 3:
                translationX.set(width * -0.5);
                break;
            // Comes one tick after the card is back at 0, and inside the animation, so view state
            // the host changes in response is animated too.
            case kLastStep:
                if (didFinishAnimation) didFinishAnimation();
                break;
            default:
                break;
        }
    });
}

views::Color TutoSwipeView::backgroundColor() const {
    return swipe_row::rowColour(translationX.get());
}

views::Node TutoSwipeView::body() const {
    const auto self = *this;
    const double offset = translationX.get();
    auto stack = views::ZStack(views::Alignment::center,
                               {swipe_row::sideLabel("job_ad_save", "home_save_job_offer_title", true, offset),
                                swipe_row::sideLabel("job_ad_delete", "home_delete_job_offer_title", false, offset),
                                content.padding(views::Edge::horizontal, swipe_row::kCardInset).offset(offset, 0)})
                     .background(views::ColorView(backgroundColor()).transition(views::Transition::opacity()));
    // Empty until the start delay is over, so the row's first layout is not animated; afterwards
    // the resting spring applies.
    const auto& implicit = animation.get();
    auto animated = implicit ? stack.animation(*implicit) : stack.recordModifier("animation", {{"animation", "nil"}});
    auto row = animated.onAppear([self] { self.appeared(); }).onReceive(timer, [self](double) { self.tick(); });
    if (!didSwipe) return row;
    // The change handler is empty on purpose of the layout: the card does not follow the finger,
    // and only the end of the drag counts.
    return row.onDrag([](const views::DragValue&) {}, [self](const views::DragValue& value) { self.dragEnded(value.translation.width); },
                      kShortestSwipeDrag);
}

}  // namespace kestrova
