/*
 * Builds the onboarding screen from the published values of one shared model. The container reads
 * that model for its source, sets up the navigation bar and the screen event, and hosts the inner
 * view, which takes its model from the environment too. The inner view decides nothing itself:
 * rows, texts and visibility come from the model, and the button's only way back is a call to
 * save().
 */
#include "app/shortlist/OnBoardingShortlistView.h"

#include <limits>

#include "Analytics/TrackingEvent.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/ui/AlertPresenter.h"
#include "app/ui/TitleView.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

Node OnBoardingShortlistView::body() const {
    auto model = viewModel.get();
    // The button's closure holds the model through this weak pointer, so a view tree that lingers
    // does not keep the model alive, and a tap after it is gone does nothing.
    std::weak_ptr<OnBoardingShortlistViewModel> weak = model;
    const auto infinity = std::numeric_limits<double>::infinity();
    std::vector<Node> content;
    // Tests whether the optional holds a value, not whether its text is empty. update() clears it
    // once nothing is missing, and the list then starts without a gap.
    if (const auto& subtitle = model->missingInformationsSubtitle.get()) {
        content.push_back(TextVerbatim(*subtitle)
                              .font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4)))
                              .fixedSize(false, true)
                              .frame(Node::FrameLimits{.maxWidth = infinity, .alignment = Alignment::leading})
                              .multilineTextAlignment(Alignment::leading)
                              .padding(Edge::bottom, -4));
    }
    // A refused opt-in, under the count, where the student looks before trying again.
    if (const auto& banner = model->errorBanner.get()) content.push_back(lumaform::AlertBannerView(*banner));
    for (const auto& row : model->completedRequiredInformations.get()) {
        content.push_back(Node(ProfileInformationCategoryView{row})
                              .overlay(RoundedRectangle(lumaform::LumaformConstant::cornerRadius)
                                           .apply(views::stroke(lumaform::designColor(10), 1)))
                              .id(row.id));
    }
    for (const auto& row : model->missingRequiredInformations.get()) {
        content.push_back(Node(ProfileInformationCategoryView{row})
                              .apply(lumaform::applyCardStyle(false, lumaform::LumaformColor(14), lumaform::LumaformColor(13)))
                              .id(row.id));
    }
    // The scroll view takes the list and the title; the button is added to the outer stack
    // instead, so it stays put while the rows scroll. content is moved away here, so rows have to
    // be pushed before this point.
    std::vector<Node> sections{VStack(Alignment::center, 0,
                                   {ScrollView(VStack(Alignment::center, std::nullopt,
                                                      {Node(TitleView{VStack(Alignment::center, lumaform::LumaformConstant::defaultPadding,
                                                                             std::move(content)),
                                                                      model->title, std::nullopt, std::nullopt}),
                                                       Spacer()}))})
                                .apply(lumaform::applyBackgroundStyle())};
    if (model->shouldDisplaySaveButton.get()) {
        sections.push_back(accessibilityIdentifier(
            lumaform::MainButton(model->saveButtonTitle.get(), lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                 bind(model, &OnBoardingShortlistViewModel::isLoading), lumaform::LumaformColor(12),
                                 [weak] {
                                     if (auto self = weak.lock()) self->save();
                                 })
                .apply(lumaform::PrimaryButtonStyle(infinity, std::nullopt))
                .apply(lumaform::BottomButtonContainerViewModifier()),
            AccessibilityIdentifier::onboardingShortlist(AccessibilityIdentifier::OnboardingShortlistIdentifier::saveButton)));
    }
    // Bound to the whole stack, so the alert that handle() sets for a disabled shortlist shows
    // whether or not the save button is there.
    return alert(VStack(Alignment::center, 0, std::move(sections)), bind(model, &OnBoardingShortlistViewModel::alertViewModel));
}

Node OnBoardingShortlistViewContainer::body() const {
    auto model = viewModel.get();
    // An own string, copied into the onAppear closure: that closure runs after body() has returned
    // and needs neither the local model nor its source.
    const auto context = std::string(onboardingShortlistTrackingContext(model->source));
    return Node(OnBoardingShortlistView{})
        .navigationBarHidden(false)
        .navigationBarBackButtonHidden(true)
        .onAppear([context] { shortlist_detail::track(TrackingEvent::screenViewed("onboarding_shortlist", context, std::nullopt)); });
}

}  // namespace kestrova
