/*
 * Turns a fixed table of schools and career centres into one JSON array, then answers look-ups and
 * course lists from it. The array is built on the first call of seededSchools and only read
 * afterwards; the look-ups scan it from the front and return pointers into it, which stay valid
 * while the program runs. Identifiers are either fixed by hand for a few records or hashed from a
 * seed text, so a restart gives the same ones without anything being stored. Course lists are
 * worked out again on each call, from the school's id.
 */
#include "tools/platform-server/SchoolCatalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

namespace platformserver {

namespace {

// The seed is mixed into the starting value, so one text can give several different numbers.
// Generated ids and the choice of courses both rest on this result: changing a constant, or the
// order of the xor and the multiplication, changes them. An empty text gives the seeded starting
// value itself.
std::uint64_t fnv1a(const std::string& text, std::uint64_t seed) {
    std::uint64_t hash = 1469598103934665603ULL ^ seed;
    // Bytes are taken as unsigned: a signed char above 0x7F would be sign-extended and flip the
    // upper bits too, giving other ids on platforms where char is signed.
    for (unsigned char c : text) {
        hash ^= c;
        // Overflow is intended here; unsigned arithmetic wraps modulo 2^64.
        hash *= 1099511628211ULL;
    }
    return hash;
}

// One row of the table that build turns into a JSON record. The id must be unique, since the
// record's uuid is hashed from it and schoolById stops at the first match.
struct SchoolSeed {
    const char* id;
    const char* name;
    // Null when there is none; the record then has no "short_name" key at all.
    const char* shortName;
    // Ties a career centre to its school: build pairs the two when this text is equal in both
    // rows.
    const char* domain;
    const char* country;
    bool careerCentre;
    // Feeds two keys: "qz_connect_has_sso" takes it as it is, "has_sso" only for a career centre.
    bool sso;
    bool courses;
};

// Public schools first, then career centres (intranet); a mix of single sign-on and courses.
constexpr SchoolSeed kSchools[] = {
    {"universite-de-lyon", "Université de Lyon", "UdL", "univ-lyon.test", "FR", false, true, true},
    {"ecole-centrale-nantes", "École Centrale de Nantes", "ECN", "ec-nantes.test", "FR", false, false, true},
    {"universite-de-bordeaux", "Université de Bordeaux", "UBx", "u-bordeaux.test", "FR", false, true, true},
    {"sciences-po-lille", "Sciences Po Lille", nullptr, "sciencespo-lille.test", "FR", false, false, false},
    {"insa-toulouse", "INSA Toulouse", "INSA", "insa-toulouse.test", "FR", false, true, true},
    {"universite-grenoble-alpes", "Université Grenoble Alpes", "UGA", "univ-grenoble-alpes.test", "FR", false, true, true},
    {"universite-de-strasbourg", "Université de Strasbourg", "Unistra", "unistra.test", "FR", false, false, true},
    {"universite-paris-cite", "Université Paris Cité", nullptr, "u-paris.test", "FR", false, true, false},
    {"ecole-des-mines-de-saint-etienne", "Mines Saint-Étienne", "EMSE", "emse.test", "FR", false, false, true},
    {"universite-de-rennes", "Université de Rennes", nullptr, "univ-rennes.test", "FR", false, false, false},
    {"neoma-business-school", "NEOMA Business School", "NEOMA", "neoma-bs.test", "FR", false, true, true},
    {"kedge-business-school", "KEDGE Business School", "KEDGE", "kedgebs.test", "FR", false, false, true},
    {"universite-de-montpellier", "Université de Montpellier", "UM", "umontpellier.test", "FR", false, true, true},
    {"universite-cote-d-azur", "Université Côte d'Azur", "UCA", "univ-cotedazur.test", "FR", false, false, false},
    {"universite-de-lille", "Université de Lille", nullptr, "univ-lille.test", "FR", false, true, true},
    {"ensta-bretagne", "ENSTA Bretagne", nullptr, "ensta-bretagne.test", "FR", false, false, true},
    {"universite-de-nantes", "Nantes Université", nullptr, "univ-nantes.test", "FR", false, false, false},
    {"universite-libre-de-bruxelles", "Université libre de Bruxelles", "ULB", "ulb.test", "BE", false, true, true},
    {"ku-leuven", "KU Leuven", nullptr, "kuleuven.test", "BE", false, true, false},
    {"universite-de-geneve", "Université de Genève", "UNIGE", "unige.test", "CH", false, false, true},
    {"epfl", "École polytechnique fédérale de Lausanne", "EPFL", "epfl.test", "CH", false, true, true},
    {"universidad-complutense-madrid", "Universidad Complutense de Madrid", "UCM", "ucm.test", "ES", false, false, true},
    {"universitat-de-barcelona", "Universitat de Barcelona", "UB", "ub.test", "ES", false, true, false},
    {"politecnico-di-milano", "Politecnico di Milano", "PoliMi", "polimi.test", "IT", false, true, true},
    {"universita-di-bologna", "Università di Bologna", "UniBo", "unibo.test", "IT", false, false, true},
    {"tu-munchen", "Technische Universität München", "TUM", "tum.test", "DE", false, true, true},
    {"humboldt-universitat-berlin", "Humboldt-Universität zu Berlin", "HU", "hu-berlin.test", "DE", false, false, false},
    {"universiteit-van-amsterdam", "Universiteit van Amsterdam", "UvA", "uva.test", "NL", false, true, true},
    {"tu-delft", "Delft University of Technology", "TU Delft", "tudelft.test", "NL", false, false, true},
    {"university-of-manchester", "University of Manchester", nullptr, "manchester.test", "GB", false, true, true},
    {"university-of-edinburgh", "University of Edinburgh", nullptr, "ed.test", "GB", false, false, true},
    {"kings-college-london", "King's College London", "KCL", "kcl.test", "GB", false, true, false},
    {"trinity-college-dublin", "Trinity College Dublin", "TCD", "tcd.test", "IE", false, false, true},
    {"universidade-de-lisboa", "Universidade de Lisboa", "ULisboa", "ulisboa.test", "PT", false, false, false},
    {"stockholm-university", "Stockholm University", "SU", "su.test", "SE", false, true, true},
    {"university-of-copenhagen", "University of Copenhagen", "UCPH", "ku-dk.test", "DK", false, false, true},
    {"universite-de-lyon-career-centre", "Université de Lyon — Career Centre", nullptr, "univ-lyon.test", "FR", true, true, true},
    {"ecole-centrale-nantes-career-centre", "Centrale Nantes Career Centre", nullptr, "ec-nantes.test", "FR", true, false, true},
    {"neoma-career-centre", "NEOMA Career Centre", nullptr, "neoma-bs.test", "FR", true, true, false},
    {"kedge-career-centre", "KEDGE Career Centre", nullptr, "kedgebs.test", "FR", true, false, true},
    {"insa-toulouse-career-centre", "INSA Toulouse Career Centre", nullptr, "insa-toulouse.test", "FR", true, true, true},
    {"epfl-career-centre", "EPFL Career Center", nullptr, "epfl.test", "CH", true, true, false},
    {"tum-career-centre", "TUM Career Service", nullptr, "tum.test", "DE", true, false, true},
    {"polimi-career-centre", "Career Service Politecnico di Milano", nullptr, "polimi.test", "IT", true, true, true},
    {"manchester-careers", "Manchester Careers Service", nullptr, "manchester.test", "GB", true, false, false},
    {"uva-career-centre", "UvA Career Centre", nullptr, "uva.test", "NL", true, false, true},
    {"ulb-career-centre", "ULB Career Centre", nullptr, "ulb.test", "BE", true, true, false},
    {"ucm-career-centre", "Centro de Orientación UCM", nullptr, "ucm.test", "ES", true, false, true},
    {"montpellier-career-centre", "Université de Montpellier — Career Centre", nullptr, "umontpellier.test", "FR", true, true, true},
    {"lille-career-centre", "Université de Lille — Career Centre", nullptr, "univ-lille.test", "FR", true, false, false},
    {"bordeaux-career-centre", "Université de Bordeaux — Career Centre", nullptr, "u-bordeaux.test", "FR", true, true, true},
    {"stockholm-career-centre", "Stockholm University Career Centre", nullptr, "su.test", "SE", true, false, true},
};

// The two schools of the seeded students' profiles keep the identifiers and courses those
// profiles were written with, so the school a profile names is the one every look-up finds.
struct FixedCourse {
    const char* id;
    const char* title;
};
constexpr FixedCourse kLyonCourses[] = {
    {"c1a0e6d2-7b45-4f19-8d3e-5a6b7c8d9e11", "Master Économie et gestion"},
    {"c1a0e6d2-7b45-4f19-8d3e-5a6b7c8d9e12", "Licence Informatique"},
    {"c1a0e6d2-7b45-4f19-8d3e-5a6b7c8d9e13", "Master Data science"},
};
constexpr FixedCourse kNantesCourses[] = {
    {"d2b1f7e3-8c56-4a2b-9e4f-6b7c8d9e0f21", "Cycle ingénieur généraliste"},
    {"d2b1f7e3-8c56-4a2b-9e4f-6b7c8d9e0f22", "Mastère spécialisé Robotique"},
};
// Overrides for a row of kSchools with the same id; an entry whose id is not in that table would
// have no effect on the catalogue. The count travels with the pointer because the array's size is
// lost once it is passed as a pointer.
struct FixedSchool {
    const char* id;
    const char* uuid;
    const FixedCourse* courses;
    std::size_t courseCount;
};
constexpr FixedSchool kFixedSchools[] = {
    {"universite-de-lyon", "3b9f6a1e-52c4-4d0b-8a7e-1f2c3d4e5a01", kLyonCourses, std::size(kLyonCourses)},
    {"ecole-centrale-nantes", "8e2d4c6b-1a3f-4e5d-9b7c-2a4c6e8f0b02", kNantesCourses, std::size(kNantesCourses)},
};

// Matches the whole id, so "universite-de-lyon-career-centre" does not pick up the overrides of
// "universite-de-lyon". Null means that the uuid and courses are generated.
const FixedSchool* fixedSchool(const std::string& id) {
    for (const auto& fixed : kFixedSchools) {
        if (id == fixed.id) return &fixed;
    }
    return nullptr;
}

constexpr const char* kCourseTitles[] = {
    "Applied Mathematics", "Biology", "Business Administration", "Chemistry", "Civil Engineering",
    "Computer Science", "Data Science", "Economics", "Electrical Engineering", "Environmental Science",
    "Finance", "History", "International Relations", "Law", "Marketing", "Mechanical Engineering",
    "Philosophy", "Physics", "Political Science", "Psychology", "Public Health", "Sociology",
    "Software Engineering", "Statistics", "Supply Chain Management", "Urban Planning",
};

// build picks from these with index % 6, so the list must keep at least six entries or that
// look-up reads past its end.
const char* kColours[] = {"#1D4E89", "#B22234", "#00704A", "#5C2D91", "#E87722", "#0072CE"};

// Works in two passes: the first makes a record from each row, the second links schools to career
// centres, which needs the centres' records to exist already because their rows come last.
nlohmann::json build() {
    nlohmann::json schools = nlohmann::json::array();
    // The position in kSchools decides the varied settings below, so inserting or moving a row
    // changes the colour, terms and other flags of the rows after it. Ids do not depend on it.
    int index = 0;
    for (const auto& s : kSchools) {
        nlohmann::json school = {
            {"id", s.id},
            {"name", s.name},
            {"uuid", fixedSchool(s.id) ? std::string(fixedSchool(s.id)->uuid) : stableUuid(std::string("school:") + s.id)},
            {"logo_url", std::string("https://static.kestrova.test/schools/") + s.id + ".png"},
            {"allow_multiple_curriculums", index % 3 == 0},
            {"intranet", s.careerCentre},
            // A career centre may run its own single sign-on; schools sign in through the account service's.
            {"has_sso", s.careerCentre && s.sso},
            {"has_courses", s.courses},
            {"valid_email_domains", nlohmann::json::array({s.domain, std::string("etu.") + s.domain})},
            {"organization_domain", s.domain},
            {"entity_color", kColours[index % 6]},
            {"qz_connect_has_sso", s.sso},
            {"country", s.country},
        };
        // The test also protects the assignment: a JSON string cannot be built from a null
        // pointer.
        if (s.shortName) school["short_name"] = s.shortName;
        // True for positions 1, 5, 9 and so on, which gives ecole-centrale-nantes (position 1) a
        // terms link; the others lack the key.
        if (index % 4 == 1) school["terms_and_conditions"] = std::string("https://") + s.domain + "/terms";
        // Positions 2, 7, 12 and so on. Position 2 is even, so both flags are true; position 7 is
        // odd, so "is_orlenna_accepted" is false.
        if (index % 5 == 2) {
            school["school_conf"] = {{"inno_school_conf",
                                      {{"is_tavin_accepted", true}, {"is_orlenna_accepted", index % 2 == 0}}}};
        }
        schools.push_back(std::move(school));
        ++index;
    }
    // A school's main career centre is the career centre on its domain.
    for (auto& school : schools) {
        if (school.at("intranet").get<bool>()) continue;
        for (const auto& centre : schools) {
            if (centre.at("intranet").get<bool>() && centre.at("organization_domain") == school.at("organization_domain")) {
                // Adds a key to the school's own object, not an element to the array, so both
                // loops' iterators remain valid. For univ-lyon.test the link names
                // universite-de-lyon-career-centre; a school whose domain has no centre gets no
                // key.
                school["main_career_center"] = {{"uuid", centre.at("uuid")}, {"id", centre.at("id")}};
                break;
            }
        }
    }
    return schools;
}

}  // namespace

// Two hashes of the same text under different seeds supply the 128 bits, of which six are then
// overwritten. Callers put a prefix such as "school:" or "course:" before the text, so that
// records of different sorts do not share a seed.
std::string stableUuid(const std::string& seed) {
    const std::uint64_t a = fnv1a(seed, 0x9e3779b97f4a7c15ULL);
    std::uint64_t b = fnv1a(seed, 0xc2b2ae3d27d4eb4fULL);
    // Version 4 and the RFC 4122 variant, so it reads as any other identifier.
    const std::uint64_t high = (a & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;
    // Sets the top two bits to 10, so the fourth group starts with 8, 9, a or b. The mask above
    // does the same for the third group, which always starts with 4.
    b = (b & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
    // 32 hex digits, 4 hyphens and the terminating zero make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
    return text;
}

// The local static is initialised once, even when several threads make the first call together.
const nlohmann::json& seededSchools() {
    static const nlohmann::json schools = build();
    return schools;
}

// Only the argument is lowered, so the stored uuids must be in lower case, as the fixed ones and
// those of stableUuid are.
const nlohmann::json* schoolByUuid(const std::string& uuid) {
    for (const auto& school : seededSchools()) {
        if (school.at("uuid").get<std::string>() == asciiLower(uuid)) return &school;
    }
    return nullptr;
}

// The domain must match exactly, letter case included; "etu.univ-lyon.test" finds nothing although
// it is among the valid e-mail domains. Career centres are not filtered out, but schools stand
// first in the table, so univ-lyon.test gives the university and not its centre.
const nlohmann::json* ssoSchoolByDomain(const std::string& domain) {
    for (const auto& school : seededSchools()) {
        if (school.at("organization_domain").get<std::string>() == domain && school.at("qz_connect_has_sso").get<bool>()) {
            return &school;
        }
    }
    return nullptr;
}

// Exact comparison, letter case included; null when no record has the id.
const nlohmann::json* schoolById(const std::string& id) {
    for (const auto& school : seededSchools()) {
        if (school.at("id").get<std::string>() == id) return &school;
    }
    return nullptr;
}

// Expects a record of this catalogue: "has_courses" may be absent and counts as false, but a
// missing "id" throws.
nlohmann::json coursesOf(const nlohmann::json& school) {
    nlohmann::json courses = nlohmann::json::array();
    if (!school.value("has_courses", false)) return courses;
    const std::string id = school.at("id").get<std::string>();
    if (const FixedSchool* fixed = fixedSchool(id)) {
        for (std::size_t i = 0; i < fixed->courseCount; ++i)
            courses.push_back({{"id", fixed->courses[i].id}, {"title", fixed->courses[i].title}});
        // Strings compare byte by byte, so accented capitals sort after ASCII letters: "Master
        // Data science" comes before "Master Économie et gestion".
        std::sort(courses.begin(), courses.end(),
                  [](const nlohmann::json& a, const nlohmann::json& b) { return a.at("title") < b.at("title"); });
        return courses;
    }
    // The id picks where in the title list the school's courses start, so schools differ but each
    // one keeps its own list.
    const std::size_t start = fnv1a(id, 7) % std::size(kCourseTitles);
    // Must not exceed the 26 titles, or a title, and with it a course id, would appear twice.
    for (std::size_t i = 0; i < 18; ++i) {
        // Wraps round at the end of the list: a start of 20 takes positions 20 to 25, then 0 to
        // 11.
        const std::string title = kCourseTitles[(start + i) % std::size(kCourseTitles)];
        // The school's id is part of the seed, so the same title has a different id at another
        // school.
        courses.push_back({{"id", stableUuid("course:" + id + ":" + title)}, {"title", title}});
    }
    std::sort(courses.begin(), courses.end(),
              [](const nlohmann::json& a, const nlohmann::json& b) { return a.at("title") < b.at("title"); });
    return courses;
}

}  // namespace platformserver
