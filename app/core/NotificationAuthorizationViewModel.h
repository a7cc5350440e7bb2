#pragma once
// The pre-prompt for push notifications: it explains their value before the system's permission
// dialog. Every text is fixed when the model is made; each presentation makes its own model.
#include <functional>
#include <string>
#include <vector>

#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"

namespace kestrova {

class NotificationAuthorizationViewModel : public reactive::ObservableObject {
public:
    NotificationAuthorizationViewModel();

    std::string title;
    std::vector<std::string> body;
    std::string image = "enable_notification_illustration";
    std::string skipButtonTitle;
    std::string authorizationButtonTitle;

    // Asks the system for permission (it prompts only while nothing is decided), tracks the
    // answer, registers for remote notifications when allowed, then calls `completion` on the
    // main queue. Released before the answer, the model does nothing with it.
    void authorize(std::function<void()> completion);
    // The person skipped the prompt.
    void skip();
    // She answered it (allowed or skipped): a prompt taken down otherwise, with the screen a link
    // replaced, was never answered.
    bool answered() const { return answered_; }

private:
    bool answered_ = false;
    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
