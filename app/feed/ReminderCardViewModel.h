#pragma once
// A prompt card of the home feed asking the student to do one thing: add a resume, opt in to
// shortlist offers, allow push notifications or turn them back on in the system settings. The
// home feed creates the model with the action of its kind; the card tracks its first display and
// each tap, then runs that action.
#include <functional>
#include <memory>
#include <string>

#include "Analytics/TrackingEvent.h"
#include "app/core/AccessibilityIdentifier.h"

namespace kestrova {

class ReminderCardViewModel {
public:
    enum class ReminderType { resume, shortlistOptin, enableNotification, disabledNotification };

    // Texts are localized now, once per model.
    ReminderCardViewModel(ReminderType type, std::function<void()> didSelect);

    std::string iconName;
    std::string title;
    std::string subTitle;
    std::string fakeButtonTitle;
    std::function<void()> didSelect;
    ReminderType type;

    TrackingEvent::FeedCardType cardType() const;
    AccessibilityIdentifier::ReminderCardAccessibilityIdentifier identifier() const;

    // The card's button: the click is tracked before the action runs.
    void didTap();
    // The card came on screen: tracked the first time only.
    void didAppear();

    // Cards of the same kind are the same card, whatever their actions.
    bool operator==(const ReminderCardViewModel& other) const { return type == other.type; }

private:
    bool isDisplayed = false;
};

}  // namespace kestrova
