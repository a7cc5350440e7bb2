/*
 * Drives the resume block from the session's profile to the card, and from a picked PDF back to
 * the profile. A selection on the card opens either a preview or the picker; a picked file is
 * checked, confirmed in a preview, then uploaded. A successful upload does not touch the card
 * itself: it publishes the returned profile to the session, and the subscription made in the
 * constructor rebuilds the card. Work that can outlive the block holds a weak pointer to self_ and
 * skips the block's state once it is gone.
 */
#include "app/apply/ApplicationResumeViewModel.h"

#include <functional>
#include <optional>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/EndedByItsRead.h"
#include "app/core/KeptRequest.h"
#include "app/core/Localized.h"
#include "app/core/ScreenOfAThing.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "app/ui/ErrorBanner.h"
#include "clients/Localization/Localization.h"
#include "monitoring/attribution/AttributionClient.h"
#include "services/Services/Services.h"

namespace kestrova {

// Sessions without a profile are filtered out before the profile is dereferenced, so signing out
// leaves the last card in place. Duplicates are dropped so that a session change with the same
// profile does not rebuild the card.
ApplicationResumeViewModel::ApplicationResumeViewModel()
    : cvdropSubtitle(localized("job_application_upload_cv_subtitle")), fileHint(localized("job_application_file_hint")) {
    didFail = didFailSubject.eraseToAnyPublisher();
    // The current session arrives at once: a signed-in student's card is ready before the first frame.
    AppEnvironment::current()
        .sessionManager->publisher
        .filter([](const Session& session) { return session.state.profile().has_value(); })
        .map([](const Session& session) { return *session.state.profile(); })
        .removeDuplicates()
        .sink([this](const UserProfile& profile) { show(profile.resume); })
        .store(cancellables);
    // Her resume's last write, made on another screen, may still be on its way: this card waits.
    showThing(kResumeThing, self_, [weak = std::weak_ptr<ApplicationResumeViewModel*>(self_)](bool onItsWay) {
        if (auto self = weak.lock()) (*self)->isLoading.set(onItsWay);
    });
}

void ApplicationResumeViewModel::show(const std::optional<Resume>& resume) {
    ResumeCardViewModel card(resume);
    // Subscribed before the card is published, so the card on show already has its listener. The
    // assignment also ends the subscription to the previous card.
    cardSelection_ = card.didSelect.sink([this](const ResumeCardViewModel::SelectionType& selection) { handle(selection); });
    resumeCardViewModel.set(card);
}

void ApplicationResumeViewModel::handle(const ResumeCardViewModel::SelectionType& selection) {
    if (selection.kind == ResumeCardViewModel::SelectionType::Kind::upload) {
        startUpload();
        return;
    }
    using Preview = DocumentPreviewViewModel;
    // Any selection other than an upload must carry a url, as it is dereferenced here.
    sheet.set(ApplicationSheet::documentPreview(
        std::make_shared<Preview>(Preview::DocumentType::resume(Preview::PreviewType::preview(*selection.url)))));
}

void ApplicationResumeViewModel::startUpload() {
    // Sending none removes the banner of an earlier failure before a new attempt.
    didFailSubject.send(std::nullopt);
    AppEnvironment::current().analytics->track(TrackingEvent::cvUploadButtonClick());
    std::weak_ptr<ApplicationResumeViewModel*> weak = self_;
    auto picker = std::make_shared<PDFDocumentPickerViewModel>(
        foundation::UUID::random(), std::vector<std::string>{PDFDocumentPickerViewModel::kPDFContentType},
        [weak, opened = ++pickersOpened_](const PDFDocumentPickerViewModel::Result& result) {
            auto self = weak.lock();
            // The counter is raised when the picker is made. If a first picker (1) is followed by
            // a second (2), a late result of the first finds 2 in pickersOpened_, differs, and is
            // dropped.
            if (self && (*self)->pickersOpened_ == opened) (*self)->handlePicked(result);
        });
    sheet.set(ApplicationSheet::documentPicker(picker));
}

void ApplicationResumeViewModel::handlePicked(const PDFDocumentPickerViewModel::Result& result) {
    if (const auto* document = std::get_if<DocumentData>(&result)) {
        // A null key means the document is acceptable. A refused one ends here with its banner,
        // before any confirmation is asked.
        if (const char* refusal = refusedDocumentMessageKey(*document)) return fail(refusal);
        confirmAndUpload(*document);
        return;
    }
    // Reached when the result holds no document, so the error alternative can be read. Cancelling
    // shows no banner.
    switch (std::get<PDFDocumentPickerViewModel::PickerError>(result)) {
        case PDFDocumentPickerViewModel::PickerError::fileToBig: fail("update_resume_view_file_too_big_error_message"); return;
        case PDFDocumentPickerViewModel::PickerError::unknown: didFailSubject.send(technicalErrorBanner()); return;
        case PDFDocumentPickerViewModel::PickerError::cancel: return;
    }
}

void ApplicationResumeViewModel::confirmAndUpload(const DocumentData& document) {
    using Preview = DocumentPreviewViewModel;
    auto preview = std::make_shared<Preview>(Preview::DocumentType::resume(Preview::PreviewType::confirmation(document)));
    preview->selectionResult
        .sink([this](const std::optional<DocumentData>& answer) {
            // The sheet closes on either answer. No document means the student declined; a loading
            // flag already up means a write on her resume is under way, and this confirmation then
            // starts no second one.
            sheet.set(std::nullopt);
            if (!answer || isLoading.get()) return;
            isLoading.set(true);
            upload(*answer);
        })
        .store(cancellables);
    sheet.set(ApplicationSheet::documentPreview(preview));
}

void ApplicationResumeViewModel::upload(const DocumentData& confirmed) {
    std::weak_ptr<ApplicationResumeViewModel*> weak = self_;
    const CvdropForm form{confirmed.filename, confirmed.data};
    // Should a late try of an earlier write on her resume land after this upload was answered: the
    // server holds this upload when its resume has this name and is not the one it held before.
    const auto before = signedInProfile();
    std::optional<Resume> previous = before ? before->resume : std::nullopt;
    // The name alone would not do: if "cv.pdf" is replaced by another "cv.pdf", the old resume
    // would already match. With no previous resume, any stored one of that name counts.
    std::function<bool(const UserProfile&)> holdsIt = [previous, fileName = form.fileName](const UserProfile& server) {
        return server.resume && server.resume->fileName == fileName && server.resume != previous;
    };
    // A quit keeps it by its file, which a launch reads again.
    const auto kept = keptResumeUpload(form.fileName, confirmed.fileURL.path(), previous);
    // Sends the same form again without the block's callbacks, so a repeat works with the screen
    // gone. It carries the same check and the same kept record as the first try.
    const auto uploadAgain = [form, holdsIt, kept] {
        keepProfileWriteUntilDone(WriteKind::profile, kResumeThing, AppEnvironment::current().services->userProfile.cvdrop(form),
                                  nullptr, nullptr, holdsIt, {}, false, {}, std::nullopt, kept);
    };
    // The upload runs to its end, the screen left or not; its profile reaches the session only
    // while that student is signed in.
    // No try answered: her profile is read back, and a resume it shows is the upload done.
    const auto entry = WritesOnTheirWay::shared().made(
        WriteKind::profile, currentSession(),
        WritesOnTheirWay::Telling::byScreen("refused_resume_upload_message", "ApplicationResumeViewModel", "Resume upload", weak), nullptr,
        profileReadBack(holdsIt));
    // Runs once the outcome is settled or given up as unknown. An unknown outcome is tracked as a
    // failure too, though it shows no banner here, and tracking does not depend on the block still
    // existing. The loading flag is lowered in every case, or the card would keep waiting.
    auto end = endedByItsRead(entry, [weak](KeptEnd end) {
        auto self = weak.lock();
        if (end.failed) {
            // Still unknown: the registry tells her it may not have been saved; a banner of ours
            // would tell it twice, and as a failure.
            if (self && !end.outcomeUnknown) (*self)->didFailSubject.send(technicalErrorBanner());
            AppEnvironment::current().analytics->track(TrackingEvent::cvUploadStatus(TrackingEvent::CvUploadResult::failure));
        }
        if (self) (*self)->isLoading.set(false);
    });
    // The sender is captured as the upload starts, not when the answer arrives, so the profile is
    // published under the student who sent it even if the session has changed meanwhile.
    keepUntilDone(
        AppEnvironment::current().services->userProfile.cvdrop(form),
        [sender = sessionOwner()](const UserProfile& profile) {
            const auto& env = AppEnvironment::current();
            env.analytics->track(TrackingEvent::cvUploadStatus(TrackingEvent::CvUploadResult::success));
            env.attributionClient->trackEvent(AttributionClient::Event::resumeUploaded);
            publishProfile(profile, sender);
        },
        std::move(end.onEnd),
        std::move(end.as)
            .on(kResumeThing, profileReadBack(holdsIt))
            .lastChangeCheckedBy(profileReadBack(holdsIt), uploadAgain, kept));
}

void ApplicationResumeViewModel::fail(const std::string& key) {
    didFailSubject.send(errorBannerFor(key));
}

// Both targets are captured by reference, so they must outlive the subscriptions stored in the
// bag. An empty value is forwarded as well: it clears the screen's banner or closes its sheet.
void ApplicationResumeViewModel::forwardTo(reactive::Published<std::optional<lumaform::AlertBannerViewModel>>& banner,
                                           reactive::Published<std::optional<ApplicationSheet>>& screenSheet,
                                           reactive::SubscriptionBag& into) {
    didFail.sink([&banner](const std::optional<lumaform::AlertBannerViewModel>& value) { banner.set(value); }).store(into);
    sheet.publisher().sink([&screenSheet](const std::optional<ApplicationSheet>& value) { screenSheet.set(value); }).store(into);
}

// Duplicates are removed on the whole profile, before it is reduced to a bool. A changed name with
// the resume untouched therefore sends true a second time, and subscribers must accept repeated
// values.
reactive::AnyPublisher<bool, reactive::Never> signedInStudentHasResume() {
    return AppEnvironment::current()
        .sessionManager->publisher.filter([](const Session& session) { return session.state.profile().has_value(); })
        .map([](const Session& session) { return *session.state.profile(); })
        .removeDuplicates()
        .map([](const UserProfile& profile) { return profile.resume.has_value(); })
        .eraseToAnyPublisher();
}

}  // namespace kestrova
