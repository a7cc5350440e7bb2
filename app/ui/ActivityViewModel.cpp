/*
 * Answers the share sheet from one constant variant holding a job, an event or a resume link. The
 * make functions turn a model into shareable data, or into nothing when it has no web page, while
 * the resume link's address is assembled here from host, language and user id. The placeholder and
 * the shared item both come from url(), but the link preview reads the stored page address
 * directly. No sheet callback calls trackShare, so the code that starts the share has to.
 */
#include "platform/foundation/TextCase.h"
#include "app/ui/ActivityViewModel.h"

#include <algorithm>
#include <cctype>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "JobService/JobAdModel.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "clients/Configuration/NetworkEnvironment.h"
#include "clients/Localization/Localization.h"
#include "models/SharedModels/Event.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/URLComponents.h"

namespace kestrova {

namespace {

// The school of the signed-in student's profile; none while nobody is signed in.
std::optional<foundation::UUID> sessionSchoolId() {
    const auto& manager = AppEnvironment::current().sessionManager;
    // Kept in a local because the profile read from it below may refer into it until the return.
    const Session session = manager->sessionSubject.value();
    const auto& profile = session.state.profile();
    return profile ? std::optional(profile->school.uuid) : std::nullopt;
}

// The campaign items go after the page's own query items, as written: the "+" of a campaign
// name stands unescaped in the query text. A URL that cannot be rebuilt is shared as it is.
foundation::URL withCampaign(const foundation::URL& page, const std::string& campaign) {
    auto components = foundation::URLComponents::fromURL(page);
    std::string query = components.percentEncodedQuery().value_or("");
    // The separator goes in only after an existing query: "a=1" becomes
    // "a=1&utm_campaign=event&...", while a page without a query starts directly with
    // "utm_campaign=".
    if (!query.empty()) query += "&";
    query += "utm_campaign=" + campaign + "&utm_medium=referral&utm_source=app";
    if (!components.setPercentEncodedQuery(query)) return page;
    return components.url().value_or(page);
}


}  // namespace

std::optional<ActivityViewModel::JobData> ActivityViewModel::JobData::make(const JobAdModel& jobAd) {
    if (!jobAd.qzWebsiteOfferUrl) return std::nullopt;
    // Values are matched to the fields of JobData by position, so reordering or inserting a field
    // there means changing this list too.
    return JobData{jobAd.id, *jobAd.qzWebsiteOfferUrl, jobAd.companyId, jobAd.title, jobAd.privateOffer, jobAd.feedboxReco};
}

std::optional<ActivityViewModel::EventData> ActivityViewModel::EventData::make(const Event& event) {
    if (!event.qzEventPage) return std::nullopt;
    return EventData{event.id, *event.qzEventPage, event.title};
}

std::string ActivityViewModel::webSiteHost() {
    // The site domain comes with a leading dot (".kestrova.com").
    return "www" + network_environment::siteDomain(NetworkKit::environment());
}

foundation::URL ActivityViewModel::Activity::url() const {
    if (auto job = std::get_if<JobData>(&value)) return withCampaign(job->url, "job+shared");
    if (auto event = std::get_if<EventData>(&value)) return withCampaign(event->url, "event");
    // Only the resume link is left at this point; std::get would throw for another alternative, so
    // a new kind of activity needs its own branch above.
    const auto& cv = std::get<CvdropUrl>(value);
    foundation::URLComponents components;
    components.setScheme("https");
    components.setHost(webSiteHost());
    // The user id goes into the path in lower case, unlike the one id() returns. The leading slash
    // has to stay, because a URL with a host cannot carry a relative path.
    components.setPath("/" + std::string(rawValue(cv.language)) + "/profiles/" + foundation::lowercased(cv.userId.uuidString()));
    components.setPercentEncodedQuery("utm_campaign=CV+Link&utm_medium=referral&utm_source=app");
    return *components.url();
}

std::string ActivityViewModel::id() const {
    return std::visit(
        [](const auto& data) {
            // The lambda is compiled once per alternative, and CvdropUrl has userId but no id, so
            // the choice must be made at compile time; a plain if would not build.
            if constexpr (std::is_same_v<std::decay_t<decltype(data)>, CvdropUrl>) return data.userId.uuidString();
            else return data.id.uuidString();
        },
        activity.value);
}

std::vector<std::string> ActivityViewModel::excludedActivityTypes() const {
    return {ui::UIActivityType::assignToContact, ui::UIActivityType::saveToCameraRoll};
}

void ActivityViewModel::trackShare() const {
    auto analytics = AppEnvironment::current().analytics;
    if (auto job = std::get_if<JobData>(&activity.value)) {
        // Keeps its default values when the job carries no recommendation; the event is sent
        // either way.
        TrackingEvent::RecoData reco;
        if (job->feedboxReco) {
            reco = {job->feedboxReco->hasFallback, job->feedboxReco->recoVersion, job->feedboxReco->testGroup};
        }
        // The school is read from the session at the moment of the call and is absent when nobody
        // is signed in. The last argument is inverted: a private offer passes false.
        ContentContext context{ContentContext::Content::jobOffer(job->id), ContentContext::Owner::company(job->companyId),
                               sessionSchoolId(), !job->isPrivateOffer};
        analytics->track(TrackingEvent::shareJob(reco, context));
    } else if (auto event = std::get_if<EventData>(&activity.value)) {
        analytics->track(TrackingEvent::sharedEvent(event->id));
    } else {
        // The resume link's event carries no id, unlike the other two.
        analytics->track(TrackingEvent::sendCvReminderClick());
    }
}

std::any ActivityViewModel::activityViewControllerPlaceholderItem(ui::UIActivityViewController&) {
    // The std::any holds a foundation::URL, so a reader has to cast to exactly that type.
    return activity.url();
}

std::any ActivityViewModel::activityViewControllerItemForActivityType(ui::UIActivityViewController&,
                                                                      const std::optional<std::string>&) {
    // The chosen activity is ignored: every target receives the same URL as the placeholder.
    return activity.url();
}

std::string ActivityViewModel::activityViewControllerSubjectForActivityType(ui::UIActivityViewController&,
                                                                            const std::optional<std::string>&) {
    if (auto job = std::get_if<JobData>(&activity.value)) return job->title;
    if (auto event = std::get_if<EventData>(&activity.value)) return event->title;
    // A resume link has no title of its own, so a localized text serves as the subject.
    return localized("upload_resume_mode_view_mail_button_title");
}

std::optional<sysui::LPLinkMetadata> ActivityViewModel::activityViewControllerLinkMetadata(
    ui::UIActivityViewController&) const {
    std::optional<std::pair<foundation::URL, std::string>> page;
    // Takes the stored address instead of activity.url(), which would bring the campaign items
    // into the preview. The variant holds one alternative, so at most one of these two tests fills
    // the page.
    if (auto job = std::get_if<JobData>(&activity.value)) page.emplace(job->url, job->title);
    if (auto event = std::get_if<EventData>(&activity.value)) page.emplace(event->url, event->title);
    if (!page) return std::nullopt;
    sysui::LPLinkMetadata metadata;
    metadata.originalURL = page->first;
    metadata.url = page->first;
    metadata.title = page->second;
    metadata.iconProvider = sysui::NSItemProvider::forImage("ic_kestrova_filled", foundation::Bundle::main());
    return metadata;
}

}  // namespace kestrova
