/*
 * Turns style values into short text and runs changes inside a transaction. The describe and
 * description functions build their strings from formatNumber, so numbers read alike everywhere.
 * Both withAnimation overloads end in withTransaction, which sets the current transaction for the
 * length of the callback and notes its animation for lastAnimation.
 */
#include "platform/views/Style.h"

#include <cstdio>
#include <optional>

namespace views {

// %g keeps six significant digits and drops trailing zeros, so 17.0 gives "17" and 0.35 gives
// "0.35".
std::string formatNumber(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

std::string describe(Edge edge) {
    switch (edge) {
        case Edge::top: return "top";
        case Edge::leading: return "leading";
        case Edge::bottom: return "bottom";
        case Edge::trailing: return "trailing";
        case Edge::horizontal: return "horizontal";
        case Edge::vertical: return "vertical";
        case Edge::all: return "all";
    }
    // Only sets without a name of their own get here: top|leading is 3 and gives "top+leading".
    // Each recursive call passes a single edge, which the switch answers. An empty set gives an
    // empty string.
    std::string out;
    for (auto e : {Edge::top, Edge::leading, Edge::bottom, Edge::trailing}) {
        if (contains(edge, e)) out += (out.empty() ? "" : "+") + describe(e);
    }
    return out;
}

std::string describe(Alignment alignment) {
    // Indexed by the enumerator's value, so the order must match Alignment in Style.h.
    static const char* names[] = {"center",      "leading",        "trailing",          "top",
                                  "bottom",      "topLeading",     "topTrailing",       "bottomLeading",
                                  "bottomTrailing", "firstTextBaseline", "lastTextBaseline"};
    return names[static_cast<int>(alignment)];
}

std::string Font::description() const {
    if (style == "system") return "system " + formatNumber(size) + (weight ? " weight " + std::to_string(weight) : "");
    return style + " weight " + std::to_string(weight);
}

Color Color::opacity(double alpha) const {
    Color c = *this;
    c.name = name + " opacity " + formatNumber(alpha);
    // Alpha multiplies, so opacity(0.5) applied twice leaves a quarter of the original.
    c.light.alpha *= alpha;
    c.dark.alpha *= alpha;
    return c;
}

std::string Animation::description() const {
    std::string out = curve + " " + formatNumber(duration) + "s";
    if (dampingFraction > 0) out += " damping " + formatNumber(dampingFraction);
    if (blendDuration > 0) out += " blend " + formatNumber(blendDuration) + "s";
    if (delay > 0) out += " delay " + formatNumber(delay) + "s";
    if (repeats < 0) out += " repeat forever";
    else if (repeats > 0) out += " repeat " + std::to_string(repeats);
    if (repeats != 0 && autoreverses) out += " autoreverses";
    return out;
}

namespace {
std::optional<Animation>& lastAnimationSlot() {
    static std::optional<Animation> slot;
    return slot;
}
Transaction& transactionSlot() {
    static thread_local Transaction slot;
    return slot;
}
}  // namespace

void withTransaction(const Transaction& transaction, const std::function<void()>& changes) {
    // Stays set after the changes end; a transaction without an animation, or with animations
    // disabled, leaves the earlier one in place.
    if (transaction.animation && !transaction.disablesAnimations) lastAnimationSlot() = transaction.animation;
    Transaction previous = transactionSlot();
    transactionSlot() = transaction;
    // The destructor puts the outer transaction back even when the changes throw, so nested calls
    // unwind correctly.
    struct Restore {
        Transaction previous;
        ~Restore() { transactionSlot() = previous; }
    } restore{previous};
    if (changes) changes();
}

const Transaction& currentTransaction() { return transactionSlot(); }

void withAnimation(const Animation& animation, const std::function<void()>& changes) {
    withTransaction(Transaction(animation), changes);
}

void withAnimation(const std::function<void()>& changes) { withAnimation(Animation::defaultAnimation(), changes); }

// Points into the static slot, so a later recorded animation changes what the caller sees; null
// until the first one.
const Animation* lastAnimation() { return lastAnimationSlot() ? &*lastAnimationSlot() : nullptr; }

}  // namespace views
