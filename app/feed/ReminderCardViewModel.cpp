/*
 * Maps a reminder kind to what its card shows, how analytics counts it and how accessibility
 * identifies it. The constructor resolves the icon and texts once; afterwards a tap or an
 * appearance sends an event carrying the card type, and a tap then runs the action given at
 * construction. The two notification kinds share one result in every mapping, so only that action
 * tells them apart.
 */
#include "app/feed/ReminderCardViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

namespace {

using Type = ReminderCardViewModel::ReminderType;

// The environment is looked up on each call, so an event goes to the analytics current at that
// moment, not at the card's creation.
void track(const TrackingEvent& event) {
    AppEnvironment::current().analytics->track(event);
}

// Holds the icon name as is and the texts as localization keys; all point to string literals, so
// they stay valid after content() returns.
struct Content {
    const char* icon;
    const char* title;
    const char* subtitle;
    const char* button;
};

Content content(Type type) {
    switch (type) {
        case Type::resume:
            return {"cv_upload", "missing_resume_card_title", "missing_resume_card_subtitle",
                    "missing_resume_card_fake_button_title"};
        case Type::shortlistOptin:
            return {"optin_binoculars", "shortlist_optin_card_title", "shortlist_optin_card_subtitle",
                    "shortlist_optin_card_fake_button_title"};
        case Type::enableNotification:
        case Type::disabledNotification:
            break;
    }
    // Both notification kinds look the same; only their actions differ.
    return {"notification_bell", "enable_push_notification_card_title", "enable_push_notification_card_subtitle",
            "enable_push_notification_card_fake_button_title"};
}

}  // namespace

ReminderCardViewModel::ReminderCardViewModel(ReminderType reminderType, std::function<void()> action)
    : didSelect(std::move(action)), type(reminderType) {
    const auto texts = content(reminderType);
    iconName = texts.icon;
    title = localized(texts.title);
    subTitle = localized(texts.subtitle);
    fakeButtonTitle = localized(texts.button);
}

// For example, disabledNotification breaks out of the switch and returns notification, just as
// enableNotification does, so the events do not distinguish the two.
TrackingEvent::FeedCardType ReminderCardViewModel::cardType() const {
    switch (type) {
        case Type::resume:
            return TrackingEvent::FeedCardType::resume;
        case Type::shortlistOptin:
            return TrackingEvent::FeedCardType::shortlistOptin;
        case Type::enableNotification:
        case Type::disabledNotification:
            break;
    }
    return TrackingEvent::FeedCardType::notification;
}

// Must group the kinds as cardType() does if identifiers and events are to match.
AccessibilityIdentifier::ReminderCardAccessibilityIdentifier ReminderCardViewModel::identifier() const {
    using Id = AccessibilityIdentifier::ReminderCardAccessibilityIdentifier;
    switch (type) {
        case Type::resume:
            return Id::resume;
        case Type::shortlistOptin:
            return Id::shortlistOptin;
        case Type::enableNotification:
        case Type::disabledNotification:
            break;
    }
    return Id::notification;
}

void ReminderCardViewModel::didTap() {
    track(TrackingEvent::feedCardClicked(cardType()));
    // The action may rebuild the feed and release this card: run a copy.
    if (auto action = didSelect) action();
}

void ReminderCardViewModel::didAppear() {
    // The flag is never reset, but it belongs to this model: a new model for the same kind tracks
    // its first display again.
    if (isDisplayed) return;
    isDisplayed = true;
    track(TrackingEvent::feedCardDisplayed(cardType()));
}

}  // namespace kestrova
