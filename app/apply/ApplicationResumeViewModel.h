#pragma once
// The resume block of the internal apply screens: the signed-in profile's resume in a card, its
// preview, and — when the profile has none — picking, confirming and uploading a PDF to the
// profile. The enclosing screen presents `sheet` and shows what `didFail` sends.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/apply/ApplicationSheet.h"
#include "app/apply/ResumeCardViewModel.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class ApplicationResumeViewModel : public reactive::ObservableObject {
public:
    ApplicationResumeViewModel();

    // Shows the block's failures in the enclosing screen's banner and its sheets as the screen's
    // sheet, for as long as `into` lives. One way: dismissing the screen's sheet leaves the
    // block's value alone.
    void forwardTo(reactive::Published<std::optional<lumaform::AlertBannerViewModel>>& banner,
                   reactive::Published<std::optional<ApplicationSheet>>& screenSheet, reactive::SubscriptionBag& into);

    reactive::Published<ResumeCardViewModel> resumeCardViewModel{*this, ResumeCardViewModel(std::nullopt)};
    // From the student's confirmation of a picked file until its upload has answered.
    reactive::Published<bool> isLoading{*this, false};
    reactive::Published<std::optional<ApplicationSheet>> sheet{*this, std::nullopt};
    std::string cvdropSubtitle;
    std::string fileHint;
    // A banner to show, or none to remove the one shown.
    reactive::AnyPublisher<std::optional<lumaform::AlertBannerViewModel>, reactive::Never> didFail;
    reactive::PassthroughSubject<std::optional<lumaform::AlertBannerViewModel>, reactive::Never> didFailSubject;

private:
    void show(const std::optional<Resume>& resume);
    void handle(const ResumeCardViewModel::SelectionType& selection);
    void startUpload();
    void handlePicked(const PDFDocumentPickerViewModel::Result& result);
    void confirmAndUpload(const DocumentData& document);
    void upload(const DocumentData& confirmed);
    void fail(const std::string& key);

    // Only the card on show is listened to: a replaced card is no longer on screen.
    reactive::AnyCancellable cardSelection_;
    // Lets work that may outlive the block (a file still being read) find out that it is gone.
    std::shared_ptr<ApplicationResumeViewModel*> self_ = std::make_shared<ApplicationResumeViewModel*>(this);
    // Each picker opened counts: a file read for one that another has replaced since is dropped.
    std::uint64_t pickersOpened_ = 0;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

// Whether the signed-in student has a stored resume, once per change of the profile (none while
// no profile is known): the apply screens enable their button on it.
reactive::AnyPublisher<bool, reactive::Never> signedInStudentHasResume();

}  // namespace kestrova
