/*
 * Takes a resume from the phone button to the server, one step at a time. openDocumentPicker()
 * shows the picker, its result goes to handlePicked(), and an accepted document goes on to
 * confirmAndUpload(), which sends it once the preview is confirmed. `isLoading` closes this path
 * while a resume write runs, whether it began here or on another screen. Callbacks hold the model
 * weakly: analytics are still told of an upload's end without it, but the banner, the loading flag
 * and `didFinish` need it alive. The model must be owned by a shared_ptr, as make() arranges.
 */
#include "app/resume/CvdropViewModel.h"

#include "Analytics/Analytics.h"
#include "Analytics/TrackingEvent.h"
#include "UserProfileService/UserProfileService.h"
#include "app/apply/DocumentPreviewViewModel.h"
#include "app/apply/TwoClicksApplyView.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/KeptRequest.h"
#include "app/core/Localized.h"
#include "app/core/ScreenOfAThing.h"
#include "app/core/SignedInProfile.h"
#include "app/ui/ErrorBanner.h"
#include "app/ui/ORSeparatorView.h"
#include "app/ui/ShareButton.h"
#include "clients/Localization/Localization.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/reactive/Fail.h"
#include "platform/ui/SystemControllers.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

// Profile and language are read once, so the link keeps the values it had when the model was made.
// Without a signed-in profile a default-constructed id takes the user's place, and the model can
// still be built.
std::shared_ptr<ActivityViewModel> shareModel() {
    const auto profile = signedInProfile();
    const auto userId = profile ? profile->userId : foundation::UUID();
    const auto& localization = AppEnvironment::current().localization;
    const auto language = localization->language();
    return std::make_shared<ActivityViewModel>(ActivityViewModel::Activity::cvdropUrl(userId, language));
}

}  // namespace

// Following the upload can't move into the constructor: weak_from_this() is empty until the
// shared_ptr owns the object, and the callback would never find its model.
std::shared_ptr<CvdropViewModel> CvdropViewModel::make() {
    auto model = std::make_shared<CvdropViewModel>(Token{});
    model->followUploadOnItsWay();
    return model;
}

void CvdropViewModel::followUploadOnItsWay() {
    // Her resume's last write, made from another screen, may be on its way whenever this screen
    // shows: it waits for it.
    std::weak_ptr<CvdropViewModel> weak = weak_from_this();
    // confirmAndUpload() files its write under the same kResumeThing key. The flag is set both
    // ways, so the end of the write opens the button again.
    showThing(kResumeThing, weak, [weak](bool onItsWay) {
        if (auto self = weak.lock()) self->isLoading.set(onItsWay);
    });
}

CvdropViewModel::CvdropViewModel(Token)
    : bannerViewModel(*this, std::nullopt),
      sheet(*this, std::nullopt),
      isLoading(*this, false),
      title(localized("upload_resume_mode_view_title")),
      uploadFromPhoneTitle(localized("upload_resume_mode_view_phone_title")),
      uploadFromPhoneDescription(localized("upload_resume_mode_view_phone_description")),
      uploadFromPhoneButtonTitle(localized("upload_resume_mode_view_phone_button_title")),
      uploadFromPhoneFileSize(localized("update_resume_view_max_file_size_text")),
      uploadfromPhoneFileFormat(localized("update_resume_view_file_format_text")),
      shareLinkTitle(localized("upload_resume_mode_view_mail_title")),
      shareLinkDescription(localized("upload_resume_mode_view_mail_description")),
      shareViewModel(shareModel()),
      supportViewModel(std::make_shared<SupportButtonViewModel>("cv_upload_options", ui::MFMailComposeViewController::canSendMail(),
                                                                DeviceClient::live())),
      didFinish(didFinishSubject_.eraseToAnyPublisher()) {}

void CvdropViewModel::openDocumentPicker() {
    // Tested before anything changes, so a refused tap leaves the banner, the count and the
    // analytics as they were.
    if (isLoading.get()) return;
    // An error from an earlier pick must not stand over the new one.
    bannerViewModel.set(std::nullopt);
    const auto& analytics = AppEnvironment::current().analytics;
    analytics->track(TrackingEvent::cvUploadButtonClick());
    std::weak_ptr<CvdropViewModel> weak = weak_from_this();
    // The count is raised as the closure is made, and the closure keeps its own copy. The first
    // picker holds 1; opening a second makes the member 2, so a late result from the first
    // compares 2 with 1 and is dropped.
    auto picker = std::make_shared<PDFDocumentPickerViewModel>(
        foundation::UUID::random(), std::vector<std::string>{PDFDocumentPickerViewModel::kPDFContentType},
        [weak, opened = ++pickersOpened_](const PDFDocumentPickerViewModel::Result& result) {
            auto self = weak.lock();
            if (self && self->pickersOpened_ == opened) self->handlePicked(result);
        });
    sheet.set(ApplicationSheet::documentPicker(picker));
}

