/*
 * Lays out the upload screen from the view model's state: a content area above, the main button
 * below and a close button in the bar. Whether the user is logged in decides between the résumé
 * preview and a plain area, and either can carry the alert banner. The button, the close action
 * and the appearance event call back into the model or its context.
 */
#include "share-extension/CvdropView.h"

#include <limits>

#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova::cvdrop {

using namespace views;

namespace {
constexpr double kPadding = lumaform::LumaformConstant::defaultPadding;
}  // namespace

Node CvdropView::body() const {
    auto model = viewModel.get();
    const auto& banner = model->alertBanner.get();
    Node content;
    if (model->userIsLogged) {
        const auto& preview = model->resumePreview.get();
        std::vector<Node> layers;
        // Without a preview a spacer takes its place, so the layer still fills the area above the
        // button.
        layers.push_back(preview ? Node(WebView{preview}) : Spacer());
        if (banner) {
            // The spacer pushes the banner to the bottom edge, and being the later layer it is
            // drawn over the preview.
            layers.push_back(VStack({Spacer(), lumaform::AlertBannerView(*banner)
                                                   .apply(lumaform::applyBackgroundStyle())
                                                   .padding(kPadding)}));
        }
        content = ZStack(Alignment::center, std::move(layers));
    } else {
        // Spacers on both sides centre the banner vertically; with no banner they simply fill the
        // area and keep the button at the bottom.
        std::vector<Node> column{Spacer()};
        if (banner) column.push_back(lumaform::AlertBannerView(*banner).padding(kPadding));
        column.push_back(Spacer());
        content = VStack(std::move(column));
    }

    // The actions hold the model weakly, so they do not keep it alive themselves, and one that
    // fires after the model is gone does nothing.
    std::weak_ptr<CvdropViewModel> weak = model;
    // Loading is passed as a binding the button can follow, whereas the title and the disabled
    // state are read once each time the body is built.
    auto button = lumaform::MainButton(model->buttonTitle,
                                       lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                       bind(model, &CvdropViewModel::isLoading), lumaform::LumaformColor(12),
                                       [weak] {
                                           if (auto self = weak.lock()) self->upload();
                                       })
                      .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity(), std::nullopt))
                      .apply(lumaform::BottomButtonContainerViewModifier())
                      .disabled(model->isButtonDisabled.get());

    // Zero spacing leaves no gap between the content and the button's container.
    return VStack(Alignment::center, 0, {std::move(content), std::move(button)})
        .apply(lumaform::applyBackgroundStyle())
        .onAppear([weak] {
            if (auto self = weak.lock()) self->onAppear();
        })
        .navigationTitle(model->title)
        .navigationBarTitleDisplayMode("inline")
        .toolbar(ToolbarPlacement::cancellationAction, lumaform::CloseButton([weak] {
                     // Closing completes the request directly through the context, without going
                     // through upload().
                     if (auto self = weak.lock()) self->context.completeRequest();
                 }));
}

}  // namespace kestrova::cvdrop
