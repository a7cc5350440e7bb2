/*
 * Turns the description model's current state into a single node. Drawing only reads the model;
 * the one way back is the reload button, whose action calls reload(), and the changed state then
 * selects another branch here.
 */
#include "app/jobdetails/JobDescriptionView.h"

#include "app/ui/AsyncContentView.h"
#include "app/ui/FoldableHTMLRenderView.h"
#include "app/ui/HTMLRenderViewModel.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

views::Node JobDescriptionView::body() const {
    // This local shared pointer keeps the model alive while its state is read below.
    auto model = viewModel.get();
    const auto& state = model->state.get();
    switch (state.kind) {
        case JobDescriptionViewModel::State::Kind::loading:
            return views::TextVerbatim(descriptionPlaceholder)
                .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)))
                .apply(shimmer(true));
        case JobDescriptionViewModel::State::Kind::error: {
            // The button's action holds the model weakly, so a button that is still around does
            // not prolong the model's life or that of its request. A tap after the model is gone
            // does nothing.
            std::weak_ptr<JobDescriptionViewModel> weak = model;
            // The placeholder shows at once, before the new request answers.
            return lumaform::MainButton(state.buttonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                        views::Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                        [weak] {
                                            if (auto description = weak.lock()) description->reload();
                                        })
                .apply(lumaform::RightImageButtonStyle(lumaform::LumaformImage(112).name()));
        }
        case JobDescriptionViewModel::State::Kind::description:
            // A description state without a model behind it falls through to the empty node, so
            // the foldable view is not handed a null pointer.
            if (state.description) return views::Node(FoldableHTMLRenderView(state.description));
            break;
        case JobDescriptionViewModel::State::Kind::empty:
            break;
    }
    return views::Node();
}

}  // namespace kestrova
