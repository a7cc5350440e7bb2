/*
 * Runs the navigation between the list of spoken languages and the screen that adds or edits one.
 * The list model turns each value of the saved-languages stream into cards, and its taps come out
 * as publishers that the coordinator forwards to itself to push screens or restore the stack.
 * Every add screen is built from the latest languages and is removed when its own model reports a
 * save. The coordinator must be created through make, which also registers it as navigation
 * delegate before start is called.
 */
#include "app/criteria/LanguagesCoordinator.h"

#include <algorithm>
#include <limits>

#include "app/core/Localized.h"
#include "app/criteria/AddLanguageView.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Forwarding.h"
#include "app/core/ScreenHosting.h"
#include "app/core/SessionManager.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/ui/TitleView.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

LanguagesListViewModel::LanguagesListViewModel(FlowType type)
    : languagesCardsViewModel(*this),
      title(localized("languages_view_title")),
      addLanguageButtonTitle(localized("add_new_language_button_title")),
      confirmButtonTitle(localized("confirm_button_title")),
      shouldDisplayConfirmButton(type == FlowType::onboarding),
      flow(type),
      didSelectLanguage(didSelectLanguageSubject_.eraseToAnyPublisher()),
      didSelectAddLanguage(didSelectAddLanguageSubject.eraseToAnyPublisher()),
      didSelectConfirm(didSelectConfirmSubject.eraseToAnyPublisher()) {
    // What her saves leave, those on their way included and marked, as the add screen counts them.
    auto subject = didSelectLanguageSubject_;
    // Every value rebuilds the whole set of cards, so a row never has to be updated in place. The
    // subject is captured separately because each card needs it for its tap.
    criteria_detail::languagesAsSaved()
        .sink([this, subject](const criteria_detail::ListAsSaved<std::vector<SpeakLanguage>>& languages) {
            std::vector<LanguageCardViewModel> cards;
            for (const auto& language : languages.latest) {
                // A language counts as being saved when it is in latest but equals nothing in
                // answered: with latest {A, B} and answered {A}, only B is marked. An entry found
                // only in answered gets no row, since the loop walks latest.
                const bool beingSaved =
                    std::find(languages.answered.begin(), languages.answered.end(), language) == languages.answered.end();
                cards.push_back(LanguageCardViewModel::make(language, subject, beingSaved));
            }
            languagesCardsViewModel.set(std::move(cards));
        })
        .store(cancellables_);
}

Node LanguagesListView::body() const {
    using Id = AccessibilityIdentifier::ProfileLanguageListIdentifier;
    auto model = viewModel.get();
    // The button closures below hold the model weakly, so the screen's nodes don't keep it alive
    // through them, and a late tap is ignored.
    std::weak_ptr<LanguagesListViewModel> weak = model;
    std::vector<Node> content;
    for (const auto& card : model->languagesCardsViewModel.get()) {
        // The id comes from the card rather than its position, so a row keeps its identity when
        // others are added before it.
        content.push_back(accessibilityIdentifier(Node(LanguageCardView{card}), AccessibilityIdentifier::profileLanguageList(Id::languageCell))
                              .id(card.id));
    }
    content.push_back(accessibilityIdentifier(
        lumaform::MainButton(model->addLanguageButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             Binding<bool>::constant(false), lumaform::LumaformColor(12),
                             [weak] {
                                 if (auto self = weak.lock()) self->didSelectAddLanguageSubject.send(reactive::Unit{});
                             })
            .apply(lumaform::LeftImageGhostButtonStyle(lumaform::LumaformImage(90).name())),
        AccessibilityIdentifier::profileLanguageList(Id::addNewLanguageButton)));
    content.push_back(Spacer());
    std::vector<Node> screen{ScrollView(Node(TitleView{VStack(Alignment::center, lumaform::LumaformConstant::defaultPadding, std::move(content)),
                                                       model->title, std::nullopt, std::nullopt}),
                                        true, false)};
    // The confirm button is a sibling of the scroll view, not part of its content, so it stays in
    // place while the languages scroll.
    if (model->shouldDisplayConfirmButton) {
        screen.push_back(accessibilityIdentifier(
            lumaform::MainButton(model->confirmButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                 Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                 [weak] {
                                     if (auto self = weak.lock()) self->didSelectConfirmSubject.send(reactive::Unit{});
                                 })
                .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity(), std::nullopt))
                .apply(lumaform::BottomButtonContainerViewModifier()),
            AccessibilityIdentifier::profileLanguageList(Id::confirmbutton)));
    }
    return VStack(Alignment::center, 0, std::move(screen)).apply(lumaform::applyBackgroundStyle());
}

