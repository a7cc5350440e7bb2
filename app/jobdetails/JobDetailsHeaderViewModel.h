#pragma once
// Every text, icon and sub-model of the job details header, computed once from a neutral record
// that the job details screen fills from a job ad and the shortlist screen from a shortlist offer.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Analytics/ContentContext.h"
#include "models/SharedModels/Location.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/URL.h"
#include "platform/lumaform/Design.h"
#include "platform/reactive/ObservableObject.h"

namespace kestrova {

struct JobAdModel;
struct Shortlist;
struct SchoolAutoComplete;
class WebViewModel;
class JobDetailsHeaderLocationViewModel;

// An icon of the header with the text beside it.
struct JobDetailsHeaderItem {
    lumaform::LumaformImage imageName;
    std::string title;
    bool operator==(const JobDetailsHeaderItem&) const = default;
};

struct JobDetailsHeaderSchoolInfo {
    std::string name;
    std::optional<foundation::URL> logoUrl;
    bool operator==(const JobDetailsHeaderSchoolInfo&) const = default;
};

struct JobDetailsHeaderCompanyInfo {
    std::string name;
    std::optional<foundation::URL> logoUrl;
    std::optional<foundation::URL> pageUrl;  // the employer's page
    bool operator==(const JobDetailsHeaderCompanyInfo&) const = default;
};

// The company line: logo, name, and the employer's page when it has one that can be opened.
struct JobDetailsHeaderCompanyViewModel {
    std::optional<foundation::URL> logoUrl;
    std::string name;
    std::shared_ptr<WebViewModel> pageWebViewModel;  // none: the line opens nothing
    std::string logoPlaceholder = "company_placeholder";
    ContentContext contentContext;

    // A page address that is not an http(s) URL with a host gets no web page, and a warning.
    static JobDetailsHeaderCompanyViewModel make(const JobDetailsHeaderCompanyInfo& companyInfo,
                                                 const ContentContext& contentContext);
};

// The school-partner badge.
struct JobDetailsHeaderPartnerViewModel {
    std::string value;

    // The school name cut to 25 characters and "..." when it has 26 or more.
    static JobDetailsHeaderPartnerViewModel make(const std::string& schoolName);
    bool operator==(const JobDetailsHeaderPartnerViewModel&) const = default;
};

// The school-exclusivity badge; the school name is never cut.
struct JobDetailsHeaderExclusiveViewModel {
    std::optional<foundation::URL> iconUrl;
    std::string placeholder = "school_placeholder";
    std::string value;
    std::string accessibilityLabel;

    static JobDetailsHeaderExclusiveViewModel make(const JobDetailsHeaderSchoolInfo& schoolInfo);
    bool operator==(const JobDetailsHeaderExclusiveViewModel&) const = default;
};

class JobDetailsHeaderViewModel : public reactive::ObservableObject {
public:
    struct Data {
        using CompanyInfo = JobDetailsHeaderCompanyInfo;
        using SchoolInfo = JobDetailsHeaderSchoolInfo;
        // The student's answer to a shortlist offer.
        struct ShorlistResponse {
            enum class Kind { undefined, accepted, refused };
            Kind kind = Kind::refused;
            foundation::Date date;  // undefined: the deadline; accepted: when; refused: unused

            static ShorlistResponse undefined(foundation::Date deadline) { return {Kind::undefined, deadline}; }
            static ShorlistResponse accepted(foundation::Date date) { return {Kind::accepted, date}; }
            static ShorlistResponse refused() { return {Kind::refused, {}}; }
            bool operator==(const ShorlistResponse&) const = default;
        };

        std::string title;
        CompanyInfo companyInfo;
        bool isPartner = false;
        std::string contractType;
        std::vector<Location> locations;
        std::string workExperience;
        std::optional<foundation::Date> startDate;  // none: as soon as possible
        std::optional<std::string> remoteType;
        bool isExclusive = false;
        std::optional<foundation::Date> publicationDate;
        SchoolInfo schoolInfo;
        std::optional<ShorlistResponse> shortlistResponse;
        ContentContext contentContext;

        // From a job ad and the student's school.
        static Data make(const JobAdModel& jobAd, const SchoolAutoComplete& school);
        // From a shortlist offer, the student's answer and school.
        static Data make(const Shortlist& shortlist, std::optional<ShorlistResponse> response,
                         const SchoolAutoComplete& school);
        bool operator==(const Data&) const = default;
    };

    // Reads the environment's localization and current date; every field is final.
    explicit JobDetailsHeaderViewModel(const Data& data);
    ~JobDetailsHeaderViewModel() override;

    std::string title;
    JobDetailsHeaderCompanyViewModel companyInfo;
    std::optional<JobDetailsHeaderPartnerViewModel> partner;
    std::optional<JobDetailsHeaderItem> shortlistResponse;
    JobDetailsHeaderItem contractType;
    std::string contractTypeAccessibilityLabel;
    std::shared_ptr<JobDetailsHeaderLocationViewModel> location;  // none without any location
    std::optional<JobDetailsHeaderItem> remotePossible;
    JobDetailsHeaderItem workExperience;
    std::string workExperienceAccessibilityLabel;
    JobDetailsHeaderItem startDate;
    std::string startDateAccessibilityLabel;
    std::optional<JobDetailsHeaderExclusiveViewModel> exclusive;
    std::optional<std::string> publicationDate;
    std::string publicationDateAccessibilityLabel;

    // The icons of the items, by role.
    static constexpr lumaform::LumaformImage deadlineIcon{29};
    static constexpr lumaform::LumaformImage acceptedIcon{23};
    static constexpr lumaform::LumaformImage refusedIcon{37};
    static constexpr lumaform::LumaformImage contractIcon{111};
    static constexpr lumaform::LumaformImage remoteIcon{124};
    static constexpr lumaform::LumaformImage experienceIcon{109};
    static constexpr lumaform::LumaformImage startDateIcon{20};
};

}  // namespace kestrova
