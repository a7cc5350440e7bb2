#include "app/shell/MainCoordinator.h"

#include <set>
#include <string>
#include <utility>

#include "app/resume/InnoTestsCoordinator.h"

#include "ABTesting/ABTesting.h"
#include "Analytics/AnalyticsType.h"
#include "EventService/EventService.h"
#include "JobService/JobService.h"
#include "NavigationRouter/NavigationRouter.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Forwarding.h"
#include "app/core/Localized.h"
#include "app/core/NotificationAuthorizationView.h"
#include "app/core/NotificationSystem.h"
#include "app/core/Presentation.h"
#include "app/core/RefusalNotice.h"
#include "app/core/ScreenHosting.h"
#include "app/core/SessionManager.h"
#include "app/core/ShellLog.h"
#include "app/core/SignedInProfile.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/feed/EnhancedExplanationView.h"
#include "app/jobdetails/JobDetailsCoordinator.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/CarriedWrites.h"
#include "app/shell/HomeViewContainerController.h"
#include "app/shortlist/ShortlistEnabledCoordinator.h"
#include "app/ui/WebView.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "clients/Localization/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/http/CookieStore.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/reactive/Empty.h"
#include "platform/reactive/Just.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Node.h"
#include "platform/views/Primitives.h"
#include "platform/webkit/WKWebsiteDataStore.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

using reactive::Never;
using Kind = NavigationAction::Kind;

constexpr const char* kUnauthorizedErrorNotification = "unauthorized_Error";
// Posted by the network client when a call of the session finds its account gone.
constexpr const char* kAccountNotFoundNotification = "account_not_found_Error";

std::weak_ptr<MainCoordinator> weakMain(MainCoordinator& main) {
    return std::static_pointer_cast<MainCoordinator>(main.shared_from_this());
}

// One flow per request, pushed on the tab's stack; it tells this coordinator when it ends.
void startJobDetailsFlow(MainCoordinator& main, const JobDetailsData& data) {
    main.startChild(JobDetailsCoordinator::make(main.navigationController, data, main.saveManager),
                    [weak = weakMain(main)](JobDetailsCoordinator& ended) {
                        if (auto self = weak.lock()) self->jobDetailsCoordinatorDidFinish(ended);
                    });
}
// The shortlist-enabled sheet over the tabs; the flow tells this coordinator when it ends.
void startShortlistEnabledFlow(MainCoordinator& main) {
    main.startChild(ShortlistEnabledCoordinator::make(main.navigationController, main.window.lock()),
                    [weak = weakMain(main)](ShortlistEnabledCoordinator& ended) {
                        if (auto self = weak.lock()) self->shortlistEnabledCoordinatorDidFinish(ended);
                    });
}
// One event's details, pushed on the tab's stack; the flow tells this coordinator when it ends.
void startEventDetailsFlow(MainCoordinator& main, const Event& event) {
    main.startChild(EventsDetailsCoordinator::make(event, main.navigationController),
                    [weak = weakMain(main)](EventsDetailsCoordinator& ended) {
                        if (auto self = weak.lock()) self->eventsDetailsCoordinatorDidFinish(ended);
                    });
}
// One shortlist offer: its details pushed on the tab's stack, or the expired notice over it.
void startShortlistDetailsFlow(MainCoordinator& main, const Shortlist& shortlist, std::optional<ShortlistAction> action) {
    main.startChild(ShortlistDetailsCoordinator::make(main.navigationController, shortlist, action),
                    [weak = weakMain(main)](ShortlistDetailsCoordinator& ended) {
                        if (auto self = weak.lock()) self->shortlistDetailsCoordinatorDidFinish(ended);
                    });
}

