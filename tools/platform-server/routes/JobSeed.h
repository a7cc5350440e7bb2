#pragma once
// The job ads the gateway serves: companies, the filter catalogue and a few hundred ads, made
// deterministically from seed tables (a fixed pseudo-random seed), so every run serves the same
// data without shipping it as files.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/platform-server/NameLanguage.h"

namespace platformserver {

struct SeedCompany {
    std::string id;
    std::string name;
    std::string slug;
    std::string businessType;     // key of a business type, named by the catalogue
    std::string categoryId;       // company_category_id of a leaf company category
    std::string pageLevel;        // "none", "lite", "full"
    std::int64_t employeeCount = 0;
    std::int64_t internationalPresenceCount = 0;
    bool schoolPartner = false;
    std::int64_t newsCount = 0;
    std::int64_t eventCount = 0;
    std::string description;
    std::string mainCategory;
};

struct SeedPlace {
    std::string country;
    std::string state;
    std::optional<std::string> subState;
    std::string city;
};

struct SeedAd {
    std::string id;
    std::size_t company = 0;  // index into companies
    std::string title;
    std::string contractKey;   // key of a leaf contract type, named by the catalogue
    std::string positionCategoryId;  // a leaf of the three-level tree, named by the catalogue
    std::string positionCategoryName;  // its English name, which the title and the description use
    SeedPlace place;
    std::string language;    // code
    std::string studyLevel;  // study_level
    std::string workExperience;
    std::optional<std::int64_t> contractDuration;  // months
    std::int64_t firstActivatedAt = 0;             // Unix seconds
    std::optional<std::int64_t> startDate;         // Unix seconds, 09:00 UTC on a day
    std::string employmentType;
    std::optional<std::string> remoteType;
    bool privateOffer = false;
    bool isPartner = false;
    bool archived = false;
    int applyType = 1;    // 1 two clicks, 2 fast apply, 3 external
    int applyFormat = 0;  // for fast apply: 1 text, 2 cover letter
    std::string descriptionHtml;
    int relevance = 0;  // the feed's and default search's order
};

struct SeedShortlist {
    std::string id;
    std::size_t company = 0;
    std::string title;
    std::string contractKey;  // key of a leaf contract type, named by the catalogue
    std::string positionCategoryId;  // named by the catalogue
    std::string positionCategoryName;  // its English name, which the title and the description use
    SeedPlace place;
    std::int64_t firstActivatedAt = 0;
    std::int64_t applicationDeadline = 0;
    std::int64_t candidateCount = 0;
    std::string descriptionHtml;
};

class JobSeed {
public:
    // Dates are laid out around `now`.
    explicit JobSeed(std::chrono::system_clock::time_point now);

    const std::vector<SeedCompany>& companies() const { return companies_; }
    const std::vector<SeedAd>& ads() const { return ads_; }
    // How many of the ads were drawn from the tables: those after them were made to be found by a
    // student's saved criteria.
    std::size_t drawnAdCount() const { return drawnAdCount_; }
    const std::vector<SeedShortlist>& shortlists() const { return shortlists_; }
    const SeedAd* ad(const std::string& id) const;
    const SeedCompany* company(const std::string& id) const;
    const SeedShortlist* shortlist(const std::string& id) const;

    // The catalogue answer of GetJobSearchFilters, named in the request's language.
    const nlohmann::json& catalogue(NameLanguage language) const {
        return language == NameLanguage::french ? frenchCatalogue_ : catalogue_;
    }
    // The name of a contract type of the catalogue in the request's language: an offer's contract
    // is one of the catalogue's types, so it reads as the search's contract filter names it.
    std::string contractName(const std::string& key, NameLanguage language) const;
    // Likewise an offer's job category and its company's business type.
    std::string positionCategoryName(const std::string& id, NameLanguage language) const;
    std::string businessTypeName(const std::string& key, NameLanguage language) const;
    // A value the platform words from its own lists, given in English (an offer's experience and
    // remote work, a company's main category), in the request's language.
    static std::string valueName(const std::string& english, NameLanguage language);
    // Every ancestor's id (position categories, lower-case UUIDs; company categories; contract
    // keys) down to and including the leaf.
    std::vector<std::string> positionPath(const std::string& leafId) const;
    std::vector<std::string> companyCategoryPath(const std::string& leafId) const;
    std::vector<std::string> contractPath(const std::string& leafKey) const;

    // Start month text as the search screens send it: "0" for no date or a date in the current
    // month or earlier; else the month before the start month, as "yyyy_MM". The app's months
    // are Paris midnights on the 1st, written in GMT, which falls on the previous month's last day.
    std::string startDateKey(const std::optional<std::int64_t>& startDate) const;

    std::int64_t now() const { return now_; }

private:
    std::int64_t now_ = 0;
    std::vector<SeedCompany> companies_;
    std::vector<SeedAd> ads_;
    std::vector<SeedShortlist> shortlists_;
    std::map<std::string, std::string> positionParent_;
    std::map<std::string, std::string> companyCategoryParent_;
    std::map<std::string, std::string> contractParent_;
    nlohmann::json catalogue_;
    nlohmann::json frenchCatalogue_;
    std::size_t drawnAdCount_ = 0;
};

}  // namespace platformserver
