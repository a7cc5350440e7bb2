#include "app/criteria/LanguagesCoordinator.h"

#include <algorithm>
#include <limits>

#include "app/core/Localized.h"
#include "app/core/SignedInProfile.h"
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
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    auto subject = didSelectLanguageSubject_;
    sessionManager->publisher.compactMap([](const Session& session) { return session.state.profile(); })
        .removeDuplicates()
        .map([](const UserProfile& profile) { return profile.languages; })
        .removeDuplicates()
        .sink([this, subject](const std::vector<SpeakLanguage>& languages) {
            std::vector<LanguageCardViewModel> cards;
            for (const auto& language : languages) cards.push_back(LanguageCardViewModel::make(language, subject));
            languagesCardsViewModel.set(std::move(cards));
        })
        .store(cancellables_);
}

Node LanguagesListView::body() const {
    using Id = AccessibilityIdentifier::ProfileLanguageListIdentifier;
    auto model = viewModel.get();
    std::weak_ptr<LanguagesListViewModel> weak = model;
    std::vector<Node> content;
    for (const auto& card : model->languagesCardsViewModel.get()) {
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

Node LanguagesListViewContainer::body() const { return Node(LanguagesListView{}).navigationBarHidden(false); }

LanguagesCoordinator::LanguagesCoordinator(std::shared_ptr<ui::UINavigationController> navigation, FlowType type)
    : PushedFlow(navigation), navigationController(std::move(navigation)), flow(type),
      initialViewControllers(navigationController->viewControllers()) {}

std::shared_ptr<LanguagesCoordinator> LanguagesCoordinator::make(std::shared_ptr<ui::UINavigationController> navigationController,
                                                                 FlowType flow) {
    auto coordinator = std::make_shared<LanguagesCoordinator>(std::move(navigationController), flow);
    coordinator->becomeNavigationDelegate(coordinator);
    return coordinator;
}

void LanguagesCoordinator::start() {
    const auto profile = signedInProfile();
    auto list = makeListScreen();
    if (profile && !profile->languages.empty()) {
        place(*navigationController, list, ScreenHosting::push());
        return;
    }
    auto stack = initialViewControllers;
    stack.push_back(list);
    stack.push_back(makeAddLanguageScreen(std::nullopt));
    navigationController->setViewControllers(std::move(stack), true);
}

std::shared_ptr<ui::UIViewController> LanguagesCoordinator::makeListScreen() {
    auto model = std::make_shared<LanguagesListViewModel>(flow);
    const auto weak = weakSelf<LanguagesCoordinator>();
    forward(model->didSelectAddLanguage, weak, [](LanguagesCoordinator& self) {
        place(*self.navigationController, self.makeAddLanguageScreen(std::nullopt), ScreenHosting::push());
    }).store(cancellables);
    forward(model->didSelectLanguage, weak, [](LanguagesCoordinator& self, const SpeakLanguage& language) {
        place(*self.navigationController, self.makeAddLanguageScreen(language), ScreenHosting::push());
    }).store(cancellables);
    forward(model->didSelectConfirm, weak, [](LanguagesCoordinator& self) {
        self.navigationController->setViewControllers(self.initialViewControllers, true);
    }).store(cancellables);
    return host(screenContainer<LanguagesListViewContainer>(model));
}

std::shared_ptr<ui::UIViewController> LanguagesCoordinator::makeAddLanguageScreen(const std::optional<SpeakLanguage>& languageToEdit) {
    const auto profile = signedInProfile();
    auto model = AddLanguageViewModel::make(languageToEdit, profile ? profile->languages : std::vector<SpeakLanguage>{});
    auto controller = host(screenContainer<AddLanguageViewContainer>(model));
    addLanguageScreen_ = controller;
    std::weak_ptr<LanguagesCoordinator> weak = weakSelf<LanguagesCoordinator>();
    std::weak_ptr<ui::UIViewController> screen = controller;
    cancellable.reset();
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    // The first later change of the profile (a save on the screen) closes the screen; only
    // this screen, and only while it is on top.
    cancellable = sessionManager->publisher.compactMap([](const Session& session) { return session.state.profile(); })
                      .removeDuplicates()
                      .dropFirst()
                      .sink([weak, screen](const UserProfile&) {
                          auto self = weak.lock();
                          auto shown = screen.lock();
                          if (!self || !shown) return;
                          auto stack = self->navigationController->viewControllers();
                          if (!stack.empty() && stack.back() == shown) self->navigationController->popViewController(true);
                      });
    return controller;
}

void LanguagesCoordinator::navigationControllerDidShow(ui::UINavigationController& navigation,
                                                       const std::shared_ptr<ui::UIViewController>& viewController, bool animated) {
    // The add-or-edit screen's subscription ends with the screen: a later profile change (the
    // share extension's hand-over) must not pop whatever is on top by then.
    if (cancellable) {
        const auto stack = navigation.viewControllers();
        const auto screen = addLanguageScreen_.lock();
        if (!screen || std::find(stack.begin(), stack.end(), screen) == stack.end()) cancellable.reset();
    }
    PushedFlow::navigationControllerDidShow(navigation, viewController, animated);
}

void LanguagesCoordinator::flowDidEnd() {
    cancellable.reset();
    reportFlowEnd();
}

}  // namespace kestrova
