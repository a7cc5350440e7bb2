#include "app/shortlist/ShortlistDetailsCoordinator.h"

#include "app/core/AppEnvironment.h"
#include "app/core/ScreenHosting.h"
#include "app/shortlist/ShortlistDetailView.h"
#include "app/shortlist/ShortlistDetailViewModel.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/views/Node.h"

namespace kestrova {

ShortlistDetailsCoordinator::ShortlistDetailsCoordinator(std::shared_ptr<ui::UINavigationController> navigation,
                                                         Shortlist record, std::optional<ShortlistAction> requested)
    : PushedFlow(navigation), navigationController(std::move(navigation)), shortlist(std::move(record)), action(requested) {}

std::shared_ptr<ShortlistDetailsCoordinator> ShortlistDetailsCoordinator::make(
    std::shared_ptr<ui::UINavigationController> navigationController, Shortlist shortlist, std::optional<ShortlistAction> action) {
    return std::make_shared<ShortlistDetailsCoordinator>(std::move(navigationController), std::move(shortlist), action);
}

bool ShortlistDetailsCoordinator::isExpired(const Shortlist& record, foundation::Date now) {
    if (record.status == Status::applied || record.status == Status::dismissed) return false;
    if (!record.applicationDeadline) return false;
    return record.applicationDeadline->date() < now;
}

void ShortlistDetailsCoordinator::start() {
    const auto& date = AppEnvironment::current().date;
    const auto now = date ? date() : foundation::Date::now();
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
    std::weak_ptr<ShortlistDetailsCoordinator> weak = weakSelf<ShortlistDetailsCoordinator>();
    model.didClose
        .sink([weak](reactive::Unit) {
            auto self = weak.lock();
            if (!self || self->finished_) return;
            self->navigationController->dismiss(true, [weak] {
                if (auto flow = weak.lock()) flow->finish();
            });
        })
        .store(cancellables);
    flowNavigation->setViewControllers({host(views::Node(ExpiredShortlistViewContainer{model}))}, false);
    navigationController->present(flowNavigation, true);
    flowNavigation->presentationController()->delegate = weakSelf<ShortlistDetailsCoordinator>();
}

void ShortlistDetailsCoordinator::presentationControllerDidDismiss(ui::UIPresentationController&) { finish(); }

void ShortlistDetailsCoordinator::flowDidEnd() { finish(); }

void ShortlistDetailsCoordinator::finish() {
    if (finished_) return;
    finished_ = true;
    auto keep = shared_from_this();
    if (auto parent = delegate.lock()) parent->shortlistDetailsCoordinatorDidFinish(*this);
}

}  // namespace kestrova
