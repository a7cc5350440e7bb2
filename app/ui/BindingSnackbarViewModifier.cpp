#include "app/ui/BindingSnackbarViewModifier.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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

// Tells one snackbar from the next: a new model is a new view, which comes on screen anew.
std::string identity(const SnackbarViewModel& model) {
    return std::to_string(static_cast<int>(model.type)) + ":" + std::to_string(std::hash<std::string>{}(model.message));
}

struct BindingSnackbarViewModifier {
    views::Binding<std::optional<SnackbarViewModel>> snackbarViewModel;
    double delay = 0;  // seconds from the snackbar's appearance to its removal
    // How many snackbars came on screen so far. A removal empties the binding only while the
    // snackbar it was scheduled for is the last one that came: each gets its full time, and an
    // earlier one's removal never cuts a later one short.
    views::State<std::shared_ptr<std::uint64_t>> appearances{std::make_shared<std::uint64_t>(0)};

    views::Node body(const views::Node& content) const {
        std::vector<views::Node> layers{content.zIndex(1)};
        const std::optional<SnackbarViewModel> model = snackbarViewModel.get();
        if (model.has_value()) {
            auto binding = snackbarViewModel;
            const double seconds = delay;
            const auto counter = appearances.get();
            layers.push_back(views::Node(SnackbarView{model.value()})
                                 .transition(lumaform::moveAndFade(views::Edge::bottom, 0))
                                 .id(identity(model.value()))
                                 .onAppear([binding, seconds, counter] {
                                     const std::uint64_t appearance = ++*counter;
                                     dispatch::DispatchQueue::main().asyncAfter(seconds, [binding, counter, appearance] {
                                         if (*counter != appearance) return;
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
