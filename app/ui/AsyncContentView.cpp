#include "app/ui/AsyncContentView.h"

namespace kestrova {

using namespace views;

Node placeholderContent(const Node& content) {
    return content.disabled(true).redacted(true).transition(Transition::opacity());
}

Node ShimmerEffectModifier::body(const Node& content) const {
    if (!isLoading) return content;
    auto pulse = opacity;
    // Pulses between 0.4 and 1 for as long as the placeholder is on screen.
    return placeholderContent(content).opacity(opacity.get()).onAppear([pulse] {
        withAnimation(Animation::easeInOut(0.9).repeatForever(true), [&] { pulse.set(1.0); });
    });
}

NodeModifier shimmer(bool isLoading) { return modifier(ShimmerEffectModifier{isLoading}); }

}  // namespace kestrova