// Actions that carry only an id are loaded first; the others pass as they are.
reactive::AnyPublisher<NavigationAction, Never> resolve(const NavigationAction& action) {
    const auto& services = AppEnvironment::current().services;
    if (action.kind() == Kind::shortlist) {
        if (const auto* id = action.shortlistData()->idCase()) {
            const auto shortlistAction = action.shortlistAction();
            const auto url = id->url;
            return services->jobs.shortlistDetails(id->id)
                .map([shortlistAction](const Shortlist& shortlist) {
                    return NavigationAction::shortlist(ShortlistRoutingData::object(shortlist), shortlistAction);
                })
                .catchError([action, url](const JobServiceError&) {
                    return reactive::Just<NavigationAction>(url ? NavigationAction::openWebBrowser(*url) : action)
                        .setFailureType<JobServiceError>();
                })
                .assertNoFailure();
        }
    }
    if (action.kind() == Kind::event && action.eventData()->isId()) {
        return services->event.getEvent(action.eventData()->eventId())
            .map([](const Event& event) { return NavigationAction::event(EventRoutingData::object(event)); })
            .catchError([](const EventServiceError&) { return reactive::Empty<NavigationAction, EventServiceError>(); })
            .assertNoFailure();
    }
    return reactive::Just<NavigationAction>(action);
}

// Hears the push-permission offer go. The student answers it with its buttons, which close it
// without a word, or by pulling it down (told before it goes); taken down by the app (a link), it
// was never answered.
class UnansweredOfferObserver : public ui::UIAdaptivePresentationControllerDelegate {
public:
    explicit UnansweredOfferObserver(std::function<void()> unanswered) : unanswered_(std::move(unanswered)) {}
    void presentationControllerWillDismiss(ui::UIPresentationController&) override { pulledDown_ = true; }
    void presentationControllerDidDismiss(ui::UIPresentationController&) override {
        if (!pulledDown_ && unanswered_) unanswered_();
    }

private:
    std::function<void()> unanswered_;
    bool pulledDown_ = false;
};

}  // namespace

MainCoordinator::MainCoordinator(std::shared_ptr<ui::UINavigationController> navigation,
                                 std::shared_ptr<ui::UIWindow> appWindow, HomeViewContainerViewModel::TabIndex index)
    : window(appWindow), navigationController(std::move(navigation)), tabIndex(index),
      saveManager(std::make_shared<JobAdSaveManager>()) {}

std::shared_ptr<MainCoordinator> MainCoordinator::make(std::shared_ptr<ui::UINavigationController> navigationController,
                                                       std::shared_ptr<ui::UIWindow> window,
                                                       HomeViewContainerViewModel::TabIndex tabIndex) {
    auto coordinator = std::make_shared<MainCoordinator>(std::move(navigationController), std::move(window), tabIndex);
    std::weak_ptr<MainCoordinator> weak = coordinator;
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.publisher(std::string(kUnauthorizedErrorNotification))
        .sink([weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->showExpiredSessionAlert();
        })
        .store(coordinator->cancellables);
    center.publisher(std::string(logoutNotification))
        .sink([weak](const foundation::Notification& notification) {
            auto self = weak.lock();
            if (!self) return;
            const auto* deleted = notification.value<bool>(accountDeletedKey);
            if (deleted && *deleted) {
                self->endDeletedAccount();
            } else {
                self->logout();
            }
        })
        .store(coordinator->cancellables);
    // Whichever screen's call it was: her account is gone, and her session with it.
    center.publisher(std::string(kAccountNotFoundNotification))
        .sink([weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->endDeletedAccount();
        })
        .store(coordinator->cancellables);
    center.publisher(ui::UIApplicationDidEnterBackgroundNotification)
        .sink([weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->sendActionsInTheBackground();
        })
        .store(coordinator->cancellables);
    // A logout still waiting for the student's actions ends now: she asked to leave, and the next
    // start must not find her signed in. What has no answer yet was kept for the next launch just
    // before (the app delegate), which tells her, since nothing shown now would be seen.
    center.publisher(std::string(AppDelegate::programWillEndNotification))
        .sink([weak](const foundation::Notification&) {
            auto self = weak.lock();
            if (self && self->waitingLogout_) self->endSession(true);
        })
        .store(coordinator->cancellables);
    return coordinator;
}

