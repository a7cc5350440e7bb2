#pragma once
// Values the view modifiers record: edges, alignment, fonts, colours, animations.
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/UIColor.h"

namespace views {

using ui::CGPoint;
using ui::CGRect;
using ui::CGSize;

// Edges as a set; single edges and the usual groups.
enum class Edge : unsigned {
    top = 1,
    leading = 2,
    bottom = 4,
    trailing = 8,
    horizontal = 2 | 8,
    vertical = 1 | 4,
    all = 15,
};
constexpr Edge operator|(Edge a, Edge b) { return static_cast<Edge>(static_cast<unsigned>(a) | static_cast<unsigned>(b)); }
constexpr bool contains(Edge set, Edge edge) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(edge)) == static_cast<unsigned>(edge);
}
std::string describe(Edge edge);

struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

enum class Alignment {
    center,
    leading,
    trailing,
    top,
    bottom,
    topLeading,
    topTrailing,
    bottomLeading,
    bottomTrailing,
    firstTextBaseline,
    lastTextBaseline,
};
std::string describe(Alignment alignment);

// A font as a screen chose it: a typography style with a weight number, or a system size.
struct Font {
    std::string style;  // "body", "headingBig", "system"
    int weight = 0;
    double size = 17;
    std::string description() const;
    static Font system(double size, int weight = 0) { return {"system", weight, size}; }
    friend bool operator==(const Font&, const Font&) = default;
};

// A colour with a light and a dark value; the name tells where it came from ("design 12").
struct Color {
    std::string name;
    ui::UIColor light;
    ui::UIColor dark;

    Color() = default;
    Color(std::string n, ui::UIColor l, ui::UIColor d) : name(std::move(n)), light(std::move(l)), dark(std::move(d)) {}
    explicit Color(ui::UIColor both) : name(both.name), light(both), dark(both) {}

    static Color clear() { return Color(ui::UIColor::clear()); }
    static Color white() { return Color(ui::UIColor::white()); }
    static Color black() { return Color(ui::UIColor::black()); }
    static Color primary() { return {"primary", ui::UIColor::black(), ui::UIColor::white()}; }
    static Color secondary() { return {"secondary", {"gray", .5, .5, .5, 1}, {"gray", .6, .6, .6, 1}}; }
    static Color red() { return Color(ui::UIColor{"red", 1, 0, 0, 1}); }
    static Color gray() { return Color(ui::UIColor{"gray", .5, .5, .5, 1}); }
    Color opacity(double alpha) const;
    friend bool operator==(const Color&, const Color&) = default;
};

struct Animation {
    std::string curve = "easeInOut";  // "easeInOut", "linear", "spring", "default"
    double duration = 0.35;
    double delay = 0;
    int repeats = 0;  // extra runs; -1 forever
    bool autoreverses = false;
    double dampingFraction = 0;  // springs
    double blendDuration = 0;
    std::string description() const;
    static Animation easeInOut(double duration = 0.35) { return {"easeInOut", duration, 0}; }
    static Animation easeIn(double duration = 0.35) { return {"easeIn", duration, 0}; }
    static Animation easeOut(double duration = 0.35) { return {"easeOut", duration, 0}; }
    static Animation linear(double duration = 0.35) { return {"linear", duration, 0}; }
    static Animation spring(double response = 0.55) { return {"spring", response, 0}; }
    static Animation interactiveSpring(double response = 0.15, double dampingFraction = 0.86, double blendDuration = 0.25) {
        return {"interactiveSpring", response, 0, 0, false, dampingFraction, blendDuration};
    }
    static Animation defaultAnimation() { return {"default", 0.35, 0}; }
    Animation delayed(double seconds) const {
        Animation a = *this;
        a.delay = seconds;
        return a;
    }
    // Runs again and again (a pulsing placeholder, a spinning arrow).
    Animation repeatForever(bool reverses = true) const { return repeatCount(-1, reverses); }
    Animation repeatCount(int count, bool reverses = true) const {
        Animation a = *this;
        a.repeats = count;
        a.autoreverses = reverses;
        return a;
    }
    friend bool operator==(const Animation&, const Animation&) = default;
};

// The context of one change: the animation it runs with, if any.
struct Transaction {
    std::optional<Animation> animation;
    bool disablesAnimations = false;
    Transaction() = default;
    explicit Transaction(std::optional<Animation> a) : animation(std::move(a)) {}
};

struct Transition {
    std::string description;  // "opacity", "move(bottom)", "asymmetric(...)", ...
    static Transition opacity() { return {"opacity"}; }
    static Transition slide() { return {"slide"}; }
    static Transition scale() { return {"scale"}; }
    static Transition move(Edge edge) { return {"move(" + describe(edge) + ")"}; }
    static Transition identity() { return {"identity"}; }
    Transition combined(const Transition& other) const { return {description + "+" + other.description}; }
    Transition animation(const Animation& a) const { return {description + " " + a.description()}; }
    static Transition asymmetric(const Transition& insertion, const Transition& removal) {
        return {"asymmetric(" + insertion.description + ", " + removal.description + ")"};
    }
};

// Runs the changes at once; the animation is only recorded (see lastAnimation()).
void withAnimation(const Animation& animation, const std::function<void()>& changes);
void withAnimation(const std::function<void()>& changes);
// The last animation block's animation, for tests that check a duration.
const Animation* lastAnimation();
// Runs the changes in the transaction; they read it through currentTransaction().
void withTransaction(const Transaction& transaction, const std::function<void()>& changes);
// The transaction of the change running now (none outside withAnimation and withTransaction).
const Transaction& currentTransaction();

std::string formatNumber(double value);

}  // namespace views
