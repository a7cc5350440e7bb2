#pragma once
// Fast apply with a cover letter: the profile's resume and a PDF cover letter picked here, sent
// with one tap. The button waits for both.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/apply/CoverLetterCardViewModel.h"
#include "app/apply/DocumentData.h"
#include "app/apply/FastApplyViewModel.h"
#include "app/jobs/ApplicationData.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class FastApplyWithCoverLetterViewModel : public FastApplyViewModel {
public:
    explicit FastApplyWithCoverLetterViewModel(const ApplicationData& applicationData, std::weak_ptr<JobAdSaveManager> applications = {});

    reactive::Published<CoverLetterCardViewModel> coverLetterCardViewModel{*this, CoverLetterCardViewModel(std::nullopt)};
    // The confirmed cover letter; once picked it stays for the screen's life.
    reactive::Published<std::optional<DocumentData>> coverLetter{*this, std::nullopt};
    std::string coverLetterSubtitle;
    std::string fileHint;

    // Sends the application; nothing without a cover letter, nor while one is on its way.
    void apply();

private:
    void handle(const CoverLetterCardViewModel::SelectionType& selection);
    void presentPicker();
    void handlePicked(const PDFDocumentPickerViewModel::Result& result);
    void confirm(const DocumentData& document);

    reactive::AnyCancellable coverLetterCardCancellable_;
    std::shared_ptr<FastApplyWithCoverLetterViewModel*> self_ = std::make_shared<FastApplyWithCoverLetterViewModel*>(this);
    // Each picker opened counts: a file read for one that another has replaced since is dropped.
    std::uint64_t pickersOpened_ = 0;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag):
    // the cover letter's own; the shared ones live in the base.
    reactive::SubscriptionBag coverLetterCancellables_;
};

}  // namespace kestrova