// The list view is created without a model here; it reads the same kind of environment object,
// which makeListScreen provides through screenContainer.
Node LanguagesListViewContainer::body() const { return Node(LanguagesListView{}).navigationBarHidden(false); }

// The order matters: the base gets a copy of the pointer before it is moved into the member, and
// the stack is then read through the member, as the parameter is empty by that time. This relies
// on navigationController being declared before initialViewControllers.
LanguagesCoordinator::LanguagesCoordinator(std::shared_ptr<ui::UINavigationController> navigation, FlowType type)
    : PushedFlow(navigation), navigationController(std::move(navigation)), flow(type),
      initialViewControllers(navigationController->viewControllers()) {}

std::shared_ptr<LanguagesCoordinator> LanguagesCoordinator::make(std::shared_ptr<ui::UINavigationController> navigationController,
                                                                 FlowType flow) {
    // The delegate registration needs a shared pointer to the finished object, which a constructor
    // cannot supply, hence the two steps.
    auto coordinator = std::make_shared<LanguagesCoordinator>(std::move(navigationController), flow);
    coordinator->becomeNavigationDelegate(coordinator);
    return coordinator;
}

void LanguagesCoordinator::start() {
    auto list = makeListScreen();
    if (!criteria_detail::latestLanguages().empty()) {
        place(*navigationController, list, ScreenHosting::push());
        return;
    }
    // With no languages, both screens go on in a single change: a stack of [P] becomes [P, list,
    // add]. Removing the add screen then uncovers the list. The starting point is the stack
    // recorded at construction, copied because the member is const.
    auto stack = initialViewControllers;
    stack.push_back(list);
    stack.push_back(makeAddLanguageScreen(std::nullopt));
    navigationController->setViewControllers(std::move(stack), true);
}

std::shared_ptr<ui::UIViewController> LanguagesCoordinator::makeListScreen() {
    auto model = std::make_shared<LanguagesListViewModel>(flow);
    // The subscriptions are stored in the coordinator itself, so a strong pointer in them would
    // form a cycle and it would never be destroyed.
    const auto weak = weakSelf<LanguagesCoordinator>();
    forward(model->didSelectAddLanguage, weak, [](LanguagesCoordinator& self) {
        place(*self.navigationController, self.makeAddLanguageScreen(std::nullopt), ScreenHosting::push());
    }).store(cancellables);
    forward(model->didSelectLanguage, weak, [](LanguagesCoordinator& self, const SpeakLanguage& language) {
        place(*self.navigationController, self.makeAddLanguageScreen(language), ScreenHosting::push());
    }).store(cancellables);
    forward(model->didSelectConfirm, weak, [](LanguagesCoordinator& self) {
        // Restoring the recorded stack drops the list and whatever this flow placed above it in
        // one step.
        self.navigationController->setViewControllers(self.initialViewControllers, true);
    }).store(cancellables);
    return host(screenContainer<LanguagesListViewContainer>(model));
}

std::shared_ptr<ui::UIViewController> LanguagesCoordinator::makeAddLanguageScreen(const std::optional<SpeakLanguage>& languageToEdit) {
    // The languages as the student's saves leave them: a language added on a screen whose save is
    // still on its way is already listed, and the one edited is the entry of its code there.
    const auto languages = criteria_detail::latestLanguages();
    // The tapped row may carry an older level than the latest list, so the entry with the same
    // code replaces it. If the code is no longer listed, the tapped value is used as it is;
    // nullopt stays empty and opens a blank screen.
    auto edited = languageToEdit;
    if (edited) {
        const auto latest = std::find_if(languages.begin(), languages.end(),
                                         [&](const SpeakLanguage& spoken) { return spoken.code == edited->code; });
        if (latest != languages.end()) edited = *latest;
    }
    auto model = AddLanguageViewModel::make(edited, languages);
    auto controller = host(screenContainer<AddLanguageViewContainer>(model));
    // The subscription lasts as long as the coordinator, so a strong pointer here would keep every
    // closed add screen alive until the flow is gone.
    std::weak_ptr<ui::UIViewController> screen = controller;
    // The screen closes on its own save's answer, whatever else changed the profile meanwhile, and
    // only if it is still on the stack.
    forward(model->didSave, weakSelf<LanguagesCoordinator>(), [screen](LanguagesCoordinator& self) {
        if (auto shown = screen.lock()) self.remove(shown);
    }).store(cancellables);
    return controller;
}

void LanguagesCoordinator::remove(const std::shared_ptr<ui::UIViewController>& screen) { removePushed(*navigationController, screen); }

// Passes the end of the pushed flow on to whoever started this coordinator.
void LanguagesCoordinator::flowDidEnd() { reportFlowEnd(); }

}  // namespace kestrova
