#pragma once
// Turns a horizontal drag on a feed card into a decision: past half the row width to the right is
// `right`, to the left `left`, anything shorter springs back. A decided swipe tells the host its
// direction at once (the moment the student acted), flies the card out with a rigid haptic tap and
// runs the host's report once the card has gone, or, the first time the user swipes that way,
// after a one-line explanation shown in the row for 3 seconds.
#include <functional>
#include <optional>
#include <string>

#include "app/jobs/SwipeDirection.h"
#include "app/ui/BottomSheetViewModifier.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

// The one-time explanation after the first decided swipe in a direction. Building it records, in
// user defaults, that it was shown ("swipeLikeExplaned" / "swipeDeleteExplaned"), before it is on screen.
struct SwipeExplanationViewModel {
    lumaform::LumaformColor iconColor{19};
    std::string imageName;
    std::string message;  // localized
    bool shouldBeDisplayed = false;  // the direction's explanation had never been recorded as shown

    static SwipeExplanationViewModel make(SwipeDirection direction);
    bool operator==(const SwipeExplanationViewModel&) const = default;
};

struct SwipeExplanationView {
    SwipeExplanationViewModel viewModel;
    views::Node body() const;
};

struct SwipeContainerView {
    // Given the direction at the swipe; returns what to run once the card has left the row.
    using Decision = std::function<std::function<void()>(SwipeDirection)>;

    SwipeContainerView(views::Node content, double width, Decision decide, bool displayExplanation);

    // View state; always starts resting.
    views::State<DragState> dragState{DragState::inactive()};
    views::State<double> finalOffset{0.0};  // ±width once a swipe is decided
    views::State<std::optional<SwipeExplanationViewModel>> explanationViewModel{};  // absent
    views::State<double> contentOpacity{1.0};

    views::Node content;
    double width = 0;  // the row width, points
    // Called on the main queue once per decided swipe, never for a drag that springs back.
    Decision decide;
    bool displayExplanation = false;

    views::Node body() const;

    // The gesture's two events (the drag of the card calls them).
    void dragChanged(views::CGSize translation) const;
    void dragEnded(double dx) const;
    // The row's colour as the render works it out now.
    views::Color backgroundColor() const;

private:
    double dragOffset() const;
    double rowOffset() const { return dragOffset() + finalOffset.get(); }
    void flyOut(SwipeDirection direction) const;
    void finish(SwipeDirection direction, std::function<void()> report) const;
};

}  // namespace kestrova
