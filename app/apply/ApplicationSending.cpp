#include "app/apply/ApplicationSending.h"

#include "app/apply/ApplicationData.h"
#include "app/shell/AppEnvironment.h"
#include "clients/Localization/Localization.h"
#include "monitoring/attribution/AttributionClient.h"

namespace kestrova {

void sendApplication(const foundation::UUID& jobAdId, const std::function<reactive::AnyPublisher<reactive::Unit, JobServiceError>()>& request,
                     reactive::Published<bool>& isLoading, reactive::Published<std::optional<lumaform::AlertBannerViewModel>>& banner,
                     std::function<void()> accepted, reactive::CancellableSet& into) {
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
                    banner.set(lumaform::AlertBannerViewModel(AppEnvironment::current().localization->localize("technical_error_message"), 0));
                    return;
                }
                postDidApplyJob(jobAdId);
                accepted();
            },
            [](const reactive::Unit&) {})
        .store(into);
}

}  // namespace kestrova
