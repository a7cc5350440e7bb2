#pragma once
// Opens one page of an online test (the test or its latest results) in the in-app browser, signed
// in for the student. It first asks whether the student's sign-in must be renewed; if so it offers
// to log out instead. When the browser closes, the student declines to log out, or the page cannot
// be opened, it tells its starter, which refreshes the results and removes it.
//
//     auto flow = InnoTestsCoordinator::make(test, navigationController);
//     parent->startChild(flow, [weak](InnoTestsCoordinator& ended) { ...refresh, remove it... });
#include <functional>
#include <memory>

#include "app/core/Coordinator.h"
#include "models/SharedModels/InnoTest.h"
#include "platform/reactive/Cancellable.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UINavigationController.h"

namespace kestrova {

class InnoTestsCoordinator;

// What the starter does when the flow ends (Coordinator::reportFlowEnd).
using InnoTestsCoordinatorDelegate = FlowEnd<InnoTestsCoordinator>;

class InnoTestsCoordinator : public Coordinator, public ui::SFSafariViewControllerDelegate {
public:
    static std::shared_ptr<InnoTestsCoordinator> make(InnoTest innoTest, std::shared_ptr<ui::UINavigationController> navigationController);
    InnoTestsCoordinator(InnoTest innoTest, std::shared_ptr<ui::UINavigationController> navigationController);

    const InnoTest innoTest;
    const std::shared_ptr<ui::UINavigationController> navigationController;

    void start() override;
    std::string typeName() const override { return "InnoTestsCoordinator"; }
    void safariViewControllerDidFinish(ui::SFSafariViewController& controller) override;

private:
    void showLogoutAlert();
    void presentBrowser(const foundation::URL& url);
    // The alert or the browser, once the sign-in was checked, if the test is still wanted.
    void presentAfterWaiting(const std::shared_ptr<ui::UIViewController>& controller);

    WaitMark waitMark_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

std::shared_ptr<InnoTestsCoordinator> makeInnoTestsFlow(InnoTest innoTest, std::shared_ptr<ui::UINavigationController> navigationController,
                                                        InnoTestsCoordinatorDelegate didFinish);

}  // namespace kestrova
