/*
 * Builds the school choice screen from the model's published values and turns taps into calls on
 * that model. The container adds the navigation bar, the help button and the picker sheet around
 * the main view. A tap on the school field makes the model publish a picker, which opens the
 * sheet; the choice made there comes back as new state, from which the field, the banner and the
 * next button are drawn.
 */
#include "app/onboarding/SchoolChoiceView.h"

#include <limits>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Backport.h"
#include "app/core/ScreenHosting.h"
#include "app/onboarding/SchoolSearchView.h"
#include "app/ui/RemoteLogo.h"
#include "app/ui/TitleView.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using ChoiceId = AccessibilityIdentifier::SchoolChoiceIdentifier;

namespace {
Node choiceIdentified(const Node& node, ChoiceId element) { return accessibilityIdentifier(node, AccessibilityIdentifier::schoolChoice(element)); }
}  // namespace

// The text arrives ready made from didSelect, with the school's name already in it. Both pictures
// are framed 36 by 36, so the row keeps its size whether the logo or the placeholder is shown.
Node SchoolPatnershipView::body() const {
    // The school's logo goes through the shared rule: only an http or https address with a host
    // is loaded; anything else shows the placeholder.
    auto logos = HStack(Alignment::center, lumaform::LumaformConstant::defaultPadding,
                        {choiceIdentified(Image(viewModel.kestrovaIconName).resizable().frame(36, 36), ChoiceId::enhanceKestrovaLogo),
                         choiceIdentified(remoteLogo(viewModel.schoolLogoUrl, viewModel.schoolPlaceholderIconName)
                                        .resizable()
                                        .transition(Transition::opacity())
                                        .animation(Animation::easeInOut(0.3))
                                        .frame(36, 36),
                                    ChoiceId::enhanceSchoolLogo)});
    auto text = choiceIdentified(TextVerbatim(viewModel.value)
                               .foregroundColor(lumaform::designColor(7))
                               .font(lumaform::font(lumaform::Typography::bodySmall, lumaform::FontWeight(4)))
                               .multilineTextAlignment(Alignment::center)
                               .fixedSize(false, true),
                           ChoiceId::enhanceText);
    return VStack(Alignment::center, 12, {std::move(logos), std::move(text)});
}

Node SchoolChoiceView::body() const {
    const auto model = viewModel.get();
    std::weak_ptr<SchoolChoiceViewModel> weak = model;
    // Turns a method of the model into a tap handler. Locking the weak pointer keeps the model
    // alive while the method runs, and a tap after the model is gone does nothing; a strong
    // capture would let the buttons prolong its life.
    const auto call = [weak](void (SchoolChoiceViewModel::*action)()) {
        return [weak, action] {
            if (auto self = weak.lock()) (self.get()->*action)();
        };
    };
    const auto& state = model->state.get();
    std::vector<Node> content;
    if (const auto& banner = model->errorBanner.get()) content.push_back(lumaform::AlertBannerView(*banner));
    // The constant false stands where the next button passes isLoading, so this button does not
    // follow the sign-on's progress. The style gets the placeholder as well because the name is
    // empty until a school is chosen.
    auto schoolField = choiceIdentified(lumaform::MainButton(state.schoolName, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                                       Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                                       call(&SchoolChoiceViewModel::didTapOnSchoolPicker))
                                      .apply(lumaform::PickerButtonStyle(model->schoolPickerPlaceholder, state.schoolName)),
                                  ChoiceId::schoolField);
    auto selfTaught = choiceIdentified(Button(TextVerbatim(model->selfTaughtButtonTitle)
                                            .recordModifier("underline")
                                            .foregroundColor(lumaform::designColor(7))
                                            .font(lumaform::font(lumaform::Typography::bodySmall, lumaform::FontWeight(4))),
                                        call(&SchoolChoiceViewModel::didTapOnSelfTaught))
                                     .apply(lumaform::GhostButtonStyle(std::nullopt, lumaform::LumaformColor(7)))
                                     .fixedSize(false, true),
                                 ChoiceId::selfTaughtButton);
    content.push_back(VStack(Alignment::center, 0, {std::move(schoolField), std::move(selfTaught)}));
    // Set by didSelect for the three career-centre kinds and cleared for a public school or a
    // self-taught student, so the padding of 28 goes away together with the banner.
    if (const auto& partnership = model->schoolPatnershipViewModel.get()) {
        content.push_back(Node(SchoolPatnershipView{*partnership}).padding(Edge::top, 28));
    }
    content.push_back(Spacer());
    auto scroll = ScrollView(Node(TitleView{VStack(Alignment::center, std::nullopt, std::move(content)), model->title, model->description,
                                            std::nullopt})
                                 .multilineTextAlignment(Alignment::center))
                      .apply(lumaform::applyBackgroundStyle());
    // The disabled modifier below follows the choice of a school alone, not the loading, so the
    // handler has to check isLoading itself, which the call helper above does not do. With a
    // school chosen and a retrieval running, a tap that gets through ends in the handler without
    // reaching didTapOnNext.
    auto next = choiceIdentified(lumaform::MainButton(model->nextButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                                bind(model, &SchoolChoiceViewModel::isLoading), lumaform::LumaformColor(12),
                                                [weak] {
                                                    // One attempt at a time: the retrieval under way ends first.
                                                    auto self = weak.lock();
                                                    if (self && !self->isLoading.get()) self->didTapOnNext();
                                                })
                               .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity()))
                               .disabled(!state.isSchoolChoosen)
                               .apply(lumaform::BottomButtonContainerViewModifier()),
                           ChoiceId::nextButton);
    // The next button is a sibling of the scroll view, not part of its content, so it stays in
    // place while the content scrolls.
    return VStack(Alignment::center, 0, {std::move(scroll), std::move(next)}).onAppear([] {
        AppEnvironment::current().analytics->track(TrackingEvent::screenViewed("school_choice", std::nullopt, std::nullopt));
    });
}

Node SchoolChoiceViewContainer::body() const {
    const auto model = viewModel.get();
    std::weak_ptr<SchoolChoiceViewModel> weak = model;
    // SchoolChoiceView is made without arguments: it takes its model from the environment, as the
    // container does, so the model must be injected where the container is hosted.
    Node screen = Backport(Node(SchoolChoiceView{})).navigationBarHidden(false)
                      .toolbar(ToolbarPlacement::trailing, Node(SupportButtonView{model->supportButtonViewModel}));
    return screen.sheet(
        Binding<std::optional<std::shared_ptr<SchoolSearchViewModel>>>(
            [weak]() -> std::optional<std::shared_ptr<SchoolSearchViewModel>> {
                auto self = weak.lock();
                // A null picker has to become nullopt. Returned as it is, it would be wrapped in
                // an optional that has a value, and the sheet would be asked to show a picker that
                // does not exist.
                if (!self || !self->schoolSearchViewModel.get()) return std::nullopt;
                return self->schoolSearchViewModel.get();
            },
            [weak](std::optional<std::shared_ptr<SchoolSearchViewModel>> value) {
                // An empty value, written when the sheet is dismissed, is stored as null: the
                // model lets go of the picker and the getter above then reports nothing to show.
                if (auto self = weak.lock()) self->schoolSearchViewModel.set(value ? *value : nullptr);
            }),
        std::function<Node(const std::shared_ptr<SchoolSearchViewModel>&)>(
            [](const std::shared_ptr<SchoolSearchViewModel>& picker) { return screenContainer<SchoolSearchViewContainer>(picker); }));
}

}  // namespace kestrova
