/*
 * Turns a job ad or a shortlist offer into the finished texts, icons and sub-models of the header.
 * Both Data::make overloads map their source onto the same neutral record, and the
 * JobDetailsHeaderViewModel constructor builds its fields from that record plus the environment's
 * localization and clock. An optional that is absent in the record leaves its display field empty,
 * except the start date, which gets a fallback text. The helpers here shorten the partner name and
 * choose the shortlist line. Nothing is recomputed later, so texts relative to now stay as they
 * were at construction.
 */
#include "app/jobdetails/JobDetailsHeaderViewModel.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

#include "JobService/JobAdModel.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/jobdetails/JobDetailsHeaderLocationViewModel.h"
#include "app/ui/RemainingTime.h"
#include "app/ui/WebAddress.h"
#include "app/ui/WebView.h"
#include "clients/Localization/Localization.h"
#include "models/DateHelpers/DateFormatters.h"
#include "models/SharedModels/SchoolAutoComplete.h"
#include "models/SharedModels/Shortlist.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/RelativeDateTimeFormatter.h"

namespace kestrova {

namespace {

// Counted in user-perceived characters, not bytes; the three dots come on top, so a cut name shows
// 28.
constexpr std::size_t kPartnerNameLimit = 25;

// Calls the date function held by the environment, so whatever is installed there decides what
// "now" means for the publication phrase.
foundation::Date currentDate() {
    const auto& date = AppEnvironment::current().date;
    return date();
}

// The first `limit` user-perceived characters of the text, or the whole text when it has fewer
// than `limit + 1`; the flag tells whether it was cut.
std::pair<std::string, bool> prefixCharacters(const std::string& text, std::size_t limit) {
    // ICU's break iterator works on UTF-16, so the offset in cut belongs to this converted string
    // and not to the UTF-8 input, whose bytes could be split in the middle of a letter by it.
    const auto unicode = icu::UnicodeString::fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    // The factory hands over ownership, hence the unique_ptr. The root locale keeps the cut
    // independent of the user's language.
    std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without an iterator the text comes back whole, so an ICU failure costs the shortening but
    // not the badge.
    if (U_FAILURE(status) || !characters) return {text, false};
    characters->setText(unicode);
    std::size_t count = 0;
    int32_t end = characters->first();
    int32_t cut = end;
    // Each step moves to the end of one character, even one built of several code points. With a
    // limit of 25, cut is set at the 25th boundary and the loop runs on, since only a 26th
    // character proves that something is left out.
    for (int32_t next = characters->next(); next != icu::BreakIterator::DONE; next = characters->next()) {
        ++count;
        if (count == limit) cut = next;
        end = next;
    }
    // Exactly 25 characters return here uncut, and so does an empty text; 26 go on and give the
    // first 25 with the flag set.
    if (count <= limit) return {text, false};
    std::string prefix;
    unicode.tempSubString(0, cut).toUTF8String(prefix);
    return {prefix, true};
}

// Picks the line that tells how the shortlist offer stands. A record made from a job ad carries no
// answer and so gets no line.
std::optional<JobDetailsHeaderItem> shortlistItem(const std::optional<JobDetailsHeaderViewModel::Data::ShorlistResponse>& response) {
    using Kind = JobDetailsHeaderViewModel::Data::ShorlistResponse::Kind;
    if (!response) return std::nullopt;
    switch (response->kind) {
        case Kind::undefined:
            // Still unanswered: the date is the deadline, shown as the time that remains.
            return JobDetailsHeaderItem{JobDetailsHeaderViewModel::deadlineIcon,
                                        localized("view_card_shortlist_expiration_title_ios",
                                                 {{"hours", remainingTimeText(response->date)}})};
        case Kind::accepted:
            return JobDetailsHeaderItem{
                JobDetailsHeaderViewModel::acceptedIcon,
                localized("shortlist_details_already_applied_description_with_date_title",
                         {{"date", dayMonthFullYearSlashSeparationFormatter().string(response->date)}})};
        // Leaves the switch for the return below, which also gives the function a result for a
        // kind outside the enumerators.
        case Kind::refused:
            break;
    }
    return JobDetailsHeaderItem{JobDetailsHeaderViewModel::refusedIcon, localized("ad_item_shortlist_declined_time")};
}

}  // namespace

JobDetailsHeaderCompanyViewModel JobDetailsHeaderCompanyViewModel::make(const JobDetailsHeaderCompanyInfo& companyInfo,
                                                                         const ContentContext& contentContext) {
    // The values go in by position and must follow the order of the struct's fields. The page
    // model stays null unless the address passes the check below.
    JobDetailsHeaderCompanyViewModel model{companyInfo.logoUrl, companyInfo.name, nullptr, "company_placeholder",
                                           contentContext};
    if (!companyInfo.pageUrl) return model;
    if (isWebPageAddress(*companyInfo.pageUrl)) {
        model.pageWebViewModel = std::make_shared<WebViewModel>(WebViewModel::RequestType::web(*companyInfo.pageUrl));
    } else {
        // Only the scheme is logged, not the address: a mailto: link is reported as "mailto", an
        // address without a scheme as an empty text. The company line keeps its logo and name.
        const auto& monitoring = AppEnvironment::current().monitoring;
        monitoring->logger.warning("company page link is not a web page address; not offered",
                                   {{"scheme", companyInfo.pageUrl->scheme().value_or("")}});
    }
    return model;
}

JobDetailsHeaderPartnerViewModel JobDetailsHeaderPartnerViewModel::make(const std::string& schoolName) {
    auto [name, cut] = prefixCharacters(schoolName, kPartnerNameLimit);
    if (cut) name += "...";
    return {localized("job_detail_company_school_partner", {{"truncated_school_name", name}})};
}

JobDetailsHeaderExclusiveViewModel JobDetailsHeaderExclusiveViewModel::make(const JobDetailsHeaderSchoolInfo& schoolInfo) {
    // One set of substitutions feeds both the visible text and the accessibility label, so the two
    // name the same school.
    const Localization::Substitutions school{{"school_name", schoolInfo.name}};
    return {schoolInfo.logoUrl, "school_placeholder", localized("job_details_exclusive_title", school),
            localized("accessibility_job_detail_exclusivity", school)};
}

JobDetailsHeaderViewModel::Data JobDetailsHeaderViewModel::Data::make(const JobAdModel& jobAd, const SchoolAutoComplete& school) {
    Data data;
    data.title = jobAd.title;
    // Filled by position as name, logo, page. Logo and page have the same type, so swapping them
    // would still compile.
    data.companyInfo = {jobAd.companyName, jobAd.companyLogo, jobAd.companyUrl};
    data.isPartner = jobAd.isPartner;
    data.contractType = jobAd.contractType;
    data.locations = jobAd.locationObjects;
    data.workExperience = jobAd.workExperience;
    if (jobAd.startDate) data.startDate = jobAd.startDate->date();
    data.remoteType = jobAd.remoteType;
    data.isExclusive = jobAd.privateOffer;
    // Set for every job ad, so its header always has a publication time; a shortlist offer may
    // lack the date.
    data.publicationDate = jobAd.firstActivatedAt.date();
    data.schoolInfo = {school.name, school.logoUrl};
    // privateOffer is used twice with opposite sense: a private offer sets isExclusive to true and
    // the last value here to false.
    data.contentContext = {ContentContext::Content::jobOffer(jobAd.id), ContentContext::Owner::company(jobAd.companyId),
                           school.uuid, !jobAd.privateOffer};
    return data;
}

JobDetailsHeaderViewModel::Data JobDetailsHeaderViewModel::Data::make(const Shortlist& shortlist,
                                                                      std::optional<ShorlistResponse> response,
                                                                      const SchoolAutoComplete& school) {
    Data data;
    data.title = shortlist.title;
    data.companyInfo = {shortlist.companyName, shortlist.companyLogo, shortlist.companyUrl};
    // The constructor builds the partner badge only when this is true, so a shortlist offer never
    // shows one.
    data.isPartner = false;
    data.contractType = shortlist.contractType;
    data.locations = shortlist.locationObjects;
    data.workExperience = shortlist.workExperience;
    if (shortlist.startDate) data.startDate = shortlist.startDate->date();
    data.remoteType = shortlist.remoteType;
    data.isExclusive = shortlist.privateOffer;
    if (shortlist.firstActivatedAt) data.publicationDate = shortlist.firstActivatedAt->date();
    data.schoolInfo = {school.name, school.logoUrl};
    data.shortlistResponse = response;
    // No owner is given here, while the job ad overload names the company.
    data.contentContext = {ContentContext::Content::shortlist(shortlist.id), ContentContext::Owner::none(), school.uuid,
                           !shortlist.privateOffer};
    return data;
}

JobDetailsHeaderViewModel::JobDetailsHeaderViewModel(const Data& data)
    : title(data.title),
      companyInfo(JobDetailsHeaderCompanyViewModel::make(data.companyInfo, data.contentContext)),
      contractType{contractIcon, data.contractType},
      workExperience{experienceIcon, data.workExperience},
      startDate{startDateIcon, ""} {
    if (data.isPartner) partner = JobDetailsHeaderPartnerViewModel::make(data.schoolInfo.name);
    shortlistResponse = shortlistItem(data.shortlistResponse);
    contractTypeAccessibilityLabel = localized("accessibility_job_detail_contract_type", {{"contract_type", data.contractType}});
    if (!data.locations.empty()) location = std::make_shared<JobDetailsHeaderLocationViewModel>(data.locations);
    // The server's wording, shown as sent, even when empty.
    if (data.remoteType) remotePossible = JobDetailsHeaderItem{remoteIcon, *data.remoteType};
    workExperienceAccessibilityLabel =
        localized("accessibility_job_detail_experience_level", {{"experience_level", data.workExperience}});
    // Formatted once, with the fallback phrase when there is no date, and used for both the
    // visible title and the accessibility label. It fills the title that the initializer list left
    // empty.
    const auto start = data.startDate ? monthYearFormatter().string(*data.startDate)
                                      : localized("job_details_start_date_soon_as_possible");
    startDate.title = start;
    startDateAccessibilityLabel = localized("accessibility_job_detail_expected_start_date", {{"expected_start_date", start}});
    if (data.isExclusive) exclusive = JobDetailsHeaderExclusiveViewModel::make(data.schoolInfo);
    if (data.publicationDate) {
        // Both texts share one phrase, so they cannot disagree about the elapsed time. Without a
        // date the visible text stays absent and its label empty.
        const auto phrase = remainingTimeFormatter().localizedString(*data.publicationDate, currentDate());
        publicationDate = localized("job_detail_published_time", {{"time_ago", phrase}});
        publicationDateAccessibilityLabel = localized("accessibility_job_detail_published_time", {{"time_ago", phrase}});
    }
}

JobDetailsHeaderViewModel::~JobDetailsHeaderViewModel() = default;

}  // namespace kestrova
