#pragma once
// The editor of the message to the recruiter: the text being typed, its live counter, and the
// message handed back each time the student saves it. At most 1000 characters can be saved.
#include <cstddef>
#include <string>

#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class ApplicationMessageInputViewModel : public reactive::ObservableObject {
public:
    static constexpr std::size_t kMessageLimit = 1000;

    // `message`: the message saved so far, empty when there is none.
    explicit ApplicationMessageInputViewModel(std::string message);

    reactive::Published<std::string> messageLimit{*this, std::string()};
    reactive::Published<std::string> message;
    std::string title;
    std::string saveButtonTitle;
    std::string messagePlaceholder;
    // The saved message, exactly as typed, once per save.
    reactive::AnyPublisher<std::string, reactive::Never> didSave;

    // 1 to 1000 characters: the only messages that can be saved.
    bool isInRange() const;
    bool isOverLimit() const;
    // Sends the message when it is in range; false (nothing sent) otherwise.
    bool save();
    void trackScreenViewed();

private:
    reactive::PassthroughSubject<std::string, reactive::Never> didSaveSubject_;
    reactive::SubscriptionBag cancellables_;
};

// User-perceived characters (extended grapheme clusters) of a UTF-8 text.
std::size_t userPerceivedLength(const std::string& text);
// The counter shown above the editor for a message.
std::string messageLimitText(const std::string& message);

}  // namespace kestrova
