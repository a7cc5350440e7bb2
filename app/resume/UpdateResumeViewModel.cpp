/*
 * Holds the state behind the update screen and carries out the deletion of the resume. A tap on
 * the card becomes a preview model once its address has been checked, and a deletion runs as a
 * kept write that reports back only if the model still exists. isLoading ties the parts together:
 * both the deletion and a write begun on another screen set it, and a new deletion is refused
 * while it is true.
 */
#include "app/resume/UpdateResumeViewModel.h"

#include <limits>

#include "Analytics/Analytics.h"
#include "Analytics/TrackingEvent.h"
#include "UserProfileService/UserProfileService.h"
#include "app/apply/DocumentPreviewView.h"
#include "app/apply/ResumeCardView.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/KeptRequest.h"
#include "app/core/Localized.h"
#include "app/core/ScreenOfAThing.h"
#include "app/core/ShellLog.h"
#include "app/core/SignedInProfile.h"
#include "app/ui/ErrorBanner.h"
#include "app/ui/WebAddress.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/reactive/Fail.h"
#include "platform/ui/SystemControllers.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"

namespace kestrova {

// The wiring happens here and not in the constructor, because weak_from_this yields an empty
// pointer until a shared_ptr owns the object. The private Token keeps other code from constructing
// a model without this step.
std::shared_ptr<UpdateResumeViewModel> UpdateResumeViewModel::make(const Resume& resume) {
    auto model = std::make_shared<UpdateResumeViewModel>(Token{}, resume);
    std::weak_ptr<UpdateResumeViewModel> weak = model;
    model->followUploadOnItsWay();
    model->uploadedCvViewModel.didSelect
        .sink([weak](const ResumeCardViewModel::SelectionType& selection) {
            auto self = weak.lock();
            // Selections of another kind, or without an address, are ignored.
            if (!self || selection.kind != ResumeCardViewModel::SelectionType::Kind::preview || !selection.url) return;
            // The address comes from the server: only a web page is opened, and the log names
            // its scheme alone.
            if (!isWebPageAddress(*selection.url)) {
                if (auto logger = shell_detail::labelledLogger("UpdateResumeViewModel")) {
                    logger->warning("the resume address is not a web page", {{"scheme", selection.url->scheme().value_or("")}});
                }
                return;
            }
            using Preview = DocumentPreviewViewModel;
            self->resumePreviewViewModel.set(
                std::make_shared<Preview>(Preview::DocumentType::resume(Preview::PreviewType::preview(*selection.url))));
        })
        .store(model->cancellables_);
    return model;
}

// The texts and the ability to send mail are read once, at construction; a later change in the
// mail setup does not reach this model's support button.
UpdateResumeViewModel::UpdateResumeViewModel(Token, const Resume& resume)
    : bannerViewModel(*this, std::nullopt),
      resumePreviewViewModel(*this, nullptr),
      isLoading(*this, false),
      title(localized("update_resume_view_title")),
      uploadedCvViewModel(std::optional<Resume>(resume)),
      uploadFileButtonTitle(localized("update_resume_view_select_another_file_button_title")),
      deleteButtonTitle(localized("update_resume_delete_button_title")),
      supportViewModel(std::make_shared<SupportButtonViewModel>("cv_update_not_empty", ui::MFMailComposeViewController::canSendMail(),
                                                                DeviceClient::live())),
      redirectToCvdrop(redirectToCvdropSubject_.eraseToAnyPublisher()) {}

void UpdateResumeViewModel::removeResume() {
    // Covers more than a double tap: followUploadOnItsWay also sets isLoading, so a deletion
    // cannot start while an upload of the resume is still running.
    if (isLoading.get()) return;
    isLoading.set(true);
    const auto& env = AppEnvironment::current();
    if (!env.services->userProfile.deleteResume) environmentFieldMissing("services.userProfile.deleteResume");
    auto request = env.services->userProfile.deleteResume();
    std::weak_ptr<UpdateResumeViewModel> weak = weak_from_this();
    // A lost answer is read back: the deletion went through when the server's profile holds no resume.
    keepProfileWriteUntilDone(
        WriteKind::profile, kResumeThing, std::move(request), nullptr,
        [weak](bool failed) {
            // The request goes on without the screen; only the banner and the loading state need
            // the model.
            auto self = weak.lock();
            if (!self) return;
            if (failed) self->bannerViewModel.set(technicalErrorBanner());
            // Reset on success and failure alike, since a value left at true would block every
            // later attempt. Nothing navigates here: ResumeCoordinator changes the screen when the
            // session's profile no longer has a resume.
            self->isLoading.set(false);
        },
        [](const UserProfile& server) { return !server.resume; },
        WritesOnTheirWay::Telling::byScreen("refused_resume_deletion_message", "UpdateResumeViewModel",
                                            "Resume deletion", weak),
        true);
}

void UpdateResumeViewModel::followUploadOnItsWay() {
    // Her resume's last write, made from another screen (the file chooser pushed over this one
    // included), may be on its way whenever this screen shows: it waits for it.
    std::weak_ptr<UpdateResumeViewModel> weak = weak_from_this();
    // The reported state is copied straight into isLoading, so the end of the write releases the
    // delete button as well. Both make and each appearance of the screen call this.
    showThing(kResumeThing, weak, [weak](bool onItsWay) {
        if (auto self = weak.lock()) self->isLoading.set(onItsWay);
    });
}

void UpdateResumeViewModel::trackScreenViewed() const {
    const auto& analytics = AppEnvironment::current().analytics;
    // The same screen name is given to the support button in the constructor.
    analytics->track(TrackingEvent::screenViewed("cv_update_not_empty", std::nullopt, std::nullopt));
}

}  // namespace kestrova
