/*
 * Builds the two-click apply screen and the sheet content for the application sheet's cases. The
 * container reads the model's sheet to decide what is presented, and the inner view lays out the
 * banner, the resume block and the button. State flows one way, from the model into the nodes,
 * while taps call back into the model and a dismissal clears its sheet.
 */
#include "app/apply/TwoClicksApplyView.h"

#include <limits>

#include "app/apply/ApplicationMessageInputView.h"
#include "app/apply/ApplicationResumeView.h"
#include "app/apply/DocumentPicker.h"
#include "app/apply/DocumentPreviewView.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/ScreenHosting.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

Node applicationSheetContent(const ApplicationSheet& sheet) {
    switch (sheet.kind()) {
        // Identified by the payload: a new payload is a new sheet.
        case ApplicationSheet::Kind::documentPicker:
            return Node(DocumentPicker{sheet.picker()}).ignoresSafeArea(Edge::all).id(std::to_string(sheet.id()));
        case ApplicationSheet::Kind::documentPreview:
            return Node(DocumentPreviewView{sheet.preview()}).id(std::to_string(sheet.id()));
        case ApplicationSheet::Kind::messageInput:
            return screenContainer<ApplicationMessageInputViewContainer>(sheet.messageInput()).id(std::to_string(sheet.id()));
    }
    // Reached only by a kind that none of the cases names; a new kind needs its own case, or its
    // sheet comes up empty.
    return EmptyView();
}

Node TwoClicksApplyView::body() const {
    auto model = viewModel.get();
    std::vector<Node> content;
    // The banner takes no room when there is none, since its node is added only for a set value.
    if (const auto& banner = model->alertBannerViewModel.get()) content.push_back(lumaform::AlertBannerView(*banner));
    // The resume block gets its own model through the environment, so that model must be supplied
    // here.
    content.push_back(Node(ApplicationResumeView{})
                          .environmentObject(model->resumeViewModel.get())
                          .padding(lumaform::LumaformConstant::defaultPadding));
    content.push_back(Spacer());
    // Two separate states steer the button: isLoading drives its loading look, and
    // applyButtonEnabled decides whether it accepts taps at all.
    content.push_back(accessibilityIdentifier(
        lumaform::MainButton(model->applyButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             bind(model, &TwoClicksApplyViewModel::isLoading), lumaform::LumaformColor(12), [model] { model->apply(); })
            .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity()))
            .disabled(!model->applyButtonEnabled.get())
            .apply(lumaform::BottomButtonContainerViewModifier()),
        AccessibilityIdentifier::jobApplication(AccessibilityIdentifier::JobApplicationIdentifier::applyButton)));
    return VStack(Alignment::center, 0, {VStack(Alignment::center, 12, content)})
        .apply(lumaform::applyBackgroundStyle())
        .onAppear([model] { model->trackScreenViewed(); });
}

Node TwoClicksApplyViewContainer::body() const {
    auto model = viewModel.get();
    return Node(TwoClicksApplyView{})
        .navigationTitle(model->title)
        .navigationBarTitleDisplayMode("inline")
        .sheet(applicationSheetPresented(model, &TwoClicksApplyViewModel::sheet), [model] {
            const auto& sheet = model->sheet.get();
            return sheet ? applicationSheetContent(*sheet) : EmptyView();
        });
}

}  // namespace kestrova
