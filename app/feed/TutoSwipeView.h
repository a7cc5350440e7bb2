#pragma once
// The swipe tutorial row: the job ad card moves by itself half the row width to the right, back,
// half the width to the left and back, showing the side labels and colours of a real swipe, then
// tells the host, which turns the row back into an ordinary swipe row. A swipe of hers meanwhile
// is hers: past half the row width it is told to the host at once (which ends the demonstration and
// makes the swipe, as the ordinary row would); a shorter drag does nothing.
#include <functional>
#include <optional>

#include "app/jobs/SwipeDirection.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct TutoSwipeView {
    TutoSwipeView(views::Node content, double width, std::function<void()> didFinishAnimation,
                  std::function<void(SwipeDirection)> didSwipe = {});

    views::State<std::optional<views::Animation>> animation{};  // absent
    views::State<double> translationX{0.0};
    views::State<bool> isDisplayed{false};
    views::State<int> animationCount{0};

    views::Node content;
    double width = 0;
    // Every second on the main queue, from the first subscription on.
    reactive::AnyPublisher<double, reactive::Never> timer;
    std::function<void()> didFinishAnimation;
    std::function<void(SwipeDirection)> didSwipe;

    views::Node body() const;

    // The appearance (tracks the card's display, starts the demonstration 0.3 s later) and one
    // timer tick (one step while started, at most five).
    void appeared() const;
    void tick() const;
    // Her drag on the row ended `dx` points from where it began.
    void dragEnded(double dx) const;
    // The row's colour for the current offset.
    views::Color backgroundColor() const;
};

}  // namespace kestrova
