/*
 * Draws a description as placeholder text while redacted, otherwise as a web view whose frame,
 * touch handling and fade follow the fold state. The web view writes its measured content height
 * into `descriptionHeight` through the binding, and that height decides whether the button is
 * needed. A tap on the button goes to the model, whose new title brings the body round again.
 */
#include "app/ui/FoldableHTMLRenderView.h"

#include "app/ui/HTMLRenderView.h"
#include "platform/lumaform/Components.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {
// Without an animation the transaction's changes apply at once, even inside `withAnimation`.
void removeAnimation(views::Transaction& transaction) { transaction.animation = std::nullopt; }
}  // namespace

views::Node FoldableHTMLRenderView::body() const {
    using views::Color;
    if (redacted.get().placeholder) {
        return views::VStack(views::Alignment::leading, 0, {descriptionPlaceholderText()});
    }
    auto model = viewModel.get();
    const bool unfolded = model->isFold;
    // Stays 0 until the page has loaded and been measured.
    const double height = descriptionHeight.get();
    // Folded, every page gets the collapsed frame with its fade, a short or unmeasured one too;
    // without a button it stays so (it has nothing more to show).
    auto description = views::Node(WebViewHTMLRenderView{model->htmlRenderViewModel, descriptionHeight.binding()})
                           .frame(std::nullopt, unfolded ? height : collapsedHeight)
                           .disabled(!unfolded)
                           .apply(views::mask(views::LinearGradient({Color::black(), Color::black(), Color::black(),
                                                                     unfolded ? Color::black() : Color::clear()},
                                                                    views::Alignment::top, views::Alignment::bottom)))
                           // Folding happens at once; unfolding takes the surrounding ease-out.
                           .apply(views::transaction([unfolded](views::Transaction& transaction) {
                               if (!unfolded) removeAnimation(transaction);
                           }));

    std::vector<views::Node> children{description};
    // Strictly greater: content of exactly 460 points fits the collapsed frame and gets no button,
    // 461 does. Before the first measurement the height is 0, so no button shows either.
    if (height > collapsedHeight) {
        children.push_back(
            lumaform::MainButton(
                model->buttonTitle.get(), lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4)),
                views::Binding<bool>::constant(false), lumaform::LumaformColor(12),
                [model] { views::withAnimation(views::Animation::easeOut(), [&] { model->toggleFold(); }); })
                .apply(lumaform::LinkButtonStyle())
                .padding(views::Edge::top, 4)
                .apply(views::transaction(removeAnimation)));
    }
    return views::VStack(views::Alignment::leading, 0, std::move(children));
}

}  // namespace kestrova
