#pragma once
// The user-notification centre of this machine: authorisation with a permission prompt the person
// answers, the notifications that arrive (from the driver, tests or a push stand-in), and the
// delegate told of those that arrive in the foreground and of the person's taps.
//
// The person's answer is kept, as the system keeps it, in "notifications/authorization.json"
// under KESTROVA_HOME (read at each use, so every centre over the same home agrees): a second
// request does not prompt again. Completions of requestAuthorization and getNotificationSettings
// run on the centre's own serial queue, as the system answers on its own; the delegate is told on
// the main queue.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSError.h"
#include "platform/notifications/UNNotification.h"

namespace ui {
class UIAlertController;
}

namespace notifications {

inline const std::string UNErrorDomain = "UNErrorDomain";
enum class UNErrorCode : int { notificationsNotAllowed = 1 };

// One delivered notification as the system lists it.
struct DeliveredNotification {
    UNNotification notification;
    // How the foreground delegate chose to show it; nothing when it came in the background.
    std::optional<UNNotificationPresentationOptions> presentation;
};

class UNUserNotificationCenter {
public:
    // The process's centre.
    static UNUserNotificationCenter& current();
    // A centre over the given state folder; empty means "<KESTROVA_HOME>/notifications" at each use.
    explicit UNUserNotificationCenter(std::filesystem::path stateFolder = {});
    ~UNUserNotificationCenter();
    UNUserNotificationCenter(const UNUserNotificationCenter&) = delete;
    UNUserNotificationCenter& operator=(const UNUserNotificationCenter&) = delete;

    // Held weakly, as the system holds it.
    void setDelegate(std::weak_ptr<UNUserNotificationCenterDelegate> delegate);
    std::shared_ptr<UNUserNotificationCenterDelegate> delegate() const;

    // Undecided: the prompt goes up on the key window's top controller and the completion waits
    // for the answer (requests made meanwhile share that one prompt). Already decided: answered at
    // once with the decision. Provisional options, while undecided, grant quiet delivery without a
    // prompt; a later request without them prompts for the full permission. With no window to
    // prompt on, the completion gets the error notificationsNotAllowed and nothing is kept.
    void requestAuthorization(UNAuthorizationOptions options,
                              std::function<void(bool granted, std::optional<foundation::NSError>)> completion);
    void getNotificationSettings(std::function<void(UNNotificationSettings)> completion);
    // The same, answered on the calling thread.
    UNNotificationSettings notificationSettings() const;

    // ---- A notification arrives (driver, tests, push stand-in). Callable from any thread.
    // With the application active, the delegate decides how it shows; otherwise it goes to the
    // list. Without permission it is dropped and returns false. An empty identifier gets a new one.
    bool deliver(UNNotificationRequest request);
    // The person taps a listed notification (the latest when `identifier` is empty): it leaves the
    // list, the application becomes active and the delegate receives the response. False when
    // there is no such notification.
    bool tap(const std::string& identifier = {},
             const std::string& actionIdentifier = UNNotificationDefaultActionIdentifier);

    std::vector<DeliveredNotification> deliveredNotifications() const;
    void removeAllDeliveredNotifications();

    // ---- The prompt's texts, in the person's language, and the prompt on screen (nothing when none is up).
    static std::string allowButtonTitle();
    static std::string dontAllowButtonTitle();
    std::string promptTitle() const;
    static std::string promptMessage();
    std::shared_ptr<ui::UIAlertController> presentedPrompt() const;
    // Forgets the kept answer, as reinstalling the app does.
    void resetAuthorization();

private:
    struct Waiting {
        UNAuthorizationOptions options;
        std::function<void(bool, std::optional<foundation::NSError>)> completion;
    };
    std::filesystem::path stateFile() const;
    struct Kept {
        UNAuthorizationStatus status = UNAuthorizationStatus::notDetermined;
        UNAuthorizationOptions options;
    };
    Kept readKept() const;
    void writeKept(const Kept& kept) const;
    void showPrompt();
    void answerPrompt(bool allowed);
    void presentInForeground(UNNotification notification);

    std::filesystem::path stateFolder_;
    dispatch::DispatchQueue callbacks_;
    mutable std::mutex mutex_;
    std::weak_ptr<UNUserNotificationCenterDelegate> delegate_;
    std::vector<Waiting> waiting_;
    std::weak_ptr<ui::UIAlertController> prompt_;
    std::vector<DeliveredNotification> delivered_;
    // Guards callbacks queued to the main queue against a centre that has gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace notifications
