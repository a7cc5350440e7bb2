#include "app/apply/FastApplyWithCoverLetterView.h"

#include <limits>

#include "app/apply/ApplicationResumeView.h"
#include "app/apply/CoverLetterCardView.h"
#include "app/apply/TwoClicksApplyView.h"
#include "app/core/AccessibilityIdentifier.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

Node FastApplyWithCoverLetterView::body() const {
    auto model = viewModel.get();
    using Application = AccessibilityIdentifier::JobApplicationIdentifier;
    std::vector<Node> content;
    if (const auto& banner = model->alertBannerViewModel.get()) content.push_back(lumaform::AlertBannerView(*banner));
    content.push_back(Node(ApplicationResumeView{}).environmentObject(model->resumeViewModel.get()));
    content.push_back(Divider().padding(Edge::vertical, 6));
    content.push_back(TextVerbatim(model->coverLetterSubtitle)
                          .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(4)))
                          .fixedSize(false, true)
                          .multilineTextAlignment(Alignment::leading)
                          .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading}));
    content.push_back(accessibilityIdentifier(Node(CoverLetterCardView{model->coverLetterCardViewModel.get()}),
                                              AccessibilityIdentifier::jobApplication(Application::coverLetterButton)));
    content.push_back(TextVerbatim(model->fileHint)
                          .apply(lumaform::typography(lumaform::Typography::caption1, lumaform::FontWeight(2)))
                          .fixedSize(false, true)
                          .multilineTextAlignment(Alignment::leading));
    Node button = accessibilityIdentifier(
        lumaform::MainButton(model->applyButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             bind(model, &FastApplyWithCoverLetterViewModel::isLoading), lumaform::LumaformColor(12),
                             [model] { model->apply(); })
            .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity()))
            .disabled(!model->applyButtonEnabled.get())
            .apply(lumaform::BottomButtonContainerViewModifier()),
        AccessibilityIdentifier::jobApplication(Application::applyButton));
    return VStack(Alignment::center, 0,
                  {VStack(Alignment::center, 12, content).padding(lumaform::LumaformConstant::defaultPadding), Spacer(), button})
        .apply(lumaform::applyBackgroundStyle())
        .onAppear([model] { model->trackScreenViewed(); });
}

Node FastApplyWithCoverLetterViewContainer::body() const {
    auto model = viewModel.get();
    return Node(FastApplyWithCoverLetterView{})
        .navigationTitle(model->title)
        .navigationBarTitleDisplayMode("inline")
        .sheet(applicationSheetPresented(model, &FastApplyWithCoverLetterViewModel::sheet), [model] {
            const auto& sheet = model->sheet.get();
            return sheet ? applicationSheetContent(*sheet) : EmptyView();
        });
}

}  // namespace kestrova
