#include "app/feed/TutoSwipeView.h"

#include <limits>
#include <string>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/shell/AppEnvironment.h"
#include "app/ui/SideView.h"
#include "clients/Localization/Localization.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/QueueScheduler.h"
#include "platform/lumaform/Design.h"
#include "platform/reactive/Timer.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

constexpr double kStartDelay = 0.3;
constexpr double kStepDuration = 0.33;
constexpr int kLastStep = 5;
constexpr double kColourThreshold = 30;
constexpr double kSideLabelOutset = 40;
constexpr double kCardInset = 16;

std::string localized(const char* key) {
    const auto& localization = AppEnvironment::current().localization;
    return localization ? localization->localize(key) : std::string(key);
}

// The side labels of a real swipe, travelling with the card; no opacity here.
views::Node sideLabel(const char* iconName, const char* titleKey, bool leading, double offset) {
    const auto alignment = leading ? views::Alignment::leading : views::Alignment::trailing;
    auto label = views::Node(SideView{{iconName, localized(titleKey)}})
                     .recordModifier("alignmentGuide", {{"alignment", leading ? "leading" : "trailing"},
                                                        {"value", leading ? "trailing + 40" : "leading - 40"},
                                                        {"outset", views::formatNumber(kSideLabelOutset)}});
    return views::VStack(alignment, std::nullopt, {label})
        .frame({.maxWidth = std::numeric_limits<double>::infinity(), .alignment = alignment})
        .offset(offset, 0);
}

views::Animation startSpring() {
    auto spring = views::Animation::spring(0.55);
    spring.dampingFraction = 0.825;
    spring.blendDuration = 0;
    return spring;
}

}  // namespace

TutoSwipeView::TutoSwipeView(views::Node cardContent, double rowWidth, std::function<void()> didFinish)
    : content(std::move(cardContent)),
      width(rowWidth),
      timer(reactive::timerPublisher(1.0, dispatch::mainScheduler())),
      didFinishAnimation(std::move(didFinish)) {}

void TutoSwipeView::appeared() const {
    if (const auto& analytics = AppEnvironment::current().analytics) {
        analytics->track(TrackingEvent::feedCardDisplayed(TrackingEvent::FeedCardType::swipe));
    }
    // A copy of the view's fields (sharing its state): not cancelled if the row goes away.
    const auto self = *this;
    dispatch::DispatchQueue::main().asyncAfter(kStartDelay, [self] {
        self.animation.set(startSpring());
        self.isDisplayed.set(true);
    });
}

void TutoSwipeView::tick() const {
    if (!isDisplayed.get() || animationCount.get() > kLastStep) return;
    const int step = animationCount.get() + 1;
    animationCount.set(step);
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
            case kLastStep:
                if (didFinishAnimation) didFinishAnimation();
                break;
            default:
                break;
        }
    });
}

views::Color TutoSwipeView::backgroundColor() const {
    const double offset = translationX.get();
    if (offset > kColourThreshold) return lumaform::designColor(4);
    if (offset < -kColourThreshold) return views::Color::black();
    return lumaform::designColor(19);
}

views::Node TutoSwipeView::body() const {
    const auto self = *this;
    const double offset = translationX.get();
    auto stack = views::ZStack(views::Alignment::center,
                               {sideLabel("job_ad_save", "home_save_job_offer_title", true, offset),
                                sideLabel("job_ad_delete", "home_delete_job_offer_title", false, offset),
                                content.padding(views::Edge::horizontal, kCardInset).offset(offset, 0)})
                     .background(views::ColorView(backgroundColor()).transition(views::Transition::opacity()));
    const auto& implicit = animation.get();
    auto animated = implicit ? stack.animation(*implicit) : stack.recordModifier("animation", {{"animation", "nil"}});
    return animated.onAppear([self] { self.appeared(); }).onReceive(timer, [self](double) { self.tick(); });
}

}  // namespace kestrova
