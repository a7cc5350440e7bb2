/*
 * Holds the message being typed and derives the rest from it: counter text, range checks and the
 * tracked screen state. Each change of the message passes through a subscription that rewrites the
 * counter. Limits are measured in user-perceived characters, not bytes, and a save sends the text
 * out unchanged.
 */
#include "app/apply/ApplicationMessageInputViewModel.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

// Walks the grapheme boundaries and counts the steps. An "e" followed by a combining accent is
// three bytes and two scalars, yet counts as 1. The root locale keeps the count independent of the
// device's language.
std::size_t userPerceivedLength(const std::string& text) {
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without the break rules every scalar counts as one character.
    if (U_FAILURE(status)) return static_cast<std::size_t>(unicode.countChar32());
    characters->setText(unicode);
    std::size_t count = 0;
    // first() stands at offset 0 and is not counted. For "ab", next() gives 1, 2, then DONE, so
    // the count is 2; an empty text gives DONE at once, so 0.
    characters->first();
    while (characters->next() != icu::BreakIterator::DONE) ++count;
    return count;
}

std::string messageLimitText(const std::string& message) {
    return localized(
        "message_to_recruiter_text_limit", std::nullopt, {{"current_text_size", std::to_string(userPerceivedLength(message))}});
}

ApplicationMessageInputViewModel::ApplicationMessageInputViewModel(std::string initialMessage)
    : message(*this, std::move(initialMessage)) {
    messageLimit.set(messageLimitText(message.get()));
    title = localized("message_to_recruiter_view_title");
    saveButtonTitle = localized("button_save_text");
    messagePlaceholder = localized("message_to_recruiter_text_hint");
    didSave = didSaveSubject_.eraseToAnyPublisher();
    // The closure captures this, so its subscription lives in the last declared member, which is
    // destroyed before the counter it writes to.
    message.publisher().sink([this](const std::string& text) { messageLimit.set(messageLimitText(text)); }).store(cancellables_);
}

bool ApplicationMessageInputViewModel::isInRange() const {
    // Nothing is trimmed: three spaces have length 3 and can be saved.
    const auto length = userPerceivedLength(message.get());
    return length >= 1 && length <= kMessageLimit;
}

// Not the opposite of isInRange(): an empty message is neither in range nor over the limit.
bool ApplicationMessageInputViewModel::isOverLimit() const { return userPerceivedLength(message.get()) > kMessageLimit; }

bool ApplicationMessageInputViewModel::save() {
    if (!isInRange()) return false;
    didSaveSubject_.send(message.get());
    return true;
}

void ApplicationMessageInputViewModel::trackScreenViewed() {
    AppEnvironment::current().analytics->track(TrackingEvent::screenViewed(
        "cover_letter_text", message.get().empty() ? "cover_letter_empty" : "cover_letter_filled", std::nullopt));
}

}  // namespace kestrova
