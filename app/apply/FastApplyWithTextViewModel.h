#pragma once
// Fast apply with a message: the profile's resume and a message to the recruiter written in the
// editor sheet, sent with one tap. The button waits for both.
#include <memory>
#include <optional>
#include <string>

#include "app/apply/FastApplyViewModel.h"
#include "app/jobs/ApplicationData.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class FastApplyWithTextViewModel : public FastApplyViewModel {
public:
    // The saved message (never empty), or none yet.
    struct ContentType {
        std::optional<std::string> text;
        static ContentType message(std::string text) { return {std::move(text)}; }
        static ContentType placeholder() { return {}; }
        bool isMessage() const { return text.has_value(); }
        bool operator==(const ContentType&) const = default;
    };

    explicit FastApplyWithTextViewModel(const ApplicationData& applicationData, std::weak_ptr<JobAdSaveManager> applications = {});

    reactive::Published<ContentType> content{*this, ContentType::placeholder()};
    std::string messageSubtitle;

    // Opens the editor with the message saved so far.
    void presentMessageInput();
    // Sends the application; nothing without a message, nor while one is on its way.
    void apply();

private:
    // The open editor's save subscription; a new editor replaces it. Last: it ends before `content`.
    reactive::AnyCancellable messageInputCancellable_;
};

}  // namespace kestrova
