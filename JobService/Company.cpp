/*
 * Reads a company from its coded form, converts its page level to and from text, and codes the
 * company call's form and answer. Decoding is strict about the name and about an unrecognised page
 * level, and falls back to defaults for absent fields. Mock::build makes the same record directly
 * from arguments.
 */
#include "JobService/Company.h"

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

// The comparison is case-sensitive: "lite" gives lite, while "Lite" and the empty text give
// nothing. The caller decides what that means; decode treats it as an error.
std::optional<Company::CompanyPageLevel> Company::pageLevel(std::string_view raw) {
    if (raw == "none") return CompanyPageLevel::none;
    if (raw == "lite") return CompanyPageLevel::lite;
    if (raw == "full") return CompanyPageLevel::full;
    return std::nullopt;
}

std::string_view Company::rawValue(CompanyPageLevel level) {
    switch (level) {
        case CompanyPageLevel::lite: return "lite";
        case CompanyPageLevel::full: return "full";
        // Leaves the switch for the final return, which also covers a value outside the
        // enumerators. For the three levels, pageLevel(rawValue(level)) gives the same level back.
        case CompanyPageLevel::none: break;
    }
    return "none";
}

Company Company::Mock::build(std::string name, std::optional<std::string> description,
                             CompanyPageLevel companyPageLevel, std::optional<std::string> mainCategory,
                             std::int64_t employeeCount, std::int64_t internationalPresenceCount,
                             std::optional<std::string> permalink, bool schoolPartner, bool followed,
                             std::int64_t newsCount, std::optional<foundation::URL> newsUri, std::int64_t eventCount,
                             std::int64_t jobAdCount, std::optional<foundation::URL> jobsUri,
                             std::optional<foundation::URL> logoUri, std::optional<std::string> businessType,
                             std::optional<foundation::URL> uri) {
    // Aggregate initialisation goes by position, so this list must follow the field order in the
    // header. Neighbours of one type, such as eventCount and jobAdCount, could be swapped without
    // a compile error.
    return Company{std::move(name), std::move(description), companyPageLevel, std::move(mainCategory),
                   employeeCount, internationalPresenceCount, std::move(permalink), schoolPartner, followed,
                   newsCount, std::move(newsUri), eventCount, jobAdCount, std::move(jobsUri), std::move(logoUri),
                   std::move(businessType), std::move(uri)};
}

Company Company::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    Company company;
    // The one required key: a company without a name fails to decode.
    company.name = c.decode<std::string>("name");
    company.description = c.decodeIfPresent<std::string>("description");
    // An absent level keeps the member's default, none. A present but unknown one, say "premium",
    // throws and fails the whole company, so a new server level must be added to pageLevel first.
    if (auto raw = c.decodeIfPresent<std::string>("companyPageLevel")) {
        auto level = pageLevel(*raw);
        if (!level) throw c.dataCorruptedError("companyPageLevel", "Cannot initialize CompanyPageLevel from invalid String value " + *raw);
        company.companyPageLevel = *level;
    }
    company.mainCategory = c.decodeIfPresent<std::string>("mainCategory");
    // Absent counts become 0, so afterwards a missing count cannot be told from a real zero. The
    // optional texts and URLs keep that difference by staying empty.
    company.employeeCount = c.decodeIfPresent<std::int64_t>("employeeCount").value_or(0);
    company.internationalPresenceCount = c.decodeIfPresent<std::int64_t>("internationalPresenceCount").value_or(0);
    company.permalink = c.decodeIfPresent<std::string>("permalink");
    company.schoolPartner = c.decodeIfPresent<bool>("schoolPartner").value_or(false);
    company.followed = c.decodeIfPresent<bool>("followed").value_or(false);
    company.newsCount = c.decodeIfPresent<std::int64_t>("newsCount").value_or(0);
    company.newsUri = c.decodeIfPresent<foundation::URL>("newsUri");
    company.eventCount = c.decodeIfPresent<std::int64_t>("eventCount").value_or(0);
    company.jobAdCount = c.decodeIfPresent<std::int64_t>("jobAdCount").value_or(0);
    company.jobsUri = c.decodeIfPresent<foundation::URL>("jobsUri");
    company.logoUri = c.decodeIfPresent<foundation::URL>("logoUri");
    company.businessType = c.decodeIfPresent<std::string>("businessType");
    company.uri = c.decodeIfPresent<foundation::URL>("uri");
    return company;
}

void GetCompanyForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("id", id);
}

GetCompanyResponse GetCompanyResponse::decode(const coding::Decoder& decoder) {
    // The company sits under its own key and is required, so any failure inside Company::decode
    // fails this answer too.
    return GetCompanyResponse{decoder.container().decode<Company>("company")};
}

}  // namespace kestrova
