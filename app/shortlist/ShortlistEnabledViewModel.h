#pragma once
// The shortlist-enabled screen's models: the screen's (texts, cards, the close signal and its
// screen-view tracking) and the notification card's, which follows the push authorisation and
// asks for it when its switch is turned on.
#include <memory>
#include <optional>
#include <string>

#include "AnimationView/KestrovaAnimation.h"
#include "app/core/NotificationSystem.h"
#include "app/shortlist/ShortlistEnabledCardView.h"
#include "app/shortlist/ShortlistEnabledExperienceCardViewModel.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

class ShortlistEnabledNotificationCardViewModel : public reactive::ObservableObject,
                                                  public std::enable_shared_from_this<ShortlistEnabledNotificationCardViewModel> {
public:
    struct State {
        enum class Kind { disabled, enabled };
        Kind kind = Kind::disabled;
        ShortlistEnabledCardViewModel card;
        // The switch's title; `disabled` only.
        std::optional<std::string> toggleTitle;
        bool operator==(const State&) const = default;
    };

    // Follows the notification system's known statuses.
    static std::shared_ptr<ShortlistEnabledNotificationCardViewModel> make();

    // None until a status is known.
    reactive::Published<std::optional<State>> state;
    reactive::Published<bool> isPushEnabled;

    // The switch: turning it on asks for the authorisation; turning it off asks nothing.
    void setPushEnabled(bool isEnabled);

private:
    struct Token {};

public:
    explicit ShortlistEnabledNotificationCardViewModel(Token);

private:
    void requestPushAuthorization();
    reactive::AnyPublisher<NotificationSystem::AuthorizationStatus, reactive::Never> handleAuthorizationStatus(
        NotificationSystem::AuthorizationStatus status);
    void handleAuthorizationResult(NotificationSystem::AuthorizationStatus status);

    // The running permission request; a new one replaces it.
    reactive::AnyCancellable cancellable_;
    reactive::AnyCancellable statusCancellable_;
};

class ShortlistEnabledViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<ShortlistEnabledViewModel> {
public:
    ShortlistEnabledViewModel();

    reactive::Published<std::shared_ptr<ShortlistEnabledExperienceCardViewModel>> experienceCardViewModel;
    const std::string title;
    const KestrovaAnimation animationName = KestrovaAnimation::confetti;
    const ShortlistEnabledCardViewModel visibilityCardViewModel;
    const ShortlistEnabledCardViewModel interestedOnJobCardViewModel;
    const std::shared_ptr<ShortlistEnabledNotificationCardViewModel> notificationCardViewModel;
    reactive::PassthroughSubject<reactive::Unit> didCloseSubject;
    // One value each time the student closes the screen.
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didClose;

    // Each time the screen is shown: "became_shortlistable", "complete" when the profile has an
    // experience and notifications are authorised, else "missing_info", again for every later
    // change of either. A new appearance replaces the previous tracking, so one change is
    // tracked once.
    void trackScreenView();

private:
    reactive::AnyCancellable trackingCancellable_;
};

}  // namespace kestrova
