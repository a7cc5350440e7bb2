/*
 * Picks one of two routes when the flow starts and follows it to its end. The offer's status and
 * deadline decide between pushing the detail screen, with the requested answer handed on to its
 * model, and presenting the expiry notice, where that answer is not used. Each route has its own
 * way out, and they all meet in reportFlowEnd. Closures hold the coordinator weakly, so a callback
 * that comes after it is gone does nothing.
 */
#include "app/shortlist/ShortlistDetailsCoordinator.h"

#include "app/core/AppEnvironment.h"
#include "app/core/Presentation.h"
#include "app/core/ScreenHosting.h"
#include "app/shortlist/ShortlistDetailView.h"
#include "app/shortlist/ShortlistDetailViewModel.h"
#include "monitoring/Monitoring.h"
#include "platform/logging/Labelled.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/views/Node.h"

namespace kestrova {

// The base PushedFlow receives a copy of the pointer and is initialised first, so moving the
// argument into the member afterwards takes nothing away from it.
ShortlistDetailsCoordinator::ShortlistDetailsCoordinator(std::shared_ptr<ui::UINavigationController> navigation,
                                                         Shortlist record, std::optional<ShortlistAction> requested)
    : PushedFlow(navigation), navigationController(std::move(navigation)), shortlist(std::move(record)), action(requested) {}

std::shared_ptr<ShortlistDetailsCoordinator> ShortlistDetailsCoordinator::make(
    std::shared_ptr<ui::UINavigationController> navigationController, Shortlist shortlist, std::optional<ShortlistAction> action) {
    return std::make_shared<ShortlistDetailsCoordinator>(std::move(navigationController), std::move(shortlist), action);
}

bool ShortlistDetailsCoordinator::isExpired(const Shortlist& record, foundation::Date now) {
    // Status is tested before the deadline: an applied offer whose deadline was yesterday returns
    // false here, and its date is not looked at.
    if (record.status == Status::applied || record.status == Status::dismissed) return false;
    if (!record.applicationDeadline) return false;
    // With a deadline of 12:00, a clock at 12:00 gives false and one at 12:01 gives true. An offer
    // without a deadline has already returned false.
    return record.applicationDeadline->date() < now;
}

void ShortlistDetailsCoordinator::start() {
    const auto& date = AppEnvironment::current().date;
    const auto now = date();
    if (isExpired(shortlist, now)) {
        presentExpiredShortlist();
    } else {
        showShortlistDetail();
    }
}

void ShortlistDetailsCoordinator::showShortlistDetail() {
    // Only this path takes the navigation delegate: the notice leaves the stack as it is.
    becomeNavigationDelegate(std::static_pointer_cast<ShortlistDetailsCoordinator>(shared_from_this()));
    auto model = std::make_shared<ShortlistDetailViewModel>(shortlist, action);
    show(*navigationController, screenContainer<ShortlistDetailViewContainer>(model));
}

void ShortlistDetailsCoordinator::presentExpiredShortlist() {
    // The requested answer is dropped: an expired offer cannot be answered.
    auto flowNavigation = ui::UINavigationController::make();
    ExpiredShortlistViewModel model;
    // The subscription below is stored in this coordinator, so a strong capture would make the two
    // keep each other alive.
    std::weak_ptr<ShortlistDetailsCoordinator> weak = weakSelf<ShortlistDetailsCoordinator>();
    std::weak_ptr<ui::UINavigationController> notice = flowNavigation;
    model.didClose
        .sink([weak, notice](reactive::Unit) {
            auto self = weak.lock();
            auto shown = notice.lock();
            // A close signal that arrives once the end is reported, for example after a swipe,
            // must not start another dismissal.
            if (!self || self->hasReportedFlowEnd() || !shown) return;
            // The notice alone: a sheet it was shown over stays.
            dismissPresentation(*shown, true, [weak] {
                // Reported from the completion, so the starter hears of the end after the
                // dismissal and not while it runs.
                if (auto flow = weak.lock()) flow->reportFlowEnd();
            });
        })
        .store(cancellables);
    flowNavigation->setViewControllers({host(views::Node(ExpiredShortlistViewContainer{model}))}, false);
    // Over whatever is up already (a link can open an offer while a sheet is shown).
    if (!presentOnTop(*navigationController, flowNavigation, typeName())) {
        // Not on screen, so nothing could ever close it: the flow ends here.
        logging::labelled(AppEnvironment::current().monitoring->logger, typeName())
            .warning("Expired shortlist notice could not be shown", {{"shortlistId", shortlist.id.uuidString()}});
        // This runs inside start(), so whoever starts the flow has to attach its end handler
        // before that call.
        reportFlowEnd();
        return;
    }
    flowNavigation->presentationController()->delegate = weakSelf<ShortlistDetailsCoordinator>();
}

void ShortlistDetailsCoordinator::presentationControllerDidDismiss(ui::UIPresentationController&) { reportFlowEnd(); }

void ShortlistDetailsCoordinator::flowDidEnd() { reportFlowEnd(); }

}  // namespace kestrova
