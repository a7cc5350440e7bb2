/*
 * Builds the shared parts of a fast apply screen from its model. The caller appends its own input
 * to the list from formHead, gives applyButton the action for a tap, and wraps the result in
 * container, which adds the title and ties the sheet to the model's sheet value.
 */
#include "app/apply/FastApplyView.h"

#include <limits>

#include "app/apply/ApplicationResumeView.h"
#include "app/apply/TwoClicksApplyView.h"
#include "app/core/AccessibilityIdentifier.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"
#include "platform/views/State.h"

namespace kestrova {

using namespace views;

// Returns a list and not a stack, so that the caller's stack spaces these nodes together with its
// own input. It holds four nodes with a banner and three without.
std::vector<Node> FastApplyScreen::formHead(const FastApplyViewModel& model, const std::string& subtitle) {
    std::vector<Node> head;
    if (const auto& banner = model.alertBannerViewModel.get()) head.push_back(lumaform::AlertBannerView(*banner));
    head.push_back(Node(ApplicationResumeView{}).environmentObject(model.resumeViewModel.get()));
    head.push_back(Divider().padding(Edge::vertical, 6));
    // The unlimited width puts the text at the leading edge even inside a centred stack, and the
    // fixed vertical size lets a long subtitle wrap instead of being cut.
    head.push_back(TextVerbatim(subtitle)
                       .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(4)))
                       .fixedSize(false, true)
                       .multilineTextAlignment(Alignment::leading)
                       .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading}));
    return head;
}

// Loading is passed as a binding, but applyButtonEnabled is read during the build, so the button
// has to be built again when it changes. The disabled state does not look at loading: a second tap
// is dropped by FastApplyViewModel::send.
Node FastApplyScreen::applyButton(const std::shared_ptr<FastApplyViewModel>& model, std::function<void()> apply) {
    return accessibilityIdentifier(
        lumaform::MainButton(model->applyButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             bind(model, &FastApplyViewModel::isLoading), lumaform::LumaformColor(12), std::move(apply))
            .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity()))
            .disabled(!model->applyButtonEnabled.get())
            .apply(lumaform::BottomButtonContainerViewModifier()),
        AccessibilityIdentifier::jobApplication(AccessibilityIdentifier::JobApplicationIdentifier::applyButton));
}

Node FastApplyScreen::container(Node content, const std::shared_ptr<FastApplyViewModel>& model) {
    return content.navigationTitle(model->title)
        .navigationBarTitleDisplayMode("inline")
        .sheet(applicationSheetPresented(model, &FastApplyViewModel::sheet), [model] {
            // The value may be empty by the time this runs; an empty view then stands in, since an
            // empty optional must not be dereferenced.
            const auto& sheet = model->sheet.get();
            return sheet ? applicationSheetContent(*sheet) : EmptyView();
        });
}

}  // namespace kestrova
