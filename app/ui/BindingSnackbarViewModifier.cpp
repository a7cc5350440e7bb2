#include "app/ui/BindingSnackbarViewModifier.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

namespace {
// Cleared from a named value: GCC 12 warns, wrongly, on a moved-from empty optional here.
const std::optional<SnackbarViewModel>& kNoSnackbar() {
    static const std::optional<SnackbarViewModel> none;
    return none;
}

struct BindingSnackbarViewModifier {
    Binding<std::optional<SnackbarViewModel>> snackbarViewModel;
    double delay = 0;
    Node body(const Node& content) const;
};

Node BindingSnackbarViewModifier::body(const Node& content) const {
    std::vector<Node> layers{content.zIndex(1)};
    const std::optional<SnackbarViewModel> current = snackbarViewModel.get();
    if (current.has_value()) {
        auto binding = snackbarViewModel;
        const double seconds = delay;
        SnackbarView view;
        view.viewModel = current.value();
        layers.push_back(Node(view)
                             .zIndex(2)
                             .transition(lumaform::moveAndFade(Edge::bottom))
                             .onAppear([binding, seconds] {
                                 dispatch::DispatchQueue::main().asyncAfter(seconds, [binding] {
                                     withAnimation(Animation::defaultAnimation(), [&] { binding.set(kNoSnackbar()); });
                                 });
                             }));
    }
    return ZStack(Alignment::bottom, layers);
}

}  // namespace

Node bindingSnackbar(const Node& content, Binding<std::optional<SnackbarViewModel>> snackbarViewModel, double delay) {
    return content.apply(modifier(BindingSnackbarViewModifier{std::move(snackbarViewModel), delay}));
}

}  // namespace kestrova