void MainCoordinator::start() {
    homeViewModel_ = std::make_shared<HomeViewContainerViewModel>(tabIndex, saveManager);
    const auto weak = weakSelf<MainCoordinator>();
    forward(homeViewModel_->navigation, weak, &MainCoordinator::handle).store(cancellables);
    auto container = std::make_shared<HomeViewContainerController>(homeViewModel_, window.lock());
    navigationController->setViewControllers({container}, false);

    const auto& env = AppEnvironment::current();
    const auto actions = env.router->action()
        .flatMap([](const NavigationAction& action) { return resolve(action); })
        .receiveOn(env.scheduler);
    forward(actions, weak, &MainCoordinator::navigate).store(cancellables);
    // What the last run of the program left without an answer: sent now under her session, or
    // told and dropped when the session is another one.
    resumeCarriedWrites(saveManager);
    // Refused after her last session had ended: told now that she is the one signed in.
    WritesOnTheirWay::shared().tellKeptRefusals();
}

void MainCoordinator::handle(const HomeViewContainerViewModel::Navigation& navigation) {
    using Navigation = HomeViewContainerViewModel::Navigation;
    // A job ad a link asked for arrives here once it is loaded, as the event of a link does in
    // `navigate`: the same rule holds.
    if (dropsWhatArrives("tab request")) return;
    if (const auto* detail = std::get_if<Navigation::JobDetail>(&navigation.value)) {
        startJobDetailsFlow(*this, detail->data);
    } else if (const auto* school = std::get_if<Navigation::EnhancedByKestrova>(&navigation.value)) {
        presentSchoolPartnership(school->logoUrl, school->schoolName);
    } else {
        startShortlistEnabledFlow(*this);
    }
}

void MainCoordinator::presentSchoolPartnership(const foundation::URL& logoUrl, const std::string& schoolName) {
    auto sheet = std::make_shared<std::weak_ptr<ui::UIViewController>>();
    // The explanation alone: a sheet it was shown over stays.
    auto close = [sheet] {
        if (auto shown = sheet->lock()) dismissPresentation(*shown, true);
    };
    // In a navigation controller of its own, so the sheet's close button sits in a bar.
    *sheet = show(*navigationController,
                  views::Node(EnhancedExplanationView{close, EnhancedExplanationViewModel(logoUrl, schoolName)}),
                  ScreenHosting::presentInNavigationController());
}

bool MainCoordinator::isExpiredSessionAlertShown() const {
    // Waiting for the answer of a screen's alert counts: it shows as soon as that one is answered.
    const auto shown = expiredSessionAlert_.lock();
    return shown && ui::isShownOrWaiting(*shown);
}

void MainCoordinator::showExpiredSessionAlert() {
    if (isExpiredSessionAlertShown() || waitingLogout_) return;
    auto alert = ui::UIAlertController::make("", localized("expired_session_message"), ui::UIAlertController::Style::alert);
    std::weak_ptr<MainCoordinator> weak = weakSelf<MainCoordinator>();
    alert->addAction(ui::UIAlertAction::make(localized("ok_button_title"), ui::UIAlertAction::Style::defaultStyle,
                                             [weak](ui::UIAlertAction&) {
                                                 if (auto self = weak.lock()) self->logout();
                                             }));
    // The app's own question: a link or going back to the root leaves it up, and nothing arriving
    // meanwhile goes over it or under it, since its answer ends the session.
    alert->outlivesScreens = true;
    expiredSessionAlert_ = alert;
    // Over whatever is up (a sheet, a browser), after the answer of a screen's alert that is up.
    // Never shown, it could never be answered: the session the server refused ends at once.
    if (!presentOnTop(*navigationController, alert, typeName())) logout();
}

void MainCoordinator::logout() {
    if (waitingLogout_) return;
    saveManager->sendPending();
    // A save or unsave whose answer was lost is read now: the wait below ends once the read settles
    // it, and a refusal it shows is told over the sign-in.
    saveManager->readAgainAllUnknown();
    auto& writes = WritesOnTheirWay::shared();
    const auto session = currentSession();
    if (!writes.hasOnTheirWay(session)) {
        endSession();
        return;
    }
    // A refusal landing while she waits is told over the sign-in, with what never left.
    writes.watchRefusals(session);
    // Whichever comes first, the last answer, the end of the wait or the program's, ends the
    // session; once.
    auto ended = std::make_shared<bool>(false);
    waitingLogout_ = ended;
    const auto end = [weak = weakSelf<MainCoordinator>(), ended] {
        if (std::exchange(*ended, true)) return;
        if (auto self = weak.lock()) self->endSession();
    };
    showLoggingOut();
    writes.whenAllAnswered(session, end);
    AppEnvironment::current().scheduler->scheduleAfter(kLogoutWait, end);
}

