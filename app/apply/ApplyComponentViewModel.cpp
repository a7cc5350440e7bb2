/*
 * Decides which button an ad gets and turns taps into requests on one publisher. In-app kinds go
 * straight out through `applyButtonClickedSubject`; an external link goes through
 * `externalApplySubject`, is resolved to a URL to open, and joins the same output. That resolved
 * stream also ends the loading state and lets taps through again by clearing `isResolving_`. A
 * did-apply notification for this ad sets the kind to unspecified, which removes the button.
 */
#include "app/apply/ApplyComponentViewModel.h"

#include <algorithm>
#include <cctype>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "JobService/JobService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"
#include "monitoring/Monitoring.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/Just.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

using reactive::AnyPublisher;
using reactive::Never;
using ApplyKind = ApplyComponentViewModel::DisplayType::Kind;

// An external kind made here carries a web URL, which `didTapButton` relies on when it
// dereferences `url`; a missing link or a `mailto:` one gives no button.
ApplyComponentViewModel::DisplayType displayTypeOf(const JobAdModel& jobAd) {
    using DisplayType = ApplyComponentViewModel::DisplayType;
    switch (jobAd.applyType) {
        case JobAd::ApplyType::fastApply:
            // A format the app cannot apply with gets no button rather than one that does nothing.
            if (jobAd.applyFormat == JobAd::ApplyFormat::unspecified) return DisplayType::unspecified();
            return DisplayType::fastApply(localized("job_details_fast_apply_button_title"));
        case JobAd::ApplyType::external:
            if (!jobAd.offerUrl || !isWebURL(*jobAd.offerUrl)) return DisplayType::unspecified();
            return DisplayType::external(localized("job_details_top_button_apply_text"), *jobAd.offerUrl);
        case JobAd::ApplyType::twoClicksApply:
            return DisplayType::twoClickApply(localized("job_details_two_clicks_apply_button_title"));
        case JobAd::ApplyType::unspecified:
            break;
    }
    return DisplayType::unspecified();
}

TrackingEvent::JobScreenContext screenContextOf(JobDetailsDisplayContext context) {
    using Case = TrackingEvent::JobScreenContext::Case;
    switch (context) {
        case JobDetailsDisplayContext::feed: return TrackingEvent::JobScreenContext::feedbox(false);
        case JobDetailsDisplayContext::saved: return TrackingEvent::JobScreenContext::of(Case::saved);
        case JobDetailsDisplayContext::search: return TrackingEvent::JobScreenContext::of(Case::search);
        case JobDetailsDisplayContext::applied: return TrackingEvent::JobScreenContext::of(Case::applied);
    }
    return TrackingEvent::JobScreenContext::feedbox(false);
}

}  // namespace

bool isWebURL(const foundation::URL& url) {
    auto scheme = url.scheme();
    if (!scheme) return false;
    // Schemes are case-insensitive, so `HTTPS` is lowered first and passes. The unsigned char
    // parameter matters: `tolower` is undefined for negative values other than EOF.
    std::transform(scheme->begin(), scheme->end(), scheme->begin(), [](unsigned char c) { return std::tolower(c); });
    const auto host = url.host();
    return (*scheme == "http" || *scheme == "https") && host && !host->empty();
}

// With a target of `/jobs/42` the link supplies the scheme and host. A `mailto:` target has a
// scheme, so it is kept as it is, fails `isWebURL`, and the link is opened instead.
foundation::URL openableApplyURL(const foundation::URL& target, const foundation::URL& link) {
    // A relative Location names a page of the link's own site.
    const auto absolute = target.scheme() ? std::optional(target) : foundation::URL::fromString(target.absoluteString(), link);
    if (absolute && isWebURL(*absolute)) return *absolute;
    return link;
}

