#include "app/ui/BindingSnackbarViewModifier.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

// Cleared from a named value: GCC 12 warns, wrongly, when an empty optional temporary is moved in.
const std::optional<SnackbarViewModel>& noSnackbar() {
    static const std::optional<SnackbarViewModel> none;
    return none;
}

struct BindingSnackbarViewModifier {
    views::Binding<std::optional<SnackbarViewModel>> snackbarViewModel;
    double delay = 0;  // seconds from the snackbar's appearance to its removal

    views::Node body(const views::Node& content) const {
        std::vector<views::Node> layers{content.zIndex(1)};
        const std::optional<SnackbarViewModel> model = snackbarViewModel.get();
        if (model.has_value()) {
            auto binding = snackbarViewModel;
            const double seconds = delay;
            layers.push_back(views::Node(SnackbarView{model.value()})
                                 .transition(lumaform::moveAndFade(views::Edge::bottom, 0))
                                 .onAppear([binding, seconds] {
                                     dispatch::DispatchQueue::main().asyncAfter(seconds, [binding] {
                                         views::withAnimation(views::Animation::defaultAnimation(),
                                                              [&] { binding.set(noSnackbar()); });
                                     });
                                 })
                                 .zIndex(2));
        }
        return views::ZStack(views::Alignment::bottom, std::move(layers));
    }
};

}  // namespace

views::Node bindingSnackbar(const views::Node& content,
                            views::Binding<std::optional<SnackbarViewModel>> snackbarViewModel, double delay) {
    return content.apply(views::modifier(BindingSnackbarViewModifier{std::move(snackbarViewModel), delay}));
}

}  // namespace kestrova