void MainCoordinator::endDeletedAccount() {
    if (hasReportedFlowEnd()) return;
    // Her account is gone: nothing she did can reach it any more, so nothing is waited for (a
    // logout already waiting ends now) and nothing of it is told; she is told her account is gone.
    endSession(false, true);
}

void MainCoordinator::showLoggingOut() {
    // Over everything, until the session has ended: she sees the logout under way, and what is
    // under it (a swipe, a tab, a second "Log out") can no longer be used.
    auto layer = host(views::VStack({views::ProgressView(),
                                     views::TextVerbatim(localized("logging_out_message")).accessibilityIdentifier("logging_out")}),
                      ScreenHosting::present());
    layer->modalPresentationStyle = ui::UIModalPresentationStyle::overFullScreen;
    layer->isModalInPresentation = true;
    // Nothing is shown over it: what she is to be told comes over the sign-in.
    holdNotices(true);
    // Taken down with the session's screens when it ends.
    place(*navigationController, layer, ScreenHosting::present().withoutAnimation(), typeName());
}

void MainCoordinator::sendActionsInTheBackground() {
    saveManager->sendPending();
    auto& writes = WritesOnTheirWay::shared();
    const auto session = currentSession();
    if (!writes.hasOnTheirWay(session)) return;
    const auto application = std::dynamic_pointer_cast<AppDelegate>(ui::UIApplication::shared().delegate());
    if (!application) return;
    const auto host = application->backgroundTasks->host();
    const auto task = host.beginBackgroundTask("the student's last actions", nullptr);
    writes.whenAllAnswered(session, [host, task] { host.endBackgroundTask(task); });
}

void MainCoordinator::endSession(bool programEnds, bool accountDeleted) {
    if (const auto waiting = std::exchange(waitingLogout_, nullptr)) *waiting = true;
    // What never left is abandoned; with what was refused while the logout waited, she is told.
    const auto untold = WritesOnTheirWay::shared().endSession(currentSession());
    // The signed-in screens go, and what is presented over them with them; first, while the
    // session is still there for the flows that end with their sheets.
    dismissPresentations(*navigationController, false, ui::OutlivingAlerts::go);
    const auto& env = AppEnvironment::current();
    env.sessionManager->didLogout();
    env.analytics->resetTraits();
    // The app group's cookies (shared with the share extension), then the web views' own.
    if (const auto store = sharedCookieStorage()) {
        for (const auto& cookie : store->allCookies()) store->deleteCookie(cookie);
    }
    auto& webCookies = webkit::WKWebsiteDataStore::defaultDataStore()->httpCookieStore();
    webCookies.getAllCookies([&webCookies](std::vector<http::Cookie> cookies) {
        for (const auto& cookie : cookies) webCookies.deleteCookie(cookie);
    });
    // What belongs to the student who left: their profile, saved ids and the links kept for them.
    if (!env.services->userProfile.clearUserData) environmentFieldMissing("services.userProfile.clearUserData");
    if (!env.services->jobs.clearUserData) environmentFieldMissing("services.jobs.clearUserData");
    env.services->userProfile.clearUserData();
    env.services->jobs.clearUserData();
    env.router->clearLatestActions();
    // The flow's end may release this coordinator: what the alert needs is taken first.
    const auto navigation = navigationController;
    reportFlowEnd(Repeat::eachTime);
    if (programEnds) return;
    // What she was shown as done did not all reach the server: she is told over the sign-in, one
    // notice by kind of write (a second notice waits for the first one's answer).
    const auto tell = [&navigation](const char* key) {
        auto alert = ui::UIAlertController::make("", localized(key), ui::UIAlertController::Style::alert);
        alert->addAction(ui::UIAlertAction::make(localized("ok_button_title"), ui::UIAlertAction::Style::defaultStyle, nullptr));
        presentOnTop(*navigation, alert, "MainCoordinator");
    };
    if (accountDeleted) {
        tell("account_deleted_message");
        holdNotices(false);
        return;
    }
    // Kinds told in the same words (a change's) are told once.
    std::set<std::string> told;
    for (const auto kind : {WriteKind::jobAction, WriteKind::listSave, WriteKind::application, WriteKind::shortlistAnswer,
                            WriteKind::profile, WriteKind::jobAlert, WriteKind::accountDeletion, WriteKind::change}) {
        const char* key = untold.unsent.contains(kind)    ? untold.notSentKeyOf(kind)
                          : untold.refused.contains(kind) ? untold.refusedKeyOf(kind)
                                                          : nullptr;
        if (key && told.insert(key).second) tell(key);
    }
    // What waited for the expired session's question or for the logout to end: hers, told over
    // the sign-in while the logout that ended her session is on screen.
    holdNotices(false);
}