ApplyComponentViewModel::ApplyComponentViewModel(const JobAdModel& jobAd, JobDetailsDisplayContext displayContext)
    : jobAd(jobAd), displayContext(displayContext) {
    applyType.set(displayTypeOf(jobAd));
    const auto& env = AppEnvironment::current();

    // Each link resolved once, whatever the number of subscribers. Every road ends in one URL to
    // open: the target, or the link itself when the resolution fails or yields nothing usable.
    AnyPublisher<JobApplyType, Never> resolved =
        externalApplySubject
            .flatMap([](const foundation::URL& link) -> AnyPublisher<JobApplyType, Never> {
                // The order matters: one value at most is taken, then an end without a value and
                // an error are each replaced by the link. The inner publisher therefore cannot
                // fail, and a failed resolution leaves the outer stream alive for the next tap.
                return AppEnvironment::current()
                    .services->jobs.resolveApplyExternalURL(link)
                    .map([link](const foundation::URL& target) { return openableApplyURL(target, link); })
                    .first()
                    .replaceEmpty(link)
                    .replaceError(link)
                    .map([](const foundation::URL& url) { return JobApplyType::externalApply(url); });
            })
            .receiveOn(env.scheduler)
            .share();

    applyPublisher = applyButtonClickedSubject.eraseToAnyPublisher().merge(resolved);

    auto scheduler = env.scheduler;
    resolved.map([](const JobApplyType&) { return false; })
        .merge(externalApplySubject.flatMap([scheduler, resolved](const foundation::URL&) {
            // Resolved after 0.2 s, the delayed true is cut off and the loading state does not
            // show; resolved after 1 s, it shows from 0.35 s until then. The cut must come after
            // the delay, since `Just` emits at once and would already be past an earlier one.
            return reactive::Just<bool>(true).delay(kLoadingDelay, scheduler).prefixUntilOutputFrom(resolved);
        }))
        .assign(isLoading);

    // Failed and empty resolutions also arrive here, as the link, so they let the next tap through
    // too.
    resolved.sink([this](const JobApplyType&) { isResolving_ = false; }).store(cancellables_);

    foundation::NotificationCenter::defaultCenter()
        .publisher(kDidApplyJobNotification)
        .sink([this](const foundation::Notification& notification) {
            // The constructor's parameter `jobAd` hides the member, hence `this->jobAd`: the
            // parameter may be gone when a notification arrives.
            const auto id = appliedJobId(notification);
            if (id && *id == this->jobAd.id) applyType.set(DisplayType::unspecified());
        })
        .store(cancellables_);
}

void ApplyComponentViewModel::didTapButton() {
    if (isSending.get()) return;
    const auto& env = AppEnvironment::current();
    TrackingEvent::RecoData reco;
    if (jobAd.feedboxReco) reco = {jobAd.feedboxReco->hasFallback, jobAd.feedboxReco->recoVersion, jobAd.feedboxReco->testGroup};
    const ApplicationData data = ApplicationData::make(jobAd);
    const ContentContext content = applicationContentContext(data);
    const auto screen = screenContextOf(displayContext);
    // The displayed kind decides, not `jobAd.applyType`, which stays the same after the ad has
    // been applied to.
    const DisplayType current = applyType.get();

    switch (current.kind) {
        case ApplyKind::external:
            if (isResolving_) return;
            // Set before the send: were the answer to land during it, the sink would clear the
            // flag first and setting it afterwards would block later external taps.
            isResolving_ = true;
            externalApplySubject.send(*current.url);
            env.analytics->track(TrackingEvent::applyClicked(reco, content, screen, TrackingEvent::ApplicationType::externalApplication));
            env.attributionClient->trackEvent(AttributionClient::Event::applyJobAd);
            return;
        case ApplyKind::fastApply: {
            const auto event = TrackingEvent::applyClicked(reco, content, screen, TrackingEvent::ApplicationType::internalApplication);
            switch (jobAd.applyFormat) {
                case JobAd::ApplyFormat::text:
                    env.analytics->track(event);
                    applyButtonClickedSubject.send(JobApplyType::fastApplyWithText(data));
                    return;
                case JobAd::ApplyFormat::coverLetter:
                    env.analytics->track(event);
                    applyButtonClickedSubject.send(JobApplyType::fastApplyWithCoverLetter(data));
                    return;
                case JobAd::ApplyFormat::unspecified:
                    break;
            }
            // `displayTypeOf` gives such an ad no fast apply kind, so this catches a kind set by
            // other means; nothing is sent or tracked.
            env.monitoring->logger.warning("User try to apply on fast application job with unspecified apply format");
            return;
        }
        case ApplyKind::twoClickApply:
            applyButtonClickedSubject.send(JobApplyType::twoClicksApply(data));
            env.analytics->track(TrackingEvent::applyClicked(reco, content, screen, TrackingEvent::ApplicationType::cvApplication));
            return;
        case ApplyKind::unspecified:
            env.monitoring->logger.warning("User did tap on unspecified apply type");
            return;
    }
}

}  // namespace kestrova
