// Job ad events: most start from the content context and add the recommendation entries.
#include "Analytics/EventFactory.h"
#include "Analytics/TrackingEvent.h"

namespace kestrova {

using analytics_detail::makeEvent;

namespace {

// The content context's entries, then the recommendation's where the key is still free.
TrackingData contextAndReco(const ContentContext& content, const TrackingEvent::RecoData& reco) {
    // The entries from the content go in first, and emplace leaves an existing key alone, so the
    // order settles which side wins.
    TrackingData data = content.trackingData();
    // Tests whether the flag is present, not whether it is true: a present false is sent as
    // reco_fallback false, and an absent one adds no key.
    if (reco.isFallback) data.emplace("reco_fallback", *reco.isFallback);
    if (reco.version) data.emplace("reco_version", *reco.version);
    if (reco.testGroup) data.emplace("reco_test_group", *reco.testGroup);
    return data;
}

}  // namespace

// Gives the "context" entry of the clicked, apply, saved and unsaved events. It ignores fromSwipe,
// which jobSaved reads separately.
std::string TrackingEvent::JobScreenContext::text() const {
    switch (kind) {
        case Case::feedbox: return "feedbox";
        case Case::jobAd: return "job_ad";
        case Case::search: return "search";
        case Case::saved: return "saved";
        case Case::applied: return "applied";
    }
    return {};
}

// The three entries are assigned after the shared ones, so they would replace an equal key, where
// a recommendation entry would give way. For a private job offer with a company id and a school
// id, they join content_id, content_type, owner_type, owner_id, is_public and school_id.
TrackingEvent TrackingEvent::jobClicked(const RecoData& reco, const ContentContext& content, const JobContext& job) {
    auto data = contextAndReco(content, reco);
    data["early_applicant"] = job.isEarlyApplicant;
    data["nb_of_criteria_matching"] = job.criteriaMatchingCount;
    data["context"] = job.screenContext.text();
    return makeEvent("v4", "job_clicked", std::move(data));
}

TrackingEvent TrackingEvent::companyPageClicked(CompanyPageClickedContext context, const ContentContext& content) {
    auto data = content.trackingData();
    data["context"] = std::string(rawValue(context));
    // The content context adds school_id only for private content, and erasing a missing key does
    // nothing, so the entry is gone in both cases. The event still asks for the school traits
    // through makeEvent's default.
    data.erase("school_id");
    return makeEvent("v5", "company_page_clicked", std::move(data));
}

TrackingEvent TrackingEvent::applyClicked(const RecoData& reco, const ContentContext& content,
                                          const JobScreenContext& screen, ApplicationType applicationType) {
    auto data = contextAndReco(content, reco);
    data["context"] = screen.text();
    data["button_type"] = std::string(rawValue(applicationType));
    return makeEvent("v6", "apply_clicked", std::move(data));
}

// The data is empty, but makeEvent's defaults still ask for the context and school traits.
TrackingEvent TrackingEvent::coverLetterUploadClicked() { return makeEvent("v1", "cover_letter_upload_clicked", {}); }

TrackingEvent TrackingEvent::pullToRefresh() { return makeEvent("v1", "pull_to_refresh", {}); }

// The content and the job are passed separately and not compared: content fills content_id, job
// fills job_ad_id, and the caller has to make them agree.
TrackingEvent TrackingEvent::jobSaved(JobFeedbackStatus status, const JobFeedbackData& job,
                                      const JobScreenContext& screen, const RecoData& reco,
                                      const ContentContext& content) {
    auto data = contextAndReco(content, reco);
    data["status"] = std::string(rawValue(status));
    data["job_ad_id"] = job.jobId.uuidString();
    data["company_name"] = job.companyName;
    data["context"] = screen.text();
    data["early_applicant"] = job.isEarlyApplicant;
    data["nb_of_criteria_matching"] = job.criteriaMatchingCount;
    // Only a save from the feedbox tells a swipe from a button. On other screens fromSwipe is
    // ignored and the key is absent, not "button".
    if (screen.kind == JobScreenContext::Case::feedbox)
        data["action_type"] = std::string(screen.fromSwipe ? "swipe" : "button");
    return makeEvent("v5", "job_saved", std::move(data));
}

// Takes no content context or recommendation, so unlike jobSaved it sends just these four entries.
TrackingEvent TrackingEvent::jobUnsaved(JobFeedbackStatus status, const JobFeedbackData& job,
                                        const JobScreenContext& screen) {
    return makeEvent("v2", "job_unsaved",
                {{"status", std::string(rawValue(status))},
                 {"job_ad_id", job.jobId.uuidString()},
                 {"company_name", job.companyName},
                 {"context", screen.text()}});
}

// Carries the same entries as jobSaved except "context" and "action_type", because no screen is
// passed in.
TrackingEvent TrackingEvent::jobDismissed(JobFeedbackStatus status, const JobFeedbackData& job, const RecoData& reco,
                                          const ContentContext& content) {
    auto data = contextAndReco(content, reco);
    data["status"] = std::string(rawValue(status));
    data["job_ad_id"] = job.jobId.uuidString();
    data["company_name"] = job.companyName;
    data["early_applicant"] = job.isEarlyApplicant;
    data["nb_of_criteria_matching"] = job.criteriaMatchingCount;
    return makeEvent("v3", "job_dismissed", std::move(data));
}

// Adds nothing of its own, so unknown content, owner, visibility and recommendation leave the data
// empty.
TrackingEvent TrackingEvent::shareJob(const RecoData& reco, const ContentContext& content) {
    return makeEvent("v2", "job_shared", contextAndReco(content, reco));
}

TrackingEvent TrackingEvent::infiniteScroll(InfiniteScrollStatus status) {
    return makeEvent("v1", "infinite_scroll", {{"status", std::string(rawValue(status))}});
}

TrackingEvent TrackingEvent::contentAdDisplayed(const RecoData& reco, const ContentContext& content,
                                                bool isEarlyApplicant, std::int64_t criteriaMatchingCount) {
    auto data = contextAndReco(content, reco);
    data["early_applicant"] = isEarlyApplicant;
    data["nb_of_criteria_matching"] = criteriaMatchingCount;
    // The false turns off the app and device context for this event; the school flag keeps its
    // default of true.
    return makeEvent("v2", "content_ad_display", std::move(data), false);
}

TrackingEvent TrackingEvent::contactRecruiter(const ContentContext& content) {
    return makeEvent("v1", "contact_recruiter", content.trackingData());
}

TrackingEvent TrackingEvent::didClickLinkInDescription(const std::string& scheme, const ContentContext& context) {
    auto data = context.trackingData();
    // The scheme is sent as the caller passed it, without a check or a change of case.
    data["url_scheme"] = scheme;
    return makeEvent("v1", "link_content_description_clicked", std::move(data));
}

TrackingEvent TrackingEvent::didClickOnJobDescriptionFoldButton(JobDescriptionFoldButtonState state,
                                                                const ContentContext& content) {
    auto data = content.trackingData();
    // The fold button's state shares the key "status" with the feedback status of jobSaved and
    // jobDismissed, so its values can be read only together with the event name.
    data["status"] = std::string(rawValue(state));
    return makeEvent("v1", "job_ad_detail_description_click", std::move(data));
}

TrackingEvent TrackingEvent::didClickOnCompanyContent(CompanyContentType contentType, const ContentContext& context) {
    auto data = context.trackingData();
    // This key stands beside the content context's content_type and does not replace it: a click
    // on a job offer's page sends content_type "job_offer" as well as the kind of company content.
    data["company_content_type"] = std::string(rawValue(contentType));
    return makeEvent("v1", "job_detail_company_content_click", std::move(data));
}

}  // namespace kestrova
