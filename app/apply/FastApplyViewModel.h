#pragma once
// What the two fast apply screens share: the profile's resume block, the banner, the one sheet,
// the apply button that waits for the resume and the screen's own input, and the sending of the
// application. Each screen brings its own input (a message, a cover letter) and the format it
// sends.
#include <memory>
#include <optional>
#include <string>

#include "Analytics/ContentContext.h"
#include "JobService/FastApply.h"
#include "app/apply/ApplicationResumeViewModel.h"
#include "app/apply/ApplicationSheet.h"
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

class JobAdSaveManager;

class FastApplyViewModel : public reactive::ObservableObject {
public:
    reactive::Published<std::shared_ptr<ApplicationResumeViewModel>> resumeViewModel;
    reactive::Published<bool> isLoading{*this, false};
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> alertBannerViewModel{*this, std::nullopt};
    reactive::Published<bool> applyButtonEnabled{*this, false};
    reactive::Published<std::optional<ApplicationSheet>> sheet{*this, std::nullopt};
    std::string title;
    std::string applyButtonTitle;
    // Once per accepted application, after the did-apply notification.
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didFinish;
    foundation::UUID jobAdId;
    ContentContext contentContext;
    FastApplyScreenContext screenContext = FastApplyScreenContext::allEmpty;

    void trackScreenViewed();

protected:
    // `applications`: the flow's record of applications, which refuses a second one to the same ad.
    explicit FastApplyViewModel(const ApplicationData& applicationData, std::weak_ptr<JobAdSaveManager> applications = {});

    // The screen's context and the button follow whether the screen's own input is there.
    void followOwnInput(const reactive::AnyPublisher<bool, reactive::Never>& hasOwnInput);
    // Sends the application in `format`; a tap while one is on its way does nothing. The
    // application runs to its end even when the screen is left meanwhile.
    void send(const FastApplyFormat& format);

private:
    reactive::PassthroughSubject<reactive::Unit, reactive::Never> didFinishSubject_;
    std::weak_ptr<JobAdSaveManager> applications_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    // Only subscriptions that read this class's members live here: a screen keeps its own.
    reactive::SubscriptionBag cancellables_;
    // What an answer landing after the screen is gone finds expired; read on the main queue only.
    std::shared_ptr<FastApplyViewModel*> alive_ = std::make_shared<FastApplyViewModel*>(this);
};

}  // namespace kestrova
