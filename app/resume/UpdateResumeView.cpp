/*
 * Draws the update screen in two layers: the inner view stacks an optional banner, the resume card
 * and two buttons, and the container around it adds the navigation bar, the support button and the
 * preview sheet. Both take the same view model from the environment. Its published values decide
 * what is shown, and taps return to its methods.
 */
#include "app/resume/UpdateResumeView.h"

#include <limits>

#include "Analytics/Analytics.h"
#include "Analytics/TrackingEvent.h"
#include "UserProfileService/UserProfileService.h"
#include "app/apply/DocumentPreviewView.h"
#include "app/apply/ResumeCardView.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/ShellLog.h"
#include "app/ui/WebAddress.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/reactive/Fail.h"
#include "platform/ui/SystemControllers.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"

namespace kestrova {

using namespace views;

Node UpdateResumeView::body() const {
    using Id = AccessibilityIdentifier::UpdateResumeIdentifier;
    auto model = viewModel.get();
    // The button actions hold the model weakly, so a tap that comes after the model is gone does
    // nothing.
    std::weak_ptr<UpdateResumeViewModel> weak = model;
    std::vector<Node> column;
    // Without a banner no node is added, so the column begins with the card and leaves no gap.
    if (const auto& banner = model->bannerViewModel.get()) {
        column.push_back(accessibilityIdentifier(lumaform::AlertBannerView(*banner), AccessibilityIdentifier::updateResume(Id::informationBanner)));
    }
    column.push_back(Node(ResumeCardView{model->uploadedCvViewModel, Binding<bool>::constant(false)}));
    // The binding here is fixed at false, so a write in progress leaves this button as it is; the
    // delete button below is bound to isLoading instead.
    column.push_back(accessibilityIdentifier(
        lumaform::MainButton(model->uploadFileButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             Binding<bool>::constant(false), lumaform::LumaformColor(12),
                             [weak] {
                                 if (auto self = weak.lock()) self->selectAnotherFile();
                             })
            .apply(lumaform::LeftImageGhostButtonStyle(lumaform::LumaformImage(52).name())),
        AccessibilityIdentifier::updateResume(Id::selectFileButton)));
    // Takes up the free height and so holds the delete button at the bottom.
    column.push_back(Spacer());
    column.push_back(accessibilityIdentifier(
        lumaform::MainButton(model->deleteButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             bind(model, &UpdateResumeViewModel::isLoading), lumaform::LumaformColor(17),
                             [weak] {
                                 if (auto self = weak.lock()) self->removeResume();
                             })
            .apply(lumaform::GhostButtonStyle(std::nullopt, lumaform::LumaformColor(17)))
            .padding(Edge::bottom, lumaform::LumaformConstant::defaultPadding),
        AccessibilityIdentifier::updateResume(Id::deleteResumeButton)));
    return VStack(Alignment::center, lumaform::LumaformConstant::defaultPadding, std::move(column))
        .padding(Edge::horizontal | Edge::top, 16)
        .apply(lumaform::applyBackgroundStyle());
}

Node UpdateResumeViewContainer::body() const {
    auto model = viewModel.get();
    std::weak_ptr<UpdateResumeViewModel> weak = model;
    // The sheet has no flag of its own: it is open while a preview model exists. Dismissing it
    // writes false, which clears the model; writing true is ignored, because only a selected
    // resume can supply something to show.
    Binding<bool> previewShown([model] { return model->resumePreviewViewModel.get() != nullptr; },
                               [model](bool shown) {
                                   if (!shown) model->resumePreviewViewModel.set(nullptr);
                               });
    return Node(UpdateResumeView{})
        .navigationBarHidden(false)
        .navigationTitle(model->title)
        .navigationBarTitleDisplayMode("inline")
        .sheet(previewShown,
               [model] {
                   const auto preview = model->resumePreviewViewModel.get();
                   // The content may be asked for once the model has been cleared, so a null
                   // preview gives an empty view.
                   return preview ? Node(DocumentPreviewView{preview}) : EmptyView();
               })
        .toolbar(ToolbarPlacement::trailing, Node(SupportButtonView{model->supportViewModel}))
        .onAppear([weak] {
            if (auto self = weak.lock()) {
                self->followUploadOnItsWay();
                self->trackScreenViewed();
            }
        });
}

}  // namespace kestrova
