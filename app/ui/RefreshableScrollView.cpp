/*
 * Starts a refresh when the content is pulled past a threshold. Two invisible markers report their
 * frames as preferences; `update` subtracts their tops to get the offset and writes the view's
 * state, from which `body` draws the arrow or spinner and pins the content. `update` sets
 * `refreshing` but does not clear it; the first update that finds it false drops `frozen`.
 */
#include "app/ui/RefreshableScrollView.h"

#include <algorithm>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/system/FeedbackGenerator.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using namespace PullToRefresh::RefreshableKeyTypes;

namespace PullToRefresh {

// Clear and of zero height, so the marker reports a position without taking room above the
// content.
Node MovingView::body() const {
    return GeometryReader([](const GeometryProxy& proxy) {
               return ColorView(Color::clear())
                   .preference<PrefKey>({PrefData{ViewType::movingView, proxy.frame(kScrollCoordinateSpace)}});
           })
        .frame(std::nullopt, 0);
}

Node FixedView::body() const {
    return GeometryReader([](const GeometryProxy& proxy) {
        return ColorView(Color::clear()).preference<PrefKey>({PrefData{ViewType::fixedView, proxy.globalFrame()}});
    });
}

// The parts add up to `height`: at 80, a 40-point circle with 30 points above and 10 below. `body`
// relies on this when it hides the symbol by shifting it up by the threshold.
Node SymbolView::body() const {
    const double h = height;
    Node symbol = loading ? lumaform::ActivityIndicator(lumaform::ActivityIndicatorStyle::medium, Color::white())
                          : SystemImage("arrow.down")
                                .resizable()
                                .frame(0.2 * h, 0.3 * h)
                                .aspectRatio(std::nullopt, "fit")
                                .foregroundColor(lumaform::designColor(13))
                                .rotationEffect(rotation)
                                .accessibilityHidden(true);
    return VStack(Alignment::center, 0, {symbol})
        .frame(0.5 * h, 0.5 * h)
        .background(Circle().foregroundColor(lumaform::designColor(0)))
        .padding(EdgeInsets{0.375 * h, 0, 0.125 * h, 0});
}

}  // namespace PullToRefresh

// The arrow turns over the last 40% of the pull. With a threshold of 100, an offset of 50 gives 0
// degrees, 80 gives 90, and 100 or more gives 180. The threshold must be above zero, as it is part
// of the divisor.
double RefreshableScrollView::rotationFor(double offset, double threshold) {
    if (offset < 0.6 * threshold) return 0;
    const double p = std::clamp(offset - 0.6 * threshold, 0.0, 0.4 * threshold);
    return 180 * p / (0.4 * threshold);
}

void RefreshableScrollView::update(const std::vector<PrefData>& values) const {
    ui::CGRect moving, fixed;
    // A marker missing from the values counts as a zero rectangle.
    auto first = [&](ViewType type) -> ui::CGRect {
        auto it = std::find_if(values.begin(), values.end(), [&](const PrefData& d) { return d.vType == type; });
        return it == values.end() ? ui::CGRect{} : it->bounds;
    };
    moving = first(ViewType::movingView);
    fixed = first(ViewType::fixedView);

    const double offset = moving.minY() - fixed.minY();
    scrollOffset.set(offset);
    rotation.set(rotationFor(offset, threshold));
    navigationStyle.set(offset > -lumaform::LumaformConstant::defaultPadding ? BigTitleNavigationViewStyle::transluent
                                                                               : BigTitleNavigationViewStyle::opaque);
    const double previous = previousScrollOffset.get();
    // Only the upward crossing starts a refresh: with a threshold of 100, going from 90 to 105
    // does, going from 105 to 120 does not. Content held past the threshold therefore cannot start
    // a second one.
    if (!refreshing.get() && offset > threshold && previous <= threshold) {
        sysui::UIImpactFeedbackGenerator(sysui::UIImpactFeedbackStyle::soft).impactOccurred();
        refreshing.set(true);
    }
    if (refreshing.get()) {
        // Pinning waits until the content comes back over the threshold, say from 105 to 95, so it
        // does not jump during the pull.
        if (previous > threshold && offset <= threshold) frozen.set(true);
    } else {
        frozen.set(false);
    }
    // Stored last, because both crossing checks need the offset of the update before.
    previousScrollOffset.set(offset);
}

Node RefreshableScrollView::body() const {
    // When pinned, the guide of `-threshold` places the content that much lower, and the symbol
    // moves from above the top edge into the gap.
    const bool pinned = refreshing.get() && frozen.get();
    auto self = *this;  // shares the view's state
    Node stack = ZStack(Alignment::top,
                        {Node(PullToRefresh::MovingView{}),
                         LazyVStack({content}, Alignment::center, 0)
                             .recordModifier("alignmentGuide", {{"edge", "top"}, {"value", formatNumber(pinned ? -threshold : 0)}}),
                         Node(PullToRefresh::SymbolView{threshold, refreshing.get(), rotation.get()})
                             .offset(0, pinned ? 0 : -threshold)});
    const double pull = threshold;
    return VStack(Alignment::center, std::nullopt,
                  {ScrollView(stack, true, true)
                       .coordinateSpace(PullToRefresh::kScrollCoordinateSpace)
                       .background(Node(PullToRefresh::FixedView{}))
                       .onPreferenceChange<PrefKey>([self](const PrefKey::Value& values) {
                           // Queued so that the state changes after the layout pass that reported
                           // the frames, not during it.
                           dispatch::DispatchQueue::main().async([self, values] { self.update(values); });
                       })
                       // The driver's pull: the content marker goes past the threshold, then back
                       // to the top, through the same updates a finger's drag reports.
                       .refreshable([self, pull] {
                           auto fixed = PrefData{ViewType::fixedView, {}};
                           // With a threshold of 100 the offsets are 50, 101 and 0: below it,
                           // across it to start the refresh, then back to freeze. The main queue
                           // runs them in this order.
                           for (double y : {pull / 2, pull + 1, 0.0}) {
                               std::vector<PrefData> values{PrefData{ViewType::movingView, {{0, y}, {0, 0}}}, fixed};
                               dispatch::DispatchQueue::main().async([self, values] { self.update(values); });
                           }
                       })});
}

}  // namespace kestrova
