/*
 * Keeps the person's permission in a small JSON file and the delivered notifications in memory. An
 * authorisation request is either answered from the file or waits for a prompt, whose answer is
 * written and then passed to every waiting request. A delivery checks the permission, moves to the
 * main queue and ends in the delivered list, by way of the delegate if the app is active; a tap
 * takes it out again. The mutex guards the delegate, prompt, waiting requests and delivered list,
 * and is released before delegates or completions are called.
 */
#include "platform/notifications/UNUserNotificationCenter.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UUID.h"
#include "platform/ui/SystemTexts.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"

namespace notifications {

namespace {

// These names are what the state file holds, so changing one makes permissions saved under the old
// name read as undecided.
const std::pair<UNAuthorizationStatus, const char*> statusNames[] = {
    {UNAuthorizationStatus::notDetermined, "notDetermined"},
    {UNAuthorizationStatus::denied, "denied"},
    {UNAuthorizationStatus::authorized, "authorized"},
    {UNAuthorizationStatus::provisional, "provisional"},
    {UNAuthorizationStatus::ephemeral, "ephemeral"},
};

// Provisional and ephemeral permission count as much as a full one; only undecided and denied stop
// a delivery.
bool allowsDelivery(UNAuthorizationStatus status) {
    return status == UNAuthorizationStatus::authorized || status == UNAuthorizationStatus::provisional ||
           status == UNAuthorizationStatus::ephemeral;
}

// Falls back to the fixed name when the bundle has no information dictionary or its name is
// missing, not text or empty.
std::string appName() {
    if (auto info = foundation::Bundle::main().infoDictionary()) {
        if (auto it = info->find("CFBundleName"); it != info->end()) {
            if (auto name = it->second.get<std::string>(); name && !name->empty()) return *name;
        }
    }
    return "kestrova";
}

}  // namespace

std::string toString(UNAuthorizationStatus status) {
    for (auto& [s, name] : statusNames) {
        if (s == status) return name;
    }
    return "notDetermined";
}

std::optional<UNAuthorizationStatus> authorizationStatusNamed(const std::string& name) {
    for (auto& [s, n] : statusNames) {
        if (name == n) return s;
    }
    return std::nullopt;
}

std::string UNUserNotificationCenter::allowButtonTitle() { return ui::systemText("Allow"); }
std::string UNUserNotificationCenter::dontAllowButtonTitle() { return ui::systemText("Don't Allow"); }
std::string UNUserNotificationCenter::promptMessage() {
    return ui::systemText("Notifications can show alerts, play sounds and put a badge on the app's icon.");
}

UNUserNotificationCenter& UNUserNotificationCenter::current() {
    // Never destroyed: callbacks may still reach it while the program exits.
    static auto* center = new UNUserNotificationCenter();
    return *center;
}

UNUserNotificationCenter::UNUserNotificationCenter(std::filesystem::path stateFolder)
    : stateFolder_(std::move(stateFolder)), callbacks_("notifications.center") {}

UNUserNotificationCenter::~UNUserNotificationCenter() = default;

// Held weakly: the app must keep its delegate alive. Once the delegate is gone, delegate() gives
// null and the centre behaves as if none had been set.
void UNUserNotificationCenter::setDelegate(std::weak_ptr<UNUserNotificationCenterDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<UNUserNotificationCenterDelegate> UNUserNotificationCenter::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

std::string UNUserNotificationCenter::promptTitle() const {
    return ui::systemText("Allow \"%@\" to send notifications?", appName());
}

// Worked out on every call. A centre given its own folder keeps a permission separate from the one
// under the home folder.
std::filesystem::path UNUserNotificationCenter::stateFile() const {
    auto folder = stateFolder_.empty() ? foundation::kestrovaHome() / "notifications" : stateFolder_;
    return folder / "authorization.json";
}

// A missing or unreadable file reads as undecided: the person is asked again rather than
// taken to have agreed.
UNUserNotificationCenter::Kept UNUserNotificationCenter::readKept() const {
    Kept kept;
    std::ifstream in(stateFile());
    if (!in) return kept;
    try {
        auto json = nlohmann::json::parse(in);
        // An unknown status name leaves the defaults in place, and the options are then not read
        // either.
        if (auto status = authorizationStatusNamed(json.at("authorizationStatus").get<std::string>())) {
            kept.status = *status;
            kept.options.rawValue = json.value("options", 0u);
        }
    } catch (const nlohmann::json::exception&) {
        // The status may already have been filled in when the options turn out to have the wrong
        // type, so a fresh value is returned instead of the half-read one.
        return Kept{};
    }
    return kept;
}

void UNUserNotificationCenter::writeKept(const Kept& kept) const {
    const auto file = stateFile();
    std::filesystem::create_directories(file.parent_path());
    const auto temporary = file.parent_path() / (file.filename().string() + ".tmp");
    {
        // Written beside the real file and renamed afterwards, so readKept() meets either the
        // previous state or the new one. The scope closes the stream before the rename.
        std::ofstream out(temporary, std::ios::trunc);
        out << nlohmann::json{{"authorizationStatus", toString(kept.status)}, {"options", kept.options.rawValue}}.dump();
        if (!out) throw std::system_error(errno, std::generic_category(), "cannot write " + temporary.string());
    }
    std::filesystem::rename(temporary, file);
}

// Without the file readKept() reports undecided, so the next request can prompt again. A file that
// does not exist is no error, and waiting requests and delivered notifications are left alone.
void UNUserNotificationCenter::resetAuthorization() {
    std::error_code ignored;
    std::filesystem::remove(stateFile(), ignored);
}

UNNotificationSettings UNUserNotificationCenter::notificationSettings() const {
    const Kept kept = readKept();
    UNNotificationSettings settings;
    settings.authorizationStatus = kept.status;
    // Needs both a permission that allows delivery and the option itself. Authorised with options
    // 6 (sound 2 + alert 4) enables alert and sound but not badge; a denied status disables all
    // three, although its options are kept in the file.
    auto setting = [&](std::uint32_t option) {
        if (kept.status == UNAuthorizationStatus::notDetermined) return UNNotificationSetting::disabled;
        return allowsDelivery(kept.status) && kept.options.contains(option) ? UNNotificationSetting::enabled
                                                                            : UNNotificationSetting::disabled;
    };
    settings.alertSetting = setting(UNAuthorizationOptions::alert);
    settings.badgeSetting = setting(UNAuthorizationOptions::badge);
    settings.soundSetting = setting(UNAuthorizationOptions::sound);
    return settings;
}

void UNUserNotificationCenter::getNotificationSettings(std::function<void(UNNotificationSettings)> completion) {
    // Read at once on the caller's thread, so the completion reports the state at the time of the
    // call even if it changes before the callback queue gets there.
    auto settings = notificationSettings();
    callbacks_.async([completion = std::move(completion), settings] { completion(settings); });
}

void UNUserNotificationCenter::requestAuthorization(
    UNAuthorizationOptions options, std::function<void(bool, std::optional<foundation::NSError>)> completion) {
    // The kept status picks the path: a first provisional request is granted silently, a settled
    // status is answered from the file, and the rest wait for the prompt.
    const Kept kept = readKept();
    const bool undecided = kept.status == UNAuthorizationStatus::notDetermined;
    if (undecided && options.contains(UNAuthorizationOptions::provisional)) {
        // Written before the completion is queued, so a completion that reads the settings already
        // sees the provisional status.
        writeKept({UNAuthorizationStatus::provisional, options});
        callbacks_.async([completion = std::move(completion)] { completion(true, std::nullopt); });
        return;
    }
    // A provisional permission can be raised to a full one by asking without the provisional bit.
    // With provisional kept, a request for 6 prompts, while 70 (6 + 64) is answered true at once.
    const bool asksFullPermission = kept.status == UNAuthorizationStatus::provisional &&
                                    !options.contains(UNAuthorizationOptions::provisional);
    // The requested options are not compared with the kept ones here, and the file stays as it is.
    // If only alert was kept, a later request for badge completes with true but the badge setting
    // remains disabled.
    if (!undecided && !asksFullPermission) {
        const bool granted = allowsDelivery(kept.status);
        callbacks_.async([completion = std::move(completion), granted] { completion(granted, std::nullopt); });
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Added before the block is queued, so showPrompt() finds the request when it runs.
        waiting_.push_back({options, std::move(completion)});
    }
    // Blocks queued on the main queue can outlive the centre. They hold only this weak pointer,
    // which no longer locks once the centre is destroyed, and then do nothing.
    std::weak_ptr<bool> alive = alive_;
    dispatch::DispatchQueue::main().async([this, alive] {
        if (alive.lock()) showPrompt();
    });
}

void UNUserNotificationCenter::showPrompt() {
    {
        // One prompt for every waiting request; shown again if it left the screen unanswered.
        std::lock_guard lock(mutex_);
        // Each waiting request queues its own call, so an earlier prompt may already have answered
        // them all.
        if (waiting_.empty()) return;
        // With a prompt on screen the new request simply stays in the waiting list, and
        // answerPrompt() will answer it together with the others.
        if (auto up = prompt_.lock(); up && up->presentingViewController()) return;
    }
    auto window = ui::UIApplication::shared().keyWindow();
    auto presenter = window ? window->topViewController() : nullptr;
    if (!presenter) {
        // Without a window the waiting requests fail with an error, but nothing is written to the
        // file: the person has not decided, and a later request can still prompt.
        std::vector<Waiting> waiting;
        {
            std::lock_guard lock(mutex_);
            waiting.swap(waiting_);
        }
        foundation::NSError error(UNErrorDomain, static_cast<int>(UNErrorCode::notificationsNotAllowed),
                                  {{foundation::NSError::localizedDescriptionKey,
                                    std::string("There is no window to ask for permission on.")}});
        for (auto& w : waiting) {
            callbacks_.async([completion = std::move(w.completion), error] { completion(false, error); });
        }
        return;
    }
    auto alert = ui::UIAlertController::make(promptTitle(), promptMessage());
    std::weak_ptr<bool> alive = alive_;
    // Builds the handler for one button. It checks that the centre still exists, because the alert
    // may stay on screen longer than the centre lives.
    auto answer = [this, alive](bool allowed) {
        return [this, alive, allowed](ui::UIAlertAction&) {
            if (alive.lock()) answerPrompt(allowed);
        };
    };
    auto dontAllow = ui::UIAlertAction::make(dontAllowButtonTitle(), ui::UIAlertAction::Style::defaultStyle, answer(false));
    dontAllow->accessibilityIdentifier = "notification_permission_dont_allow";
    auto allow = ui::UIAlertAction::make(allowButtonTitle(), ui::UIAlertAction::Style::defaultStyle, answer(true));
    allow->accessibilityIdentifier = "notification_permission_allow";
    alert->addAction(dontAllow);
    alert->addAction(allow);
    alert->preferredAction = allow;
    // The system's own: no screen of the app takes it away for good.
    alert->belongsToNoScreen = true;
    {
        // Only a weak reference is kept, so the alert's lifetime stays with the screen that
        // presents it. The lock ends before present(), which runs code outside this class.
        std::lock_guard lock(mutex_);
        prompt_ = alert;
    }
    presenter->present(alert, true);
}

void UNUserNotificationCenter::answerPrompt(bool allowed) {
    std::vector<Waiting> waiting;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole list under the lock means each request is answered once; one that
        // arrives later starts over and finds the permission already written.
        waiting.swap(waiting_);
        prompt_.reset();
    }
    UNAuthorizationOptions granted;
    // One answer covers every waiting request, so their options are joined: alert (4) and badge
    // with sound (3) are kept as 7. The provisional bit is cleared because the person has now
    // given a full answer.
    for (auto& w : waiting) granted.rawValue |= w.options.rawValue;
    granted.rawValue &= ~UNAuthorizationOptions::provisional;
    // Written before the completions are queued, so they see the new status when they ask for the
    // settings.
    writeKept({allowed ? UNAuthorizationStatus::authorized : UNAuthorizationStatus::denied, granted});
    for (auto& w : waiting) {
        callbacks_.async([completion = std::move(w.completion), allowed] { completion(allowed, std::nullopt); });
    }
}

// Null before the first prompt, after an answer, or once the alert has been destroyed. It does not
// check that the alert is still on screen.
std::shared_ptr<ui::UIAlertController> UNUserNotificationCenter::presentedPrompt() const {
    std::lock_guard lock(mutex_);
    return prompt_.lock();
}

// The result tells only whether the permission allows delivery. True does not mean shown: that is
// settled later on the main queue, where the delegate may still hide the notification.
bool UNUserNotificationCenter::deliver(UNNotificationRequest request) {
    if (!allowsDelivery(readKept().status)) return false;
    if (request.identifier.empty()) request.identifier = foundation::UUID::random().uuidString();
    // The date is the moment of arrival, not of display.
    UNNotification notification{foundation::Date::now(), std::move(request)};
    std::weak_ptr<bool> alive = alive_;
    dispatch::DispatchQueue::main().async([this, alive, notification] {
        if (!alive.lock()) return;
        auto& application = ui::UIApplication::shared();
        if (application.applicationState() == ui::UIApplicationState::active) {
            presentInForeground(notification);
            return;
        }
        // Outside the foreground no delegate is asked and the badge is applied directly. The
        // optional is what is tested, so a badge of 0 also sets the number.
        if (auto badge = notification.request.content.badge) application.applicationIconBadgeNumber = *badge;
        std::lock_guard lock(mutex_);
        // The empty presentation marks a notification that arrived while the app was not active.
        delivered_.push_back({notification, std::nullopt});
    });
    return true;
}

void UNUserNotificationCenter::presentInForeground(UNNotification notification) {
    auto delegate = this->delegate();
    std::weak_ptr<bool> alive = alive_;
    // The delegate may copy this completion and call it later. All copies share the answered flag
    // through the pointer, which a plain captured bool would not do.
    auto decided = [this, alive, notification, answered = std::make_shared<bool>(false)](
                       UNNotificationPresentationOptions options) {
        if (*answered || !alive.lock()) return;  // a completion called twice counts once
        *answered = true;
        if (options.contains(UNNotificationPresentationOptions::badge) && notification.request.content.badge) {
            ui::UIApplication::shared().applicationIconBadgeNumber = *notification.request.content.badge;
        }
        // Badge alone (1) updates the icon but leaves no entry in the list; badge with banner (17)
        // does both.
        if (!options.isShown()) return;
        std::lock_guard lock(mutex_);
        delivered_.push_back({notification, options});
    };
    // No delegate counts as empty options, so the notification is neither listed nor applied to
    // the badge.
    if (!delegate) return decided({});
    delegate->userNotificationCenterWillPresent(*this, notification, decided);
}

bool UNUserNotificationCenter::tap(const std::string& identifier, const std::string& actionIdentifier) {
    std::optional<UNNotification> tapped;
    {
        std::lock_guard lock(mutex_);
        // Searched from the newest entry, so an empty identifier takes the latest one, and of
        // several with the same identifier the last delivered is chosen.
        for (auto it = delivered_.rbegin(); it != delivered_.rend(); ++it) {
            if (identifier.empty() || it->notification.request.identifier == identifier) {
                tapped = it->notification;
                // A reverse iterator's base() lies one element further on. In [A, B, C] with the
                // iterator at C, base() is the end and std::next(it).base() is C itself. The
                // search must stop here, as erasing invalidates the iterator.
                delivered_.erase(std::next(it).base());
                break;
            }
        }
    }
    if (!tapped) return false;
    std::weak_ptr<bool> alive = alive_;
    dispatch::DispatchQueue::main().async([this, alive, response = UNNotificationResponse{*tapped, actionIdentifier}] {
        if (!alive.lock()) return;
        auto& application = ui::UIApplication::shared();
        // A tap brings the app to the foreground first, so the delegate is told while the
        // application is already active.
        if (application.applicationState() != ui::UIApplicationState::active) application.becomeActive();
        // The delegate's completion is empty because nothing here waits for it. The entry was
        // removed at the tap, whether or not a delegate exists.
        if (auto delegate = this->delegate()) delegate->userNotificationCenterDidReceive(*this, response, [] {});
    });
    return true;
}

// Returns a copy, so the caller can go through it without the lock while deliveries and taps
// change the list.
std::vector<DeliveredNotification> UNUserNotificationCenter::deliveredNotifications() const {
    std::lock_guard lock(mutex_);
    return delivered_;
}

// Clears only what is listed now; a delivery still queued on the main queue is added afterwards.
void UNUserNotificationCenter::removeAllDeliveredNotifications() {
    std::lock_guard lock(mutex_);
    delivered_.clear();
}

}  // namespace notifications
