/*
 * Runs one event's flow on the navigation stack, from the details screen to the pages its buttons
 * open. start subscribes to the details model, whose interactions reach handle; handle picks a
 * registration page, the signed-in events page, an in-app browser or the system. Both in-app event
 * pages lead to the same notification, one through the page's own report, the other through its
 * departure from the stack. Subscriptions hold the coordinator weakly, since it owns them. Create
 * it through make, then call start.
 */
#include "app/events/EventsDetailsCoordinator.h"

#include <algorithm>
#include <utility>

#include "app/core/AppEnvironment.h"
#include "app/core/Forwarding.h"
#include "app/core/Presentation.h"
#include "app/core/ScreenHosting.h"
#include "app/core/ShellLog.h"
#include "app/events/AttendingCompaniesView.h"
#include "app/events/EventDetailsView.h"
#include "app/events/EventDetailsViewModel.h"
#include "app/events/EventWebView.h"
#include "app/events/EventWebViewModel.h"
#include "app/events/GlEventsWebView.h"
#include "app/events/GlEventsWebViewModel.h"
#include "app/ui/WebLinkPolicy.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/ui/SystemControllers.h"
#include "platform/views/Node.h"

namespace kestrova {

namespace {

constexpr const char* kEventsFlowLog = "EventsDetailsCoordinator";
// Posted from registrationDidFinish and navigationControllerDidShow; observers must use the same
// string.
constexpr const char* kDidInteractEventName = "kestrova.notifications.did.interact.event";

std::string schemeOf(const foundation::URL& url) { return url.scheme().value_or("none"); }

}  // namespace

// Bases are initialized before members, so PushedFlow has its copy of the pointer before the
// member takes the original by move.
EventsDetailsCoordinator::EventsDetailsCoordinator(Event record, std::shared_ptr<ui::UINavigationController> navigation)
    : PushedFlow(navigation), event(std::move(record)), navigationController(std::move(navigation)) {}

std::shared_ptr<EventsDetailsCoordinator> EventsDetailsCoordinator::make(Event event,
                                                                         std::shared_ptr<ui::UINavigationController> navigationController) {
    auto coordinator = std::make_shared<EventsDetailsCoordinator>(std::move(event), std::move(navigationController));
    // Needs a shared pointer to the object, which the constructor can't supply yet; a coordinator
    // built directly has not had this step.
    coordinator->becomeNavigationDelegate(coordinator);
    return coordinator;
}

void EventsDetailsCoordinator::start() {
    auto model = EventDetailsViewModel::make(event);
    std::weak_ptr<EventsDetailsCoordinator> weak = weakSelf<EventsDetailsCoordinator>();
    forward(model->bottomButtonsViewModel->didSelect, weak, &EventsDetailsCoordinator::handle).store(cancellables);
    model->bottomButtonsViewModel->resolutionStarted
        .sink([weak](reactive::Unit) {
            // A new resolution overwrites the previous mark, so the answer is measured against the
            // latest wait.
            if (auto self = weak.lock()) self->registrationMark_ = self->markWait();
        })
        .store(cancellables);
    // The section on screen is followed: a reload that replaces it is followed in its turn.
    model->attendingCompaniesViewModel.publisher()
        .sink([weak](const std::optional<AttendingCompaniesViewModel>& section) {
            auto self = weak.lock();
            if (!self) return;
            // Cancelled before the empty check, so that a section that disappears is no longer
            // followed either.
            self->seeMoreCancellable_.cancel();
            if (!section) return;
            self->seeMoreCancellable_ = forward(section->seeMore, weak, &EventsDetailsCoordinator::showAttendingCompanies);
        })
        .store(cancellables);
    // Shown last, once the subscriptions are in place, so that an early tap is not missed.
    show(*navigationController, screenContainer<EventDetailsViewContainer>(model), ScreenHosting::push());
}

void EventsDetailsCoordinator::handle(const EventInteractionType& interaction) {
    using Kind = EventInteractionType::Kind;
    using Scheme = EventInteractionType::ExternalUrlScheme;
    switch (interaction.kind()) {
        case Kind::registerOnQz:
        case Kind::unregister:
        case Kind::manageSlots:
        case Kind::registerToWaitingList:
            // These four kinds share one page: its model tells subscribe from unsubscribe by
            // address, not by the button that opened it.
            showRegistrationPage(interaction.url());
            return;
        // The exchange clears the mark as it reads it, so one resolution is judged once. Without a
        // mark the address goes straight on to the scheme checks.
        case Kind::registerOnExternalUrl:
            // Resolved through the server: a link or going back to the root came first.
            if (const auto mark = std::exchange(registrationMark_, std::nullopt); mark && !isStillWanted(*mark)) {
                if (auto logger = shell_detail::labelledLogger(kEventsFlowLog)) logger->info("the registration page is no longer wanted");
                return;
            }
            // Tested before the general web case, which would otherwise take the platform's own
            // site to the browser too.
            if (interaction.scheme() == Scheme::http && interaction.isPlatformEventsSite()) {
                showSignedInEventsPage(interaction.url());
            } else if (interaction.scheme() == Scheme::http) {
                if (!openableWebURL(interaction.url(), "registration page", kEventsFlowLog)) return;
                auto browser = std::make_shared<ui::SFSafariViewController>(interaction.url());
                browser->preferredBarTintColor = lumaform::uiColor(19);
                browser->preferredControlTintColor = lumaform::uiColor(0);
                presentOnTop(*navigationController, browser, kEventsFlowLog);
            } else {
                open(interaction.url(), interaction.scheme() == Scheme::email);
            }
            return;
        case Kind::join:
            open(interaction.url(), false);
            return;
    }
}

std::shared_ptr<EventWebViewModel> EventsDetailsCoordinator::showRegistrationPage(const foundation::URL& url) {
    if (!openableWebURL(url, "registration page", kEventsFlowLog)) return nullptr;
    auto model = std::make_shared<EventWebViewModel>(url);
    auto page = host(views::Node(EventsWebView{model}));
    // The closure lives in cancellables as long as the coordinator, so a strong pointer would keep
    // the page alive after it is popped.
    std::weak_ptr<ui::UIViewController> weakPage = page;
    std::weak_ptr<EventsDetailsCoordinator> weak = weakSelf<EventsDetailsCoordinator>();
    // Only the first report of a page counts: a later one must never pop the screens below it.
    auto reported = std::make_shared<bool>(false);
    forward(model->didFinishPublisher, weak,
            [weakPage, reported](EventsDetailsCoordinator& self) { self.registrationDidFinish(weakPage, reported); })
        .store(cancellables);
    place(*navigationController, page, ScreenHosting::push());
    return model;
}

void EventsDetailsCoordinator::registrationDidFinish(const std::weak_ptr<ui::UIViewController>& page,
                                                     const std::shared_ptr<bool>& reported) {
    // A page that finishes two loads after subscribe reports twice: the first report posts and
    // pops, the second stops here. The flag is raised before the post, so a report arriving during
    // it stops too.
    if (*reported) return;
    *reported = true;
    foundation::NotificationCenter::defaultCenter().post(kDidInteractEventName);
    // The page goes by identity, and only while it is on top.
    const auto screen = page.lock();
    const auto stack = navigationController->viewControllers();
    // If the student has already gone back, or another screen covers the page, nothing is popped.
    if (screen && !stack.empty() && stack.back() == screen) navigationController->popViewController(true);
}

void EventsDetailsCoordinator::showSignedInEventsPage(const foundation::URL& url) {
    if (!openableWebURL(url, "events page", kEventsFlowLog)) return;
    auto model = std::make_shared<GlEventsWebViewModel>(url);
    auto page = host(views::Node(GlEventsWebView{model}));
    // Kept as a weak pointer, so that watching for the page's departure doesn't keep it alive.
    signedInPage_ = page;
    signedInPageOpen_ = true;
    place(*navigationController, page, ScreenHosting::push());
}

void EventsDetailsCoordinator::navigationControllerDidShow(ui::UINavigationController& navigation,
                                                           const std::shared_ptr<ui::UIViewController>& viewController,
                                                           bool animated) {
    // The signed-in page says nothing of what the student did there: once it has left the stack,
    // the details and the list load the event again, as after a registration page's report, so
    // that no screen goes on offering what was just done.
    if (signedInPageOpen_) {
        const auto page = signedInPage_.lock();
        const auto stack = navigation.viewControllers();
        // The whole stack is searched, not just its top: with another screen above it, the page
        // still counts as open. A destroyed page counts as gone. The flag is cleared before the
        // post, so one departure posts once.
        if (!page || std::find(stack.begin(), stack.end(), page) == stack.end()) {
            signedInPageOpen_ = false;
            foundation::NotificationCenter::defaultCenter().post(kDidInteractEventName);
        }
    }
    // Runs after the post, because the flow may end here when the details screen has left the
    // stack as well.
    PushedFlow::navigationControllerDidShow(navigation, viewController, animated);
}

void EventsDetailsCoordinator::showAttendingCompanies(const AttendingCompaniesListViewModel& model) {
    show(*navigationController, views::Node(AttendingCompaniesListViewContainer{model}), ScreenHosting::push());
}

void EventsDetailsCoordinator::open(const foundation::URL& url, bool isEmail) {
    // Web pages always; e-mail addresses where the link was one; nothing else from a server.
    const auto link = isEmail ? openableWebOrMailURL(url, "event link", kEventsFlowLog)
                              : openableWebURL(url, "event link", kEventsFlowLog);
    if (!link) return;
    const auto& application = AppEnvironment::current().application;
    if (application->canOpenURL && application->canOpenURL(url)) {
        if (application->openURL) application->openURL(url);
        return;
    }
    if (auto logger = shell_detail::labelledLogger(kEventsFlowLog)) {
        logger->warning("cannot open url of scheme " + schemeOf(url));
    }
}

// Links the two bases: the end that PushedFlow detects is passed on through Coordinator to whoever
// started the flow.
void EventsDetailsCoordinator::flowDidEnd() { reportFlowEnd(); }

}  // namespace kestrova
