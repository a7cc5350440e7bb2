#pragma once
// One event's details on the main navigation stack: it pushes the details screen, carries out the
// screen's actions (the platform's registration page, the signed-in events page, the in-app
// browser, or the system for join links and e-mail addresses), opens the full list of attending
// companies, tells the details models and the list when a registration page reports the end of an
// interaction or the student leaves the signed-in events page (which reports nothing, and where
// the student may have registered), and ends when the details screen has left the stack.
//
//     auto flow = EventsDetailsCoordinator::make(event, navigationController);
//     startChild(flow, [weak](EventsDetailsCoordinator& ended) { ...remove it... });
#include <memory>
#include <optional>

#include "app/core/Coordinator.h"
#include "app/core/PushedFlow.h"
#include "app/events/AttendingCompaniesViewModel.h"
#include "app/events/EventInteractionType.h"
#include "models/SharedModels/Event.h"
#include "platform/reactive/Cancellable.h"
#include "platform/ui/UINavigationController.h"

namespace kestrova {

class EventsDetailsCoordinator;
class EventWebViewModel;

// What the starter does when the flow ends (Coordinator::reportFlowEnd).
using EventsDetailsCoordinatorDelegate = FlowEnd<EventsDetailsCoordinator>;

class EventsDetailsCoordinator : public Coordinator, public PushedFlow {
public:
    static std::shared_ptr<EventsDetailsCoordinator> make(Event event, std::shared_ptr<ui::UINavigationController> navigationController);
    EventsDetailsCoordinator(Event event, std::shared_ptr<ui::UINavigationController> navigationController);

    const Event event;
    const std::shared_ptr<ui::UINavigationController> navigationController;

    void start() override;
    std::string typeName() const override { return "EventsDetailsCoordinator"; }

    void handle(const EventInteractionType& interaction);
    // The page's model, or nothing for an address that is refused.
    std::shared_ptr<EventWebViewModel> showRegistrationPage(const foundation::URL& url);
    void showSignedInEventsPage(const foundation::URL& url);
    void showAttendingCompanies(const AttendingCompaniesListViewModel& model);
    // Outside the app, through the system; only addresses the app may hand over (see the .cpp).
    void open(const foundation::URL& url, bool isEmail);

    void navigationControllerDidShow(ui::UINavigationController& navigationController,
                                     const std::shared_ptr<ui::UIViewController>& viewController, bool animated) override;

protected:
    void flowDidEnd() override;

private:
    void registrationDidFinish(const std::weak_ptr<ui::UIViewController>& page, const std::shared_ptr<bool>& reported);

    reactive::AnyCancellable seeMoreCancellable_;
    // The signed-in events page, and whether it was pushed and has not been seen to leave yet.
    std::weak_ptr<ui::UIViewController> signedInPage_;
    bool signedInPageOpen_ = false;
    // Noted when an outside registration's link starts to be resolved: what it leads to shows only
    // if nothing navigated away before the answer.
    std::optional<WaitMark> registrationMark_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
