#include "app/apply/ApplicationSending.h"

#include <tuple>

#include "app/apply/ApplicationResumeViewModel.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/jobs/ApplicationData.h"
#include "app/ui/ErrorBanner.h"
#include "clients/Localization/Localization.h"
#include "monitoring/attribution/AttributionClient.h"

namespace kestrova {

void followFastApplyInputs(const reactive::AnyPublisher<bool, reactive::Never>& hasOwnInput, FastApplyScreenContext& screenContext,
                           reactive::Published<bool>& applyButtonEnabled, reactive::SubscriptionBag& into) {
    signedInStudentHasResume()
        .combineLatest(hasOwnInput)
        .sink([&screenContext, &applyButtonEnabled](const std::tuple<bool, bool>& inputs) {
            const auto [resume, own] = inputs;
            screenContext = fastApplyScreenContext(resume, own);
            applyButtonEnabled.set(resume && own);
        })
        .store(into);
}

void sendApplication(const foundation::UUID& jobAdId, const std::function<reactive::AnyPublisher<reactive::Unit, JobServiceError>()>& request,
                     reactive::Published<bool>& isLoading, reactive::Published<std::optional<lumaform::AlertBannerViewModel>>& banner,
                     std::function<void()> accepted, reactive::SubscriptionBag& into) {
    const auto& env = AppEnvironment::current();
    banner.set(std::nullopt);
    isLoading.set(true);
    env.attributionClient->trackEvent(AttributionClient::Event::applyJobAd);
    request()
        .receiveOn(env.scheduler)
        .sink(
            [jobAdId, &isLoading, &banner, accepted = std::move(accepted)](const reactive::Completion<JobServiceError>& completion) {
                isLoading.set(false);
                if (completion.isFailure()) {
                    banner.set(technicalErrorBanner());
                    return;
                }
                postDidApplyJob(jobAdId);
                accepted();
            },
            [](const reactive::Unit&) {})
        .store(into);
}

}  // namespace kestrova