bool MainCoordinator::dropsWhatArrives(std::string_view what, bool staysInTheApp) const {
    // The session has ended and this flow with it: the navigation controller now shows the sign-in,
    // and what a lookup started before the end brings back (an event, a shortlist offer, a job ad,
    // a page) goes nowhere. The links kept for the student who left went at the logout; one that
    // arrives after it is the router's, whose latest link the next signed-in flow receives.
    const char* reason = hasReportedFlowEnd() ? "the main flow has ended" : nullptr;
    // Her session is ending: nothing more shows in it.
    if (!reason && waitingLogout_) reason = "a logout is under way";
    // The session has ended, and the alert that says so waits for its answer, which signs out:
    // what would show in the app is not shown, over the alert or under it.
    if (!reason && staysInTheApp && isExpiredSessionAlertShown()) {
        reason = "the expired-session alert waits for its answer";
    }
    if (!reason) return false;
    if (auto logger = shell_detail::labelledLogger("MainCoordinator")) {
        logger->notice(std::string("Dropped: ") + reason, {{"what", std::string(what)}});
    }
    return true;
}

void MainCoordinator::navigate(const NavigationAction& action) {
    const auto& env = AppEnvironment::current();
    if (dropsWhatArrives(caseName(action.kind()), false)) return;
    if (action.kind() == Kind::oauth) return;
    if (action.kind() == Kind::openWebBrowser) {
        if (env.application->openURL) env.application->openURL(*action.url());
        return;
    }
    if (dropsWhatArrives(caseName(action.kind()))) return;
    // A link shows its screen in front: what is presented goes first, so a screen it pushes is not
    // left under a sheet; the screens' alerts go with them, each asker hearing a cancel.
    dismissPresentations(*navigationController, true);
    switch (action.kind()) {
        case Kind::oauth:
        case Kind::openWebBrowser:
            return;
        case Kind::jobAd:
        case Kind::feed:
        case Kind::saved:
        case Kind::search:
        case Kind::events:
            navigationController->popToRootViewController(true);
            return;
        case Kind::searchCriteria:
        case Kind::resume:
        case Kind::profile:
        case Kind::addExperience:
            handToProfileFlow(action);
            return;
        case Kind::event:
            if (const auto* event = action.eventData()->event()) {
                startEventDetailsFlow(*this, *event);
            } else if (auto logger = shell_detail::labelledLogger("MainCoordinator")) {
                logger->error("Navigate to " + action.description() + " with an id instead of event object " +
                              action.eventData()->eventId().uuidString());
            }
            return;
        case Kind::shortlist:
            if (const auto* shortlist = action.shortlistData()->shortlist()) {
                startShortlistDetailsFlow(*this, *shortlist, action.shortlistAction());
            } else if (auto logger = shell_detail::labelledLogger("MainCoordinator")) {
                logger->error("Navigate to " + action.description() + " with an id instead of event object " +
                              action.shortlistData()->idCase()->id.uuidString());
            }
            return;
        case Kind::innoTests:
            if (action.displayFromProfile()) {
                handToProfileFlow(action);
            } else {
                startInnoTestsFlow(*action.innoTest());
            }
            return;
        case Kind::internalWebBorwser: {
            auto model = std::make_shared<WebViewModel>(WebViewModel::RequestType::web(*action.url()));
            // The page is not laid out around the keyboard: its hosting view moves up instead.
            show(*navigationController, views::Node(WebView{model}), ScreenHosting::push().avoidingKeyboard());
            return;
        }
    }
}

