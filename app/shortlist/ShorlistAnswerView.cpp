/*
 * Draws the answer block from the model's state and sends taps back to it as answer(). body()
 * picks the error banner over the buttons, the snackbar, an empty view, or the buttons alone, and
 * buttonRow() serves both states that still accept an answer. The view keeps nothing itself:
 * spinners and the snackbar's visibility live in the model, and the timer started here only lowers
 * a flag there.
 */
#include "app/shortlist/ShorlistAnswerView.h"

#include <limits>

#include "app/ui/SnackbarView.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"
#include "platform/views/Style.h"

namespace kestrova {

namespace {

using views::Alignment;
using views::Node;
using Answer = ShorlistAnswerViewModel::Answer;

constexpr double kSnackbarDuration = 5.0;
constexpr double unlimited = std::numeric_limits<double>::infinity();

// The accept button's look: the library's primary button. (The library's own accept style is an
// equivalent of it.)
lumaform::Modifier AcceptShortlistButtonStyle(double maxWidth) { return lumaform::PrimaryButtonStyle(maxWidth); }

Node buttonRow(const std::shared_ptr<ShorlistAnswerViewModel>& model) {
    std::weak_ptr<ShorlistAnswerViewModel> weak = model;
    const auto font = lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2));
    // While one answer is on its way the other cannot be given: its button says so. Her answer
    // that is only unsettled spins too, and the other is hers to give.
    const bool answering = model->isAnswering();
    // A button is disabled when an answer is being given and its own spinner is off. With accept
    // on its way, refuse gets true && !false and is disabled, while accept gets true && !true and
    // keeps its spinner without being disabled.
    Node refuse = lumaform::MainButton(model->rejectShortlistButtonTitle, font,
                                       views::bind(model, &ShorlistAnswerViewModel::rejectShortlistIsLoading),
                                       lumaform::LumaformColor(7),
                                       [weak] {
                                           if (auto self = weak.lock()) self->answer(Answer::rejected);
                                       })
                      .disabled(answering && !model->rejectShortlistIsLoading.get())
                      .apply(lumaform::SecondaryButtonStyle(unlimited));
    Node accept = lumaform::MainButton(model->acceptShortlistButtonTitle, font,
                                       views::bind(model, &ShorlistAnswerViewModel::acceptShortlistIsLoading),
                                       lumaform::LumaformColor(12),
                                       [weak] {
                                           if (auto self = weak.lock()) self->answer(Answer::accepted);
                                       })
                      .disabled(answering && !model->acceptShortlistIsLoading.get())
                      .apply(AcceptShortlistButtonStyle(unlimited));
    return views::HStack(Alignment::center, 12, {refuse, accept}).apply(lumaform::BottomButtonContainerViewModifier());
}

}  // namespace

Node ShorlistAnswerView::body() const {
    const auto model = viewModel.get();
    const auto& state = model->state.get();
    if (const auto* error = state.asError()) {
        return views::VStack(Alignment::center, 0, {lumaform::AlertBannerView(error->banner), buttonRow(model)});
    }
    if (const auto* answered = state.asAnswered()) {
        // The state stays answered after the snackbar has gone; only this flag falls. Checking it
        // here leaves the block empty rather than bringing the buttons back.
        if (!model->shouldDisplaySnackBar.get()) return views::EmptyView();
        std::weak_ptr<ShorlistAnswerViewModel> weak = model;
        return Node(SnackbarView{answered->snackbar})
            .transition(lumaform::moveAndFade(views::Edge::bottom, 0))
            .onAppear([weak] {
                // The timer may outlast the screen, so both closures hold the model weakly and a
                // late firing then does nothing. The flag is lowered inside withAnimation so that
                // the snackbar leaves by its transition instead of vanishing at once.
                dispatch::DispatchQueue::main().asyncAfter(kSnackbarDuration, [weak] {
                    auto self = weak.lock();
                    if (!self) return;
                    views::withAnimation([&] { self->shouldDisplaySnackBar.set(false); });
                });
            });
    }
    // Also reached while a first answer is on its way, since the state changes only with the
    // result; the spinners show the progress meanwhile.
    return buttonRow(model);
}

}  // namespace kestrova
