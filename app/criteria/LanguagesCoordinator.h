#pragma once
// The spoken-languages flow: the list of the profile's languages (each row opens its edit screen,
// the add button an empty one; each closes on its own save's answer), the confirm button at
// onboarding, and the end of the flow once the stack is back on the screens it found.
//
//     auto flow = LanguagesCoordinator::make(navigationController, LanguagesCoordinator::FlowType::edition);
//     parent->startChild(flow, [weak](LanguagesCoordinator& ended) { ...remove it... });
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UserProfileService/SpeakLanguage.h"
#include "app/criteria/LanguageCards.h"
#include "app/core/Coordinator.h"
#include "app/core/PushedFlow.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"
#include "platform/ui/UINavigationController.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

class LanguagesCoordinator;

// What the starter does when the flow ends (Coordinator::reportFlowEnd): it removes the flow and
// takes the navigation delegate back.
using LanguagesCoordinatorDelegate = FlowEnd<LanguagesCoordinator>;

class LanguagesListViewModel : public reactive::ObservableObject {
public:
    enum class FlowType { onboarding, edition };

    // The cards follow the session's profile from here on.
    explicit LanguagesListViewModel(FlowType flow);

private:
    // Before the publisher made from it.
    reactive::PassthroughSubject<SpeakLanguage> didSelectLanguageSubject_;

public:
    reactive::Published<std::vector<LanguageCardViewModel>> languagesCardsViewModel;
    std::string title;
    std::string addLanguageButtonTitle;
    std::string confirmButtonTitle;
    bool shouldDisplayConfirmButton;
    FlowType flow;
    reactive::AnyPublisher<SpeakLanguage, reactive::Never> didSelectLanguage;
    reactive::PassthroughSubject<reactive::Unit> didSelectAddLanguageSubject;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didSelectAddLanguage;
    reactive::PassthroughSubject<reactive::Unit> didSelectConfirmSubject;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didSelectConfirm;

private:
    reactive::SubscriptionBag cancellables_;
};

struct LanguagesListView {
    views::EnvironmentObject<LanguagesListViewModel> viewModel;
    views::Node body() const;
};

struct LanguagesListViewContainer {
    views::EnvironmentObject<LanguagesListViewModel> viewModel;
    views::Node body() const;
};

class LanguagesCoordinator : public Coordinator, public PushedFlow {
public:
    using FlowType = LanguagesListViewModel::FlowType;

    // Records the stack and becomes the navigation controller's delegate.
    static std::shared_ptr<LanguagesCoordinator> make(std::shared_ptr<ui::UINavigationController> navigationController, FlowType flow);

    const std::shared_ptr<ui::UINavigationController> navigationController;
    const FlowType flow;
    const std::vector<std::shared_ptr<ui::UIViewController>> initialViewControllers;

    // The list, pushed; with no language yet, the list with an empty add screen over it.
    void start() override;
    std::string typeName() const override { return "LanguagesCoordinator"; }

    LanguagesCoordinator(std::shared_ptr<ui::UINavigationController> navigationController, FlowType flow);

protected:
    void flowDidEnd() override;

private:
    std::shared_ptr<ui::UIViewController> makeListScreen();
    std::shared_ptr<ui::UIViewController> makeAddLanguageScreen(const std::optional<SpeakLanguage>& languageToEdit);
    // Removes a screen this flow pushed, by identity: popped when on top, else taken out unseen.
    void remove(const std::shared_ptr<ui::UIViewController>& screen);

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