void MainCoordinator::handToProfileFlow(const NavigationAction& action) {
    // One profile area at a time: a running one takes the action.
    if (auto running = firstChild<ProfileCoordinator>()) {
        running->navigate(action);
        return;
    }
    auto profile = ProfileCoordinator::make(navigationController, window.lock());
    startChild(profile, [weak = weakSelf<MainCoordinator>()](ProfileCoordinator& ended) {
        if (auto self = weak.lock()) self->didFinish(ended);
    });
    profile->navigate(action);
}

void MainCoordinator::presentNotificationAuthorizationIfNeeded() {
    const auto& env = AppEnvironment::current();
    if (!env.abTesting->getVariant) return;
    const auto variant = env.abTesting->getVariant(ABTesting::Key::pushNotificationPrompt);
    if (!variant.enabled || variant.name != "display_after_first_job_ad") return;
    if (jobDetailsSeeCounter != 0) return;
    jobDetailsSeeCounter = 1;
    std::weak_ptr<MainCoordinator> weak = weakSelf<MainCoordinator>();
    const auto waited = markWait();
    env.notification->getAuthorizationStatus()
        .delay(0.3, env.scheduler)
        .receiveOn(env.scheduler)
        .sink([weak, waited](NotificationSystem::AuthorizationStatus status) {
            auto self = weak.lock();
            if (!self) return;
            if (status == NotificationSystem::AuthorizationStatus::authorized) {
                const auto& application = AppEnvironment::current().application;
                if (application->registerForRemoteNotification) application->registerForRemoteNotification();
                return;
            }
            if (status != NotificationSystem::AuthorizationStatus::notDetermined) return;
            // Not shown, or taken down by the app before the student answered it, it was not
            // offered: the next job details flow offers it.
            auto notOffered = [weak] {
                if (auto main = weak.lock()) main->jobDetailsSeeCounter = 0;
            };
            // A link that arrived meanwhile shows its screen; the offer would cover it.
            if (!self->isStillWanted(waited)) return notOffered();
            auto model = std::make_shared<NotificationAuthorizationViewModel>();
            const auto hosting = ScreenHosting::present();
            auto offer = host(screenContainer<NotificationAuthorizationViewContainer>(model), hosting);
            self->pushOfferObserver_ = std::make_shared<UnansweredOfferObserver>(notOffered);
            offer->presentationController()->delegate = self->pushOfferObserver_;
            if (!self->place(*self->navigationController, offer, hosting, self->typeName())) notOffered();
        })
        .store(cancellables);
}

void MainCoordinator::jobDetailsCoordinatorDidFinish(Coordinator& coordinator) {
    removeChild(coordinator);
    presentNotificationAuthorizationIfNeeded();
}

void MainCoordinator::eventsDetailsCoordinatorDidFinish(Coordinator& coordinator) { removeChild(coordinator); }

// A flow that took the navigation delegate hands it back itself when it ends (PushedFlow).
void MainCoordinator::shortlistDetailsCoordinatorDidFinish(Coordinator& coordinator) { removeChild(coordinator); }

void MainCoordinator::shortlistEnabledCoordinatorDidFinish(Coordinator& coordinator) { removeChild(coordinator); }

void MainCoordinator::startInnoTestsFlow(const InnoTest& innoTest) {
    startChild(InnoTestsCoordinator::make(innoTest, navigationController),
               [weak = weakSelf<MainCoordinator>()](InnoTestsCoordinator& ended) {
                   if (auto self = weak.lock()) self->innoTestsCoordinatorDidFinish(ended);
               });
}

void MainCoordinator::innoTestsCoordinatorDidFinish(InnoTestsCoordinator& coordinator) {
    readInnoTestResultsAfterTest(coordinator.innoTest);
    removeChild(coordinator);
}

void MainCoordinator::didFinish(ProfileCoordinator& coordinator) { removeChild(coordinator); }

void MainCoordinator::searchCriteriaCoordinatorDidFinish(SearchCriteriaCoordinator& coordinator) { removeChild(coordinator); }

}  // namespace kestrova
