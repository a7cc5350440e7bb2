/*
 * Holds the recruiter message and sends it: the editor's save event writes the content, and apply
 * formats that content and passes it to the base class.
 */
#include "app/apply/FastApplyWithTextViewModel.h"

#include "app/apply/ApplicationMessageInputViewModel.h"
#include "app/core/Localized.h"

namespace kestrova {

FastApplyWithTextViewModel::FastApplyWithTextViewModel(const ApplicationData& applicationData,
                                                        std::weak_ptr<JobAdSaveManager> applications)
    : FastApplyViewModel(applicationData, std::move(applications)), messageSubtitle(localized("simplified_job_application_recruiter_message_subtitle")) {
    followOwnInput(content.publisher().map([](const ContentType& value) { return value.isMessage(); }));
}

void FastApplyWithTextViewModel::presentMessageInput() {
    const auto& current = content.get();
    auto editor = std::make_shared<ApplicationMessageInputViewModel>(current.text.value_or(""));
    messageInputCancellable_ = editor->didSave.sink([this](const std::string& text) {
        // Saving an empty text returns to the placeholder, so a set text is never empty. Saving
        // "Hi" and then "" leaves no message, and apply returns early.
        content.set(text.empty() ? ContentType::placeholder() : ContentType::message(text));
    });
    sheet.set(ApplicationSheet::messageInput(editor));
}

void FastApplyWithTextViewModel::apply() {
    const auto message = content.get().text;
    // A second tap while the application is on its way would send it twice.
    if (!message || isLoading.get()) return;
    send(FastApplyFormat::text(*message));
}

}  // namespace kestrova
