#pragma once
// Fast apply with a cover letter: the profile's resume and a PDF cover letter picked here, sent
// with one tap. The button waits for both.
#include <memory>
#include <optional>
#include <string>

#include "Analytics/ContentContext.h"
#include "app/apply/ApplicationResumeViewModel.h"
#include "app/apply/ApplicationSheet.h"
#include "app/apply/CoverLetterCardViewModel.h"
#include "app/apply/DocumentData.h"
#include "app/jobs/ApplicationData.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

class FastApplyWithCoverLetterViewModel : public reactive::ObservableObject {
public:
    explicit FastApplyWithCoverLetterViewModel(const ApplicationData& applicationData);

    reactive::Published<std::shared_ptr<ApplicationResumeViewModel>> resumeViewModel;
    reactive::Published<CoverLetterCardViewModel> coverLetterCardViewModel{*this, CoverLetterCardViewModel(std::nullopt)};
    reactive::Published<bool> isLoading{*this, false};
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> alertBannerViewModel{*this, std::nullopt};
    reactive::Published<bool> applyButtonEnabled{*this, false};
    reactive::Published<std::optional<ApplicationSheet>> sheet{*this, std::nullopt};
    // The confirmed cover letter; once picked it stays for the screen's life.
    reactive::Published<std::optional<DocumentData>> coverLetter{*this, std::nullopt};
    std::string title;
    std::string applyButtonTitle;
    std::string coverLetterSubtitle;
    std::string fileHint;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didFinish;
    foundation::UUID jobAdId;
    ContentContext contentContext;
    FastApplyScreenContext screenContext = FastApplyScreenContext::allEmpty;

    // Sends the application; nothing without a cover letter, nor while one is on its way.
    void apply();
    void trackScreenViewed();

private:
    void handle(const CoverLetterCardViewModel::SelectionType& selection);
    void presentPicker();
    void handlePicked(const PDFDocumentPickerViewModel::Result& result);
    void confirm(const DocumentData& document);

    reactive::PassthroughSubject<reactive::Unit, reactive::Never> didFinishSubject_;
    reactive::AnyCancellable coverLetterCardCancellable_;
    std::shared_ptr<FastApplyWithCoverLetterViewModel*> self_ = std::make_shared<FastApplyWithCoverLetterViewModel*>(this);

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables_;
};

}  // namespace kestrova
