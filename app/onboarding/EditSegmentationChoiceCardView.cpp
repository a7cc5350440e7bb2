/*
 * Draws the goal card from one reading of the model's state and turns taps into requests on the
 * model's subjects. The card's look is shared by the three states; what differs is where a tap is
 * accepted and whether the card shimmers. Each appearance asks the model for a load, and its
 * answer comes back through the observed state.
 */
#include "app/onboarding/EditSegmentationChoiceCardView.h"

#include <limits>
#include <memory>
#include <vector>

#include "app/ui/AsyncContentView.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using views::Alignment;
using views::Node;
using lumaform::LumaformConstant;
using State = EditSegmentationChoiceCardViewModel::State;

// Builds the texts and the trailing element for any state. It takes the state as a parameter, so
// the texts and the trailing element describe the same moment as the caller's switch.
Node card(const std::shared_ptr<EditSegmentationChoiceCardViewModel>& model, const State& state) {
    Node::FrameLimits wide;
    // The unbounded width lets the texts take the room left in the row, which keeps the trailing
    // element at the far edge.
    wide.maxWidth = std::numeric_limits<double>::infinity();
    wide.alignment = Alignment::leading;
    const Node texts = views::VStack(Alignment::leading, 2,
                                     {views::TextVerbatim(state.title())
                                          .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(4)))
                                          .foregroundColor(lumaform::designColor(7)),
                                      views::TextVerbatim(state.subtitle())
                                          .apply(lumaform::typography(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                                          .foregroundColor(lumaform::designColor(8))})
                           .multilineTextAlignment(Alignment::leading)
                           .fixedSize(false, true)
                           .frame(wide);
    Node trailing;
    // The status is tested as well as the kind, because it is an optional that is dereferenced
    // just below.
    if (state.kind() == State::Kind::filled && state.status()) {
        std::weak_ptr<EditSegmentationChoiceCardViewModel> weak = model;
        // Copied into the button's action, so a tap sends the goal this card was drawn with even
        // if the state has changed meanwhile.
        const auto status = *state.status();
        trailing = lumaform::MainButton(model->editButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4)),
                                        views::Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                        [weak, status] {
                                            if (auto self = weak.lock()) self->redirectToSegmentationChoiceSubject.send(status);
                                        })
                       .apply(lumaform::LinkButtonStyle());
    } else {
        trailing = lumaform::image(lumaform::LumaformImage(3), lumaform::size24).foregroundColor(lumaform::designColor(0));
    }
    return views::HStack(Alignment::center, LumaformConstant::defaultPadding, {texts, trailing})
        .padding(lumaform::setPadding(LumaformConstant::defaultPadding, 12))
        .apply(lumaform::applyCardStyle(false, lumaform::LumaformColor(14), lumaform::LumaformColor(13)));
}

}  // namespace

Node EditSegmentationChoiceCardView::body() const {
    const auto model = viewModel.get();
    const State state = model->state.get();
    // The closures hold the model weakly, so a node that outlives the screen does not keep it
    // alive, and a late tap does nothing.
    std::weak_ptr<EditSegmentationChoiceCardViewModel> weak = model;
    Node shown;
    switch (state.kind()) {
        case State::Kind::empty:
            shown = views::Button(card(model, state), [weak] {
                // Sends an empty optional, which tells the receiver that there is no goal to
                // preselect.
                if (auto self = weak.lock()) self->redirectToSegmentationChoiceSubject.send(std::nullopt);
            });
            break;
        case State::Kind::loading:
            // Not wrapped in a button, so a tap while the goal is unknown sends no request.
            shown = card(model, state).apply(shimmer(true));
            break;
        case State::Kind::filled:
            // The edit button inside the card is the only thing that reacts here.
            shown = card(model, state);
            break;
    }
    // Attached after the switch, so the load is requested whichever state is shown.
    return shown.onAppear([weak] {
        if (auto self = weak.lock()) self->loadStateSubject.send(reactive::Unit{});
    });
}

}  // namespace kestrova
