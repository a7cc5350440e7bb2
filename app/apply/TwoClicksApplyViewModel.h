#pragma once
// Two-click apply: the student confirms one screen and the platform applies with the resume of
// their profile. The button waits for a resume, which the resume block can upload right here.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Analytics/ContentContext.h"
#include "app/apply/ApplicationResumeViewModel.h"
#include "app/apply/ApplicationSheet.h"
#include "app/jobs/ApplicationData.h"
#include "platform/coding/RawCase.h"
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

class TwoClicksApplyViewModel : public reactive::ObservableObject {
public:
    enum class ScreenContext { cvEmpty, cvFilled };
    static constexpr std::array<coding::RawCase<ScreenContext, std::string_view>, 2> kScreenContextCases{{
        {"cv_empty", ScreenContext::cvEmpty},
        {"cv_filled", ScreenContext::cvFilled},
    }};

    // `applications`: the flow's record of applications, which refuses a second one to the same ad.
    explicit TwoClicksApplyViewModel(const ApplicationData& applicationData, std::weak_ptr<JobAdSaveManager> applications = {});

    reactive::Published<std::shared_ptr<ApplicationResumeViewModel>> resumeViewModel;
    reactive::Published<bool> isLoading{*this, false};
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> alertBannerViewModel{*this, std::nullopt};
    reactive::Published<bool> applyButtonEnabled{*this, false};
    reactive::Published<std::optional<ApplicationSheet>> sheet{*this, std::nullopt};
    std::string title;
    std::string applyButtonTitle;
    // Once, when the server accepted the application (after the did-apply notification).
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didFinish;
    reactive::PassthroughSubject<reactive::Unit, reactive::Never> didFinishSubject;
    foundation::UUID jobAdId;
    ContentContext contentContext;
    ScreenContext screenContext = ScreenContext::cvEmpty;

    void trackScreenViewed();
    // Applies with the profile's resume; a tap while an application is on its way does nothing.
    // The application runs to its end even when the screen is left meanwhile.
    void apply();

    // For tests only.
    std::size_t subscriptionCountForTesting() const { return cancellables.size(); }

private:
    std::weak_ptr<JobAdSaveManager> applications_;
    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
    // What an answer landing after the screen is gone finds expired; read on the main queue only.
    std::shared_ptr<TwoClicksApplyViewModel*> alive_ = std::make_shared<TwoClicksApplyViewModel*>(this);
};

}  // namespace kestrova
