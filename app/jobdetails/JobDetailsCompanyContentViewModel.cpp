/*
 * Turns a company record into the list of link rows, handles a tap on one, and hashes a row. The
 * constructor runs a small table through makeSections once, and the resulting list is constant.
 * Each section carries its address and tracking data with it, which is why open() can be static
 * and needs no model.
 */
#include "app/jobdetails/JobDetailsCompanyContentViewModel.h"

#include <functional>
#include <optional>

#include "Analytics/AnalyticsType.h"
#include "JobService/Company.h"
#include "NavigationRouter/NavigationRouter.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/ui/WebLinkPolicy.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

namespace {

using ContentType = TrackingEvent::CompanyContentType;
using Section = JobDetailsCompanyContentViewModel::ContentSectionViewModel;

// One line of the table in makeSections. The address refers to the company's own field instead of
// copying it, so a row must not outlive the company.
struct SectionRow {
    const std::optional<foundation::URL>& address;
    std::int64_t count;
    const char* titleKey;
    const char* subtitleKey;
    const char* accessibilityKey;
    const char* countPlaceholder;  // nullptr: the accessibility text carries no count
    ContentType type;
};

std::vector<Section> makeSections(const Company& c, const ContentContext& context) {
    // The company record has no address of its own for events: that row opens the news page.
    const SectionRow rows[] = {
        {c.jobsUri, c.jobAdCount, "job_details_company_content_open_position_title",
         "job_details_company_content_open_position_subtitle",
         "accessibility_job_details_company_content_open_position", "job_count", ContentType::activeJobAds},
        {c.newsUri, c.eventCount, "job_details_company_content_events_title",
         "job_details_company_content_events_subtitle", "accessibility_job_details_company_content_events",
         "event_count", ContentType::upcomingEvents},
        {c.newsUri, c.newsCount, "job_details_company_content_news_title", "job_details_company_content_news_subtitle",
         "accessibility_job_details_company_content_news", nullptr, ContentType::articles},
    };
    std::vector<Section> sections;
    for (const auto& row : rows) {
        // With both addresses present, 3 open positions, 0 events and 2 news give two rows,
        // counted "3" and "2". Without the news address only the open positions remain, whatever
        // the other counts are.
        if (!row.address || row.count < 1) continue;
        const std::string count = std::to_string(row.count);
        // For 5 events the text is looked up with the count 5 and "event_count" is given as "5";
        // the news row has no placeholder and takes its text without a number.
        const std::string accessibility =
            row.countPlaceholder ? localized(row.accessibilityKey, row.count, {{row.countPlaceholder, count}})
                                 : localized(row.accessibilityKey);
        sections.push_back(Section{localized(row.titleKey), localized(row.subtitleKey), count, *row.address,
                                   accessibility, context, row.type});
    }
    return sections;
}

}  // namespace

JobDetailsCompanyContentViewModel::JobDetailsCompanyContentViewModel(const Company& company,
                                                                     const ContentContext& contentContext)
    : content(makeSections(company, contentContext)) {}

// The address is checked before anything else, so a click is tracked only when the browser is then
// asked for.
void JobDetailsCompanyContentViewModel::open(const ContentSectionViewModel& section) {
    const auto url = openableWebURL(section.url, "company content", "JobDetailsCompanyContentView");
    if (!url) return;
    const auto& env = AppEnvironment::current();
    env.analytics->track(TrackingEvent::didClickOnCompanyContent(section.trackingContentType, section.trackingContext));
    env.router->navigate(NavigationAction::internalWebBorwser(*url));
}

}  // namespace kestrova

// Equal sections must give equal hashes, so a field added to the section may be mixed in here only
// if operator== compares it too.
std::size_t std::hash<kestrova::JobDetailsCompanyContentViewModel::ContentSectionViewModel>::operator()(
    const kestrova::JobDetailsCompanyContentViewModel::ContentSectionViewModel& s) const {
    std::size_t seed = 0;
    // Each step mixes the shifted earlier seed into the new value, so the order of the calls
    // matters: the same texts in swapped fields normally give another hash.
    const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    const std::hash<std::string> text;
    mix(text(s.title));
    mix(text(s.subTitle));
    mix(text(s.countString));
    mix(text(s.url.absoluteString()));
    mix(text(s.accessibilityText));
    const auto& context = s.trackingContext;
    mix(static_cast<std::size_t>(context.content.kind));
    // A missing id still mixes in a 0 instead of skipping the step, so every later field keeps its
    // place in the sequence.
    mix(context.content.id ? text(context.content.id->uuidString()) : 0);
    mix(static_cast<std::size_t>(context.owner.kind));
    mix(context.owner.id ? text(context.owner.id->uuidString()) : 0);
    mix(context.schoolId ? text(context.schoolId->uuidString()) : 0);
    // Three distinct values: 0 when unset, 1 for false, 2 for true.
    mix(context.isPublic ? (*context.isPublic ? 2 : 1) : 0);
    // The content type takes part through its raw text.
    mix(std::hash<std::string_view>{}(kestrova::rawValue(s.trackingContentType)));
    return seed;
}
