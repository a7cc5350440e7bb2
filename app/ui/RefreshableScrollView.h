#pragma once
// A vertical scroll view with its own pull to refresh: pulling the content down past a threshold
// turns an arrow, fires a soft haptic and sets the owner's `refreshing` flag; the badge then
// stays pinned with a spinner until the owner clears the flag. It also tells the big-title header
// whether the content is scrolled under it.
//
// The offset comes from two invisible markers that report their frames through a preference key:
// one moves with the content, one stays with the scroll view. Without a layout engine the
// content's marker reads its frame in the scroll view's own coordinate space, which the scroll
// offset moves; the fixed marker stays at the top of the screen.
#include <functional>
#include <optional>
#include <vector>

#include "app/ui/BigTitleNavigationView.h"
#include "platform/ui/Geometry.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

namespace PullToRefresh {
namespace RefreshableKeyTypes {

enum class ViewType { movingView = 0, fixedView = 1 };

struct PrefData {
    ViewType vType;
    ui::CGRect bounds;
    friend bool operator==(const PrefData&, const PrefData&) = default;
};

struct PrefKey {
    using Value = std::vector<PrefData>;
    static Value defaultValue() { return {}; }
    static void reduce(Value& value, const Value& next) { value.insert(value.end(), next.begin(), next.end()); }
};

}  // namespace RefreshableKeyTypes

// The name of the scroll view's coordinate space, where the content's marker reads its frame.
inline constexpr const char* kScrollCoordinateSpace = "PullToRefresh.scroll";

struct MovingView {
    views::Node body() const;
};

struct FixedView {
    views::Node body() const;
};

struct SymbolView {
    double height = 64;
    bool loading = false;
    double rotation = 0;  // degrees
    views::Node body() const;
};

}  // namespace PullToRefresh

struct RefreshableScrollView {
    views::State<double> previousScrollOffset{0.0};
    views::State<double> scrollOffset{0.0};
    views::State<bool> frozen{false};
    views::State<double> rotation{0.0};  // degrees
    double threshold = 64;
    views::Binding<bool> refreshing;
    views::Binding<BigTitleNavigationViewStyle> navigationStyle;
    views::Node content;

    RefreshableScrollView(views::Binding<bool> refreshing, views::Binding<BigTitleNavigationViewStyle> navigationStyle,
                          const std::function<views::Node()>& content)
        : refreshing(std::move(refreshing)), navigationStyle(std::move(navigationStyle)), content(content()) {}

    views::Node body() const;

    // One scroll update from the markers' frames (run on the main queue after each change).
    void update(const std::vector<PullToRefresh::RefreshableKeyTypes::PrefData>& values) const;
    // The arrow's turn for an offset: none below 60 % of the threshold, half a turn at it.
    static double rotationFor(double scrollOffset, double threshold);
};

}  // namespace kestrova
