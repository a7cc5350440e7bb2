#pragma once
// The apply button of job details for one job ad: which kind of application the ad takes, and a tap
// turned into an apply request on `applyPublisher`. An external link is resolved first, with a
// loading state once that takes longer than 0.35 s.
#include <optional>
#include <string>

#include "JobService/JobAdModel.h"
#include "app/core/JobDetailsData.h"
#include "app/jobs/JobApplyType.h"
#include "platform/foundation/URL.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class ApplyComponentViewModel : public reactive::ObservableObject {
public:
    struct DisplayType {
        enum class Kind { twoClickApply, external, fastApply, unspecified };
        Kind kind = Kind::unspecified;
        std::string title;
        std::optional<foundation::URL> url;  // external

        static DisplayType twoClickApply(std::string title) { return {Kind::twoClickApply, std::move(title), std::nullopt}; }
        static DisplayType external(std::string title, foundation::URL url) { return {Kind::external, std::move(title), std::move(url)}; }
        static DisplayType fastApply(std::string title) { return {Kind::fastApply, std::move(title), std::nullopt}; }
        static DisplayType unspecified() { return {}; }
        bool operator==(const DisplayType&) const = default;
    };

    // How long an external link may take to resolve before the button shows its loading state.
    static constexpr double kLoadingDelay = 0.35;

    ApplyComponentViewModel(const JobAdModel& jobAd, JobDetailsDisplayContext displayContext);

    reactive::Published<DisplayType> applyType{*this, DisplayType::unspecified()};
    reactive::Published<bool> isLoading{*this, false};
    // An application to the ad is on its way (sent from a screen since left, or one still up):
    // the button says so and does nothing until its answer has landed.
    reactive::Published<bool> isSending{*this, false};
    // The component's only output, on the main queue.
    reactive::AnyPublisher<JobApplyType, reactive::Never> applyPublisher;
    reactive::PassthroughSubject<JobApplyType, reactive::Never> applyButtonClickedSubject;
    reactive::PassthroughSubject<foundation::URL, reactive::Never> externalApplySubject;
    const JobAdModel jobAd;
    const JobDetailsDisplayContext displayContext;

    void didTapButton();

private:
    // An external link being resolved: another tap meanwhile does nothing.
    bool isResolving_ = false;
    reactive::SubscriptionBag cancellables_;
};

// The URL to open for a resolved link: the target when it is (or resolves against the link to) an
// http or https URL with a host, else the link itself.
foundation::URL openableApplyURL(const foundation::URL& target, const foundation::URL& link);
// True for an absolute http or https URL with a host.
bool isWebURL(const foundation::URL& url);

}  // namespace kestrova
