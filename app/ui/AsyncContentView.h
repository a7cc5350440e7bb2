#pragma once
// Renders a screen's `LoadingState`: the placeholder through the content builder (redacted, not
// interactive), the failure with a reload button centred in the space given, or the content.
// `ShimmerEffectModifier` greys out and pulses any view while a loading flag is set.
#include <functional>

#include "app/ui/LoadErrorView.h"
#include "app/ui/LoadingState.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"
#include "platform/views/State.h"

namespace kestrova {

// The placeholder look: not interactive, redacted, fading out when the state changes.
views::Node placeholderContent(const views::Node& content);

template <class Value>
struct AsyncContentView {
    views::Binding<LoadingState<Value>> state;
    std::function<void()> errorButtonHandler;
    std::function<views::Node(const Value&)> contentView;

    views::Node body() const {
        const auto current = state.get();
        if (auto placeholder = current.loadingValue()) return placeholderContent(contentView(*placeholder));
        if (auto banner = current.errorValue()) {
            return views::VStack(views::Alignment::center, std::nullopt,
                                 {views::Spacer(), views::Node(LoadErrorView{*banner, errorButtonHandler}), views::Spacer()});
        }
        return contentView(*current.contentValue());
    }
};

struct ShimmerEffectModifier {
    bool isLoading = false;
    views::State<double> opacity{0.4};

    views::Node body(const views::Node& content) const;
};

// `.modifier(ShimmerEffectModifier(isLoading:))`.
views::NodeModifier shimmer(bool isLoading);

}  // namespace kestrova
