#pragma once
// The profile service's reference data as the platform keeps it: schools with their courses,
// shortlist policy and online-test configuration, study levels per country and school, the
// catalogue of job-search criteria, and the demo student's profile. Everything is wire JSON
// (snake_case), built here rather than read from the client's records.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/platform-server/NameLanguage.h"

namespace platformserver::profile {

// Schools by their UUID: every school of the look-ups' catalogue and the self-taught one, so a
// profile may name any school a student can pick. Each carries "record" (the school as the
// profile shows it), "courses", and "shortlist_allowed".
const nlohmann::json& schools();
const nlohmann::json* schoolByUuid(const std::string& uuid);
// The levels offered in a country (lower-case code) by a school; empty when none.
nlohmann::json studyLevels(const std::string& country, const std::string& schoolUuid);
const nlohmann::json* studyLevelById(const std::string& id);

// The catalogue of the criteria as the platform keeps it (in French): what a saved criterion is
// expanded from.
const nlohmann::json& availableCriteria();
// The answer of GetAvailableSearchCriteria, named in the request's language.
const nlohmann::json& availableCriteria(NameLanguage language);
// Names a profile's saved criteria and its experiences' contract types in the request's language,
// whichever language they were saved in.
void nameCriteria(nlohmann::json& profile, NameLanguage language);
// Lookups used to expand a saved criteria form into the profile's criteria.
std::optional<nlohmann::json> positionCategory(const std::string& id);     // {id, name}
std::optional<nlohmann::json> companyCategory(const std::string& id);      // {id, key, name}
std::optional<nlohmann::json> contractType(const std::string& key);        // {key, search_key, name}
std::optional<nlohmann::json> experienceLevel(const std::string& key);     // {key, name}

// The school of self-taught students: sign-up sends its id, the study levels its UUID.
inline constexpr const char* kSelfTaughtSchoolId = "2876";
inline constexpr const char* kSelfTaughtSchoolUuid = "85ad337b-bdb9-4823-85fd-fb118bc80263";
// Its record, as a profile shows it.
nlohmann::json selfTaughtSchool();
// The school record a new account names: a seeded school by id or UUID, or the self-taught one;
// null when none.
nlohmann::json signupSchool(const std::string& idOrUuid);

// A new student's profile: what the sign-up (or the single sign-on completion) told, and nothing
// more: no resume, experience, language or search criteria yet. Course ids the school does not
// offer are left out.
nlohmann::json newStudentProfile(const std::string& accountId, const std::string& email, const std::string& firstName,
                                 const std::string& lastName, std::int64_t yearOfGraduation, const nlohmann::json& school,
                                 const nlohmann::json& courseIds);

// The demo student's profile, study level and online-test results as first seeded.
nlohmann::json demoProfile(const std::string& accountId, const std::string& email);
nlohmann::json demoStudyLevel();
nlohmann::json demoOrlennaResult();
nlohmann::json demoTavinResult();

// The demo student's stored resume, served by this server at "/resumes/<key>/<file name>". The
// profile keeps its link as that path; answers carry it as an address of the host they reached.
extern const char* const kDemoResumeKey;
extern const char* const kDemoResumeFileName;
// A one-page PDF.
std::string demoResumeBytes();
// The resume of another seeded student: its file name, and a one-page PDF showing one line.
std::string resumeFileName(const std::string& firstName, const std::string& lastName);
std::string resumeBytes(const std::string& line);

}  // namespace platformserver::profile
