/*
 * Turns job ads, shortlist offers and applied-list entries into the strings and flags that a card
 * shows. The two feed overloads fill the model directly, while the applied-list one finds out
 * which kind of record it holds and passes its values to the field-by-field overload, which works
 * out the separator. Small helpers each decide one optional text and return nullopt when the card
 * should not have it. The result also depends on the environment's clock, the session and the
 * current locale, so one record can give different cards at different times. The formatter cache
 * is shared between calls and guarded by a mutex.
 */
#include "app/jobs/JobViewModel.h"

#include <map>
#include <memory>
#include <mutex>

#include "JobService/JobAdModel.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/jobs/JobAdData.h"
#include "app/ui/LocationListText.h"
#include "clients/Localization/Localization.h"
#include "models/DateHelpers/DateFormatters.h"
#include "models/SharedModels/Shortlist.h"
#include "platform/foundation/RelativeDateTimeFormatter.h"

namespace kestrova {

namespace {

// Set on each card whether or not it has a logo URL, so the view has an image name to fall back
// on.
constexpr const char* kPlaceholderImageName = "company_placeholder";
// The key of "every criterion matches": the four kinds the student chooses.
constexpr std::int64_t kAllCriteria = 4;

// The shared relative date-time formatter: full units, everything else at its defaults. Like the
// platform's, it follows the current locale, so one formatter is made per locale met (in practice
// one per process) and reused by every card.
std::string relativePhrase(foundation::Date date, foundation::Date reference) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<foundation::RelativeDateTimeFormatter>> formatters;
    // Read once and used both as the map key and as the formatter's setting, so the two agree even
    // if the current locale changes during the call.
    const auto locale = foundation::Locale::current();
    // Held until the phrase is made, not just for the lookup: two threads must neither insert into
    // the map together nor use the same formatter at once.
    std::lock_guard lock(mutex);
    // For a new locale, operator[] inserts a null pointer, and the reference lets the block below
    // fill that entry in place. If creating the formatter throws, the entry stays null and the
    // next call tries again.
    auto& formatter = formatters[locale.identifier()];
    if (!formatter) {
        formatter = std::make_unique<foundation::RelativeDateTimeFormatter>();
        formatter->setUnitsStyle(foundation::RelativeDateTimeFormatter::UnitsStyle::full);
        formatter->setLocale(locale);
    }
    // The date is described as seen from the reference: in English, a date three days before it
    // reads "3 days ago".
    return formatter->localizedString(date, reference);
}

// Private offers show the school logo of the signed-in student; without a profile it is absent.
JobViewModel::OfferVisibility visibilityOf(bool privateOffer) {
    // Public offers return before the session is read, so only private ones depend on who is
    // signed in.
    if (!privateOffer) return JobViewModel::OfferVisibility::publicOffer();
    std::optional<foundation::URL> logo;
    const auto& sessions = AppEnvironment::current().sessionManager;
    // The session is kept in a local because `profile` may refer to data inside it. The logo is
    // taken from this one reading, so signing in later does not change a card already built.
    const auto session = sessions->sessionSubject.value();
    if (const auto& profile = session.state.profile()) logo = profile->school.logoUrl;
    return JobViewModel::OfferVisibility::privateOffer(std::move(logo), localized("jobad_card_is_exclusive_offer_title"));
}

// A count of 0 gives no text and exactly 4 gives the "all" text. Other counts go into the "some"
// text: 3 puts "3" in place of number_of_match.
std::optional<std::string> matchingText(std::int64_t count) {
    if (count == 0) return std::nullopt;
    if (count == kAllCriteria) return localized("job_card_matching_criteria_all_text");
    // The number is a substitution, not a count: no plural form is chosen.
    return localized("job_card_matching_criteria_some_text", {{"number_of_match", std::to_string(count)}});
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when an apply type is added. The two types without a tag break out to the nullopt at the end.
std::optional<std::string> applyTagText(JobAd::ApplyType type) {
    switch (type) {
        case JobAd::ApplyType::twoClicksApply:
            return localized("job_ad_apply_tag_two_click_apply");
        case JobAd::ApplyType::fastApply:
            return localized("job_ad_apply_tag_internal_apply");
        case JobAd::ApplyType::unspecified:
        case JobAd::ApplyType::external:
            break;
    }
    return std::nullopt;
}

std::optional<std::string> partnerTagText(bool isPartner) {
    if (!isPartner) return std::nullopt;
    return localized("job_ad_card_partner_tag_title");
}

// The caller passes the key because job ads and shortlists word the date differently. Without a
// timestamp there is no text at all, rather than a label with an empty date.
std::optional<std::string> applicationDateText(const std::optional<ProtobufTimestamp>& stateUpdateTime, const char* key) {
    if (!stateUpdateTime) return std::nullopt;
    const auto text = dayMonthFullYearSlashSeparationFormatter().string(stateUpdateTime->date());
    return localized(key, {{"date", text}});
}

}  // namespace

// The clock is read from the environment, so the publication phrase follows the time set there.
// The separator can be a constant because publicationDate is always filled here, which would also
// make it true under the field-by-field overload's rule.
JobViewModel JobViewModel::make(const JobAdModel& jobAd, const JobAdData& jobAdData) {
    const auto& env = AppEnvironment::current();
    const auto now = env.date();
    return {.companyLogoUrl = jobAd.companyLogo,
            .title = jobAd.title,
            .companyName = jobAd.companyName,
            .locations = LocationListText::computeLocations(jobAd.locationObjects),
            .contractType = jobAd.contractType,
            .placeholderImageName = kPlaceholderImageName,
            .offerVisibility = visibilityOf(jobAd.privateOffer),
            .publicationDate = relativePhrase(jobAd.firstActivatedAt.date(), now),
            .matchingCriteria = matchingText(jobAdData.matchedCriteriaCount),
            .applyTag = applyTagText(jobAd.applyType),
            .partnerTag = partnerTagText(jobAd.isPartner),
            .isSperatorVisible = true,
            .applicationDate = std::nullopt};
}

// The footer texts are all absent, so the constant false matches what the field-by-field overload
// would work out.
JobViewModel JobViewModel::make(const Shortlist& shortlist) {
    return {.companyLogoUrl = shortlist.companyLogo,
            .title = shortlist.title,
            .companyName = shortlist.companyName,
            .locations = LocationListText::computeLocations(shortlist.locationObjects),
            .contractType = shortlist.contractType,
            .placeholderImageName = kPlaceholderImageName,
            .offerVisibility = visibilityOf(shortlist.privateOffer),
            .publicationDate = std::nullopt,
            .matchingCriteria = std::nullopt,
            .applyTag = std::nullopt,
            .partnerTag = std::nullopt,
            .isSperatorVisible = false,
            .applicationDate = std::nullopt};
}

JobViewModel JobViewModel::make(const AppliedJobsList::JobWrapper& appliedJob) {
    if (const auto jobAd = appliedJob.jobAd()) {
        auto tag = applyTagText(jobAd->applyType);
        auto visibility = visibilityOf(jobAd->privateOffer);
        auto date = applicationDateText(jobAd->stateUpdateTime, "card_job_applied_date_title");
        // The two nullopt values stand for the publication date and the matching criteria. The
        // last five parameters share one type, so the compiler cannot catch two of them being
        // swapped; check their order against the declaration.
        return make(jobAd->companyLogo, jobAd->title, jobAd->companyName,
                    LocationListText::computeLocations(jobAd->locationObjects), jobAd->contractType,
                    std::move(visibility), std::nullopt, std::nullopt, std::move(tag), partnerTagText(jobAd->isPartner),
                    std::move(date));
    }
    // Reached only when the entry holds no job ad, and relies on it holding a shortlist in that
    // case.
    const auto shortlist = *appliedJob.shortlist();
    auto visibility = visibilityOf(shortlist.privateOffer);
    auto date = applicationDateText(shortlist.stateUpdateTime, "card_shortlist_applied_date_title");
    // The date is the only footer text a shortlist can have here, so its separator shows exactly
    // when stateUpdateTime is set.
    return make(shortlist.companyLogo, shortlist.title, shortlist.companyName,
                LocationListText::computeLocations(shortlist.locationObjects), shortlist.contractType,
                std::move(visibility), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::move(date));
}

JobViewModel JobViewModel::make(std::optional<foundation::URL> companyLogoUrl, std::string title,
                                std::string companyName, std::string locations, std::string contractType,
                                OfferVisibility offerVisibility, std::optional<std::string> publicationDate,
                                std::optional<std::string> matchingCriteria, std::optional<std::string> applyTag,
                                std::optional<std::string> partnerTag, std::optional<std::string> applicationDate) {
    // Tests whether a text is present, not what it says, so an empty string still counts. The
    // partner tag is left out on purpose: alone it gives false, while together with an apply tag
    // the result is true.
    const bool separator = publicationDate || matchingCriteria || applyTag || applicationDate;
    return {.companyLogoUrl = std::move(companyLogoUrl),
            .title = std::move(title),
            .companyName = std::move(companyName),
            .locations = std::move(locations),
            .contractType = std::move(contractType),
            .placeholderImageName = kPlaceholderImageName,
            .offerVisibility = std::move(offerVisibility),
            .publicationDate = std::move(publicationDate),
            .matchingCriteria = std::move(matchingCriteria),
            .applyTag = std::move(applyTag),
            .partnerTag = std::move(partnerTag),
            .isSperatorVisible = separator,
            .applicationDate = std::move(applicationDate)};
}

}  // namespace kestrova