void CvdropViewModel::handlePicked(const PDFDocumentPickerViewModel::Result& result) {
    if (const auto* document = std::get_if<DocumentData>(&result)) {
        // A null key means that nothing speaks against the document; otherwise the key picks the
        // banner's text and no preview opens.
        if (const char* refusal = refusedDocumentMessageKey(*document)) return showError(refusal);
        confirmAndUpload(*document);
        return;
    }
    switch (std::get<PDFDocumentPickerViewModel::PickerError>(result)) {
        case PDFDocumentPickerViewModel::PickerError::fileToBig: showError("update_resume_view_file_too_big_error_message"); return;
        case PDFDocumentPickerViewModel::PickerError::unknown: bannerViewModel.set(technicalErrorBanner()); return;
        // Cancelling is not an error, so no banner is shown.
        case PDFDocumentPickerViewModel::PickerError::cancel: return;
    }
}

void CvdropViewModel::showError(const char* key) { bannerViewModel.set(errorBannerFor(key)); }

// Shows the document for confirmation and uploads it only on a positive answer. The subscription
// lives in `previews_`, so it lasts no longer than the model.
void CvdropViewModel::confirmAndUpload(const DocumentData& document) {
    using Preview = DocumentPreviewViewModel;
    auto preview = std::make_shared<Preview>(Preview::DocumentType::resume(Preview::PreviewType::confirmation(document)));
    std::weak_ptr<CvdropViewModel> weak = weak_from_this();
    // Drops the subscription to an earlier preview, whose late answer could otherwise start an
    // upload of the wrong file.
    previews_.clear();
    preview->selectionResult
        .sink([weak](const std::optional<DocumentData>& answer) {
            auto self = weak.lock();
            if (!self) return;
            // Either answer closes the preview, so this comes before the answer is looked at.
            self->sheet.set(std::nullopt);
            // An empty answer means the document was not confirmed. Loading is tested again
            // because another write may have been noticed while the preview was open; setting the
            // flag right after also stops a repeated answer from sending the file twice.
            if (!answer || self->isLoading.get()) return;
            self->isLoading.set(true);
            const auto& env = AppEnvironment::current();
            if (!env.services->userProfile.cvdrop) environmentFieldMissing("services.userProfile.cvdrop");
            auto request = env.services->userProfile.cvdrop(CvdropForm{answer->filename, answer->data});
            // A lost answer is read back: the upload went through when the server's profile holds
            // a resume of that name other than the one it held before.
            const auto before = signedInProfile();
            // Taken before the request is handed over, since a successful upload replaces the
            // session's profile and the old resume could no longer be compared.
            std::optional<Resume> previous = before ? before->resume : std::nullopt;
            // The name alone can't tell when a file is sent again under the same name. If the
            // server still holds a resume equal to `previous`, this is false; if there was none
            // before and the server now holds one with the sent name, it is true.
            std::function<bool(const UserProfile&)> carriedOut = [previous, fileName = answer->filename](const UserProfile& server) {
                return server.resume && server.resume->fileName == fileName && server.resume != previous;
            };
            // The upload runs to its end: its profile reaches the session even when the screen
            // is gone by then.
            keepProfileWriteUntilDone(
                WriteKind::profile, kResumeThing, std::move(request),
                [weak](const UserProfile&) {
                    // The environment is read afresh, as this may run long after the tap. Tracking
                    // comes before the weak model is tried, so a success is counted even when the
                    // screen has gone.
                    const auto& env = AppEnvironment::current();
                    env.analytics->track(TrackingEvent::cvUploadStatus(TrackingEvent::CvUploadResult::success));
                    if (env.attributionClient->trackEvent) {
                        env.attributionClient->trackEvent(AttributionClient::Event::resumeUploaded);
                    }
                    if (auto self = weak.lock()) self->didFinishSubject_.send(reactive::Unit{});
                },
                [weak](bool failed) {
                    auto self = weak.lock();
                    if (failed) {
                        const auto& analytics = AppEnvironment::current().analytics;
                        analytics->track(TrackingEvent::cvUploadStatus(TrackingEvent::CvUploadResult::failure));
                        if (self) self->bannerViewModel.set(technicalErrorBanner());
                    }
                    // Reached on failure and success alike; left out of either, the button would
                    // stay disabled. The banner is set first, so the error is in place when
                    // loading ends.
                    if (self) self->isLoading.set(false);
                },
                std::move(carriedOut), WritesOnTheirWay::Telling::byScreen("refused_resume_upload_message",
                                                                           "CvdropViewModel", "Resume upload", weak));
        })
        .store(previews_);
    // Set last, once the subscription exists, so no answer can come before someone listens. It
    // replaces the picker in the same slot.
    sheet.set(ApplicationSheet::documentPreview(preview));
}

void CvdropViewModel::trackScreenViewed() const {
    const auto& analytics = AppEnvironment::current().analytics;
    analytics->track(TrackingEvent::screenViewed("cv_upload_options", std::nullopt, std::nullopt));
}

}  // namespace kestrova
