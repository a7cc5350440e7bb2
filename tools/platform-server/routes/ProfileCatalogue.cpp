/*
 * Holds the student profile's reference data (schools with their courses, study levels, search
 * criteria) and builds whole profiles and PDF résumés from it. The tables are static JSON values,
 * built at first use from the school look-ups and the gazetteer and not changed afterwards, which
 * is why look-ups can hand out pointers into them. Catalogue names are stored in French;
 * availableCriteria and nameCriteria put them into the request's language by id or key. At
 * sign-up, the record signupSchool returns is meant to go into newStudentProfile, while
 * demoProfile assembles a complete ready-made student.
 */
#include "tools/platform-server/routes/ProfileCatalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <map>
#include <stdexcept>
#include <vector>

#include "tools/platform-server/RouteContext.h"
#include "tools/platform-server/SchoolCatalogue.h"
#include "tools/platform-server/routes/Gazetteer.h"

namespace platformserver::profile {

using nlohmann::json;

namespace {

// The school catalogue of the look-ups owns each school's UUID and courses; the profile's
// records take them from there, so a profile's school is found by every other call.
const json& catalogueSchool(const char* id) {
    const json* school = platformserver::schoolById(id);
    // An id written here but absent from the school look-ups is a mistake in the seed data, so it
    // throws instead of returning null, and callers can use the result untested. When this happens
    // while a static table is being built, the table stays unbuilt and the next call tries again.
    if (school == nullptr) throw std::logic_error(std::string("unseeded school ") + id);
    return *school;
}
std::string catalogueUuid(const char* id) { return catalogueSchool(id).at("uuid").get<std::string>(); }

// Same contract as catalogueSchool: a place id missing from the gazetteer throws, so the caller
// gets a complete place or none.
json seededPlace(const char* id) {
    auto place = gazetteerPlace(id);
    if (!place) throw std::logic_error(std::string("unseeded place ") + id);
    return *place;
}

json level(const char* id, const char* name, const char* key) { return {{"id", id}, {"name", name}, {"key", key}}; }

// Builds an object keyed by school UUID, each value holding the school's record, its courses and
// whether the shortlist is allowed. Schools with a hand-written record come first, then the rest
// of the catalogue, then the self-taught entry.
json buildSchools() {
    const std::string lyonUuid = catalogueUuid("universite-de-lyon");
    const std::string nantesUuid = catalogueUuid("ecole-centrale-nantes");
    json lyon = {
        {"record",
         {{"id", "universite-de-lyon"},
          {"name", "Université de Lyon"},
          {"uuid", lyonUuid},
          {"short_name", "UdL"},
          {"logo_url", "https://static.kestrova.test/logos/univ-lyon.png"},
          {"allow_multiple_curriculums", true},
          {"intranet", false},
          {"has_sso", true},
          {"has_courses", true},
          {"valid_email_domains", {"etu.univ-lyon.test", "univ-lyon.test"}},
          {"organization_domain", "univ-lyon.test"},
          {"entity_color", "#1D4E89"},
          {"school_conf",
           {{"inno_school_conf", {{"is_tavin_accepted", true}, {"is_orlenna_accepted", true}, {"is_quelm_accepted", false}}}}},
          {"qz_connect_has_sso", true},
          {"country", "fr"}}},
        {"courses", platformserver::coursesOf(catalogueSchool("universite-de-lyon"))},
        {"shortlist_allowed", true}};
    json nantes = {
        {"record",
         {{"id", "ecole-centrale-nantes"},
          {"name", "École Centrale de Nantes"},
          {"uuid", nantesUuid},
          {"short_name", "Centrale Nantes"},
          {"has_courses", true},
          {"valid_email_domains", {"ec-nantes.test"}},
          {"organization_domain", "ec-nantes.test"},
          {"country", "fr"}}},
        {"courses", platformserver::coursesOf(catalogueSchool("ecole-centrale-nantes"))},
        // This school has locked the shortlist for its students.
        {"shortlist_allowed", false}};
    // A career centre of its own on the platform (intranet), without courses; its logo is served
    // by this server (a path here, made absolute with the host of each answer).
    const std::string lilleUuid = catalogueUuid("lille-career-centre");
    // The intranet flag reaches the student: newStudentProfile copies it from the school record
    // into in_career_center. A record without the flag, such as the one for Nantes, counts as
    // false.
    json lille = {{"record",
                   {{"id", "lille-career-centre"},
                    {"name", "Université de Lille — Career Centre"},
                    {"uuid", lilleUuid},
                    {"logo_url", "/logos/schools/lille-career-centre.png"},
                    {"intranet", true},
                    {"has_courses", false},
                    {"valid_email_domains", {"univ-lille.test"}},
                    {"organization_domain", "univ-lille.test"},
                    {"country", "fr"}}},
                  {"courses", json::array()},
                  {"shortlist_allowed", true}};
    // A braced list whose elements are all pairs starting with a string becomes a JSON object, so
    // this is a map from UUID to school and not an array.
    json table = {{lyonUuid, lyon}, {nantesUuid, nantes}, {lilleUuid, lille}};
    // Every other school of the catalogue as the look-ups give it: a student of any of them (a
    // sign-up names any) keeps her school through every profile call.
    for (const auto& school : platformserver::seededSchools()) {
        const std::string uuid = school.at("uuid").get<std::string>();
        // Keeps the hand-written records above: without this test the look-ups' record would
        // replace them, and Nantes would have its shortlist allowed again.
        if (table.contains(uuid)) continue;
        table[uuid] = {{"record", school}, {"courses", platformserver::coursesOf(school)}, {"shortlist_allowed", true}};
    }
    // Added separately, under its own fixed UUID, so that schoolByUuid finds self-taught students'
    // school like any other.
    table[kSelfTaughtSchoolUuid] = {{"record", selfTaughtSchool()}, {"courses", json::array()}, {"shortlist_allowed", true}};
    return table;
}

// Keys are "<country>|<school UUID>", with the country code in lower case, exactly as studyLevels
// puts them together. One school can have different levels per country: Lyon has five under "fr"
// and two under "de".
json buildLevels() {
    const std::string lyon = catalogueUuid("universite-de-lyon");
    const std::string nantes = catalogueUuid("ecole-centrale-nantes");
    // Level ids may appear under several keys: Lille repeats the two Master entries of Lyon. Such
    // copies must stay identical, since studyLevelById returns whichever it meets first. The key
    // member is optional, as the Erasmus level shows.
    return {
        {std::string("fr|") + lyon,
         {level("5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c01", "Licence 1", "BAC_PLUS_1"),
          level("5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c02", "Licence 2", "BAC_PLUS_2"),
          level("5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c03", "Licence 3", "BAC_PLUS_3"),
          level("5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c04", "Master 1", "BAC_PLUS_4"),
          level("5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c05", "Master 2", "BAC_PLUS_5")}},
        {std::string("fr|") + nantes,
         {level("6b2c3d4e-5f6a-4b7c-9d8e-0f1a2b3c4d01", "Cycle ingénieur 1re année", "BAC_PLUS_3"),
          level("6b2c3d4e-5f6a-4b7c-9d8e-0f1a2b3c4d02", "Cycle ingénieur 2e année", "BAC_PLUS_4"),
          level("6b2c3d4e-5f6a-4b7c-9d8e-0f1a2b3c4d03", "Cycle ingénieur 3e année", "BAC_PLUS_5")}},
        {std::string("fr|") + catalogueUuid("lille-career-centre"),
         {level("5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c04", "Master 1", "BAC_PLUS_4"),
          level("5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c05", "Master 2", "BAC_PLUS_5")}},
        {std::string("de|") + lyon,
         {level("7c3d4e5f-6a7b-4c8d-8e9f-1a2b3c4d5e01", "Bachelor", "BAC_PLUS_3"),
          {{"id", "7c3d4e5f-6a7b-4c8d-8e9f-1a2b3c4d5e02"}, {"name", "Master (Erasmus)"}}}},
    };
}

// The catalogue's entries by id (categories) or key (contract types, business types, experience
// levels), each named in French and in English.
struct EntryNames {
    const char* french;
    const char* english;
};
// Ids and keys share one map, as a UUID and a word such as "retail" can't collide. Write new keys
// in lower case: nameEntry lowers what it looks up, so a key with capitals would not be found
// there.
const std::map<std::string, EntryNames>& entryNames() {
    static const std::map<std::string, EntryNames> names = {
        {"a0000000-0000-4000-8000-000000000001", {"Marketing & Communication", "Marketing & Communication"}},
        {"a0000000-0000-4000-8000-000000000011", {"Marketing digital", "Digital marketing"}},
        {"a0000000-0000-4000-8000-000000000012", {"Relations presse", "Press relations"}},
        {"a0000000-0000-4000-8000-000000000002", {"Finance", "Finance"}},
        {"a0000000-0000-4000-8000-000000000021", {"Audit", "Audit"}},
        {"a0000000-0000-4000-8000-000000000022", {"Contrôle de gestion", "Management control"}},
        {"a0000000-0000-4000-8000-000000000003", {"Data & Informatique", "Data & IT"}},
        {"a0000000-0000-4000-8000-000000000031", {"Développement logiciel", "Software development"}},
        {"a0000000-0000-4000-8000-000000000032", {"Data & IA", "Data & AI"}},
        {"b0000000-0000-4000-8000-000000000001", {"Grande entreprise", "Large company"}},
        {"b0000000-0000-4000-8000-000000000011", {"CAC 40", "CAC 40"}},
        {"b0000000-0000-4000-8000-000000000111", {"Industrie", "Industry"}},
        {"b0000000-0000-4000-8000-000000000002", {"Start-up", "Start-up"}},
        {"b0000000-0000-4000-8000-000000000003", {"PME", "Small or medium company"}},
        {"consulting", {"Conseil", "Consulting"}},
        {"banking", {"Banque & assurance", "Banking & insurance"}},
        {"retail", {"Distribution", "Retail"}},
        {"internship", {"Stage", "Internship"}},
        {"apprenticeship", {"Alternance", "Apprenticeship"}},
        {"graduate_program", {"Graduate program", "Graduate programme"}},
        {"full_time", {"CDI", "Permanent contract"}},
        {"student", {"Étudiant", "Student"}},
        {"junior", {"Junior (0-2 ans)", "Junior (0-2 years)"}},
        {"confirmed", {"Confirmé", "Experienced"}},
    };
    return names;
}
// Throws for an id or key without names, so a node can't enter the catalogue before it has an
// entry in entryNames.
const char* frenchName(const char* idOrKey) { return entryNames().at(idOrKey).french; }

// A leaf gets an empty sub_categories array rather than none, so the tree has the same shape at
// every level.
json positionNode(const char* id, json subs = json::array()) {
    return {{"position_category_id", id}, {"name", frenchName(id)}, {"sub_categories", std::move(subs)}};
}
json companyNode(const char* id, json subs = json::array()) {
    return {{"company_category_id", id}, {"name", frenchName(id)}, {"sub_categories", std::move(subs)}};
}
json keyed(const char* key) { return {{"key", key}, {"name", frenchName(key)}}; }

// The catalogue in French, with trees for the categories and flat lists for the rest. A company
// category added here also needs an entry in companyKeys, and a contract type one in
// contractSearchKeys, because companyCategory and contractType look them up with at(), which
// throws on a missing key.
json buildCatalogue() {
    return {
        {"position_categories",
         {positionNode("a0000000-0000-4000-8000-000000000001",
                       {positionNode("a0000000-0000-4000-8000-000000000011"), positionNode("a0000000-0000-4000-8000-000000000012")}),
          positionNode("a0000000-0000-4000-8000-000000000002",
                       {positionNode("a0000000-0000-4000-8000-000000000021"), positionNode("a0000000-0000-4000-8000-000000000022")}),
          positionNode("a0000000-0000-4000-8000-000000000003",
                       {positionNode("a0000000-0000-4000-8000-000000000031"), positionNode("a0000000-0000-4000-8000-000000000032")})}},
        {"company_categories",
         {companyNode("b0000000-0000-4000-8000-000000000001",
                      {companyNode("b0000000-0000-4000-8000-000000000011", {companyNode("b0000000-0000-4000-8000-000000000111")})}),
          companyNode("b0000000-0000-4000-8000-000000000002"), companyNode("b0000000-0000-4000-8000-000000000003")}},
        {"company_business_types", {keyed("consulting"), keyed("banking"), keyed("retail")}},
        {"contract_types", {keyed("internship"), keyed("apprenticeship"), keyed("graduate_program"), keyed("full_time")}},
    };
}

// An entry of the catalogue or of a saved criterion named in `language`, found by its id, else
// its key; one the catalogue does not hold keeps its name.
void nameEntry(json& entry, NameLanguage language) {
    if (!entry.is_object()) return;
    // The same function serves catalogue nodes, which use the long id names, and saved criteria,
    // which use "id" or "key". An id that is absent, not a string or unknown moves on to the next
    // one: an entry with an unknown id but the key "internship" still becomes "Stage" or
    // "Internship".
    for (const char* idKey : {"position_category_id", "company_category_id", "id", "key"}) {
        const auto found = entry.find(idKey);
        if (found == entry.end() || !found->is_string()) continue;
        // Lowered first, so a UUID sent in capitals still finds its names.
        const auto names = entryNames().find(asciiLower(found->get<std::string>()));
        if (names == entryNames().end()) continue;
        entry["name"] = language == NameLanguage::french ? names->second.french : names->second.english;
        // Leaves only the loop: the sub-categories below are named as well, even when the entry
        // itself was not found.
        break;
    }
    if (const auto subs = entry.find("sub_categories"); subs != entry.end() && subs->is_array())
        for (auto& sub : *subs) nameEntry(sub, language);
}

// The platform's own tables behind the catalogue.
const json& companyKeys() {
    static const json keys = {{"b0000000-0000-4000-8000-000000000001", "large_company"},
                              {"b0000000-0000-4000-8000-000000000011", "cac40"},
                              {"b0000000-0000-4000-8000-000000000111", "industry"},
                              {"b0000000-0000-4000-8000-000000000002", "startup"},
                              {"b0000000-0000-4000-8000-000000000003", "sme"}};
    return keys;
}
const json& contractSearchKeys() {
    static const json keys = {{"internship", "INTERNSHIP"},
                              {"apprenticeship", "WORK_STUDY"},
                              {"graduate_program", "GRADUATE_PROGRAM"},
                              {"full_time", "FULL_TIME"}};
    return keys;
}

// Depth-first search that tests a node before its children and compares ids exactly. It returns a
// copy because value() hands back a temporary list: a pointer to a node found inside it would
// dangle once the call returns.
std::optional<json> findNode(const json& list, const char* idKey, const std::string& id) {
    for (const auto& node : list) {
        if (node.value(idKey, "") == id) return node;
        if (auto found = findNode(node.value("sub_categories", json::array()), idKey, id)) return found;
    }
    return std::nullopt;
}

}  // namespace

// Built once, at the first call; C++ makes that safe when several threads arrive together.
// References and pointers into the table stay valid until the program ends.
const json& schools() {
    static const json table = buildSchools();
    return table;
}

// Walks the table instead of calling find, because the UUID may arrive in another letter case.
// Returns null for an unknown school, else a pointer to the whole entry, whose "record" member is
// the school itself.
const json* schoolByUuid(const std::string& uuid) {
    for (const auto& [key, school] : schools().items()) {
        // The sizes are compared first because std::equal reads as many characters of uuid as the
        // key has; a shorter uuid would be read past its end.
        if (key.size() == uuid.size() &&
            std::equal(key.begin(), key.end(), uuid.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return &school;
    }
    return nullptr;
}

// The levels of every other school a student can pick (and of self-taught students), in any
// country: the usual degrees.
const json& commonLevels() {
    // These ids differ from those in buildLevels, so an id alone tells which set a level belongs
    // to.
    static const json levels = {level("8d4e5f6a-7b8c-4d9e-8f0a-2b3c4d5e6f01", "Bac +1", "BAC_PLUS_1"),
                                level("8d4e5f6a-7b8c-4d9e-8f0a-2b3c4d5e6f02", "Bac +2", "BAC_PLUS_2"),
                                level("8d4e5f6a-7b8c-4d9e-8f0a-2b3c4d5e6f03", "Bac +3", "BAC_PLUS_3"),
                                level("8d4e5f6a-7b8c-4d9e-8f0a-2b3c4d5e6f04", "Bac +4", "BAC_PLUS_4"),
                                level("8d4e5f6a-7b8c-4d9e-8f0a-2b3c4d5e6f05", "Bac +5", "BAC_PLUS_5")};
    return levels;
}

// Ignores letter case but not layout: a UUID without its hyphens does not match. Two empty strings
// count as equal.
bool sameUuid(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// Takes the school's own levels for that country if there are any, else the common ones for a
// known school, else an empty array. With Lyon, "FR" gives Licence 1 to Master 2, "it" gives Bac
// +1 to Bac +5, and an empty country gives nothing.
json studyLevels(const std::string& country, const std::string& schoolUuid) {
    static const json table = buildLevels();
    const std::string code = asciiLower(country);
    if (const json* school = schoolByUuid(schoolUuid)) {
        // Uses the UUID as the table spells it and not as the caller sent it, since contains
        // compares exactly.
        const std::string key = code + "|" + school->at("record").at("uuid").get<std::string>();
        if (table.contains(key)) return table.at(key);
    }
    if (code.empty()) return json::array();
    // The qualified schoolByUuid is the look-ups' own function, not the one of this namespace. The
    // self-taught school is added by this file, hence its own test.
    if (sameUuid(schoolUuid, kSelfTaughtSchoolUuid) || platformserver::schoolByUuid(schoolUuid)) return commonLevels();
    return json::array();
}

// Finds a level by id alone, whatever the country or school, first among the common levels and
// then in the tables by school. Null means unknown; otherwise the pointer leads into a static
// table and stays valid.
const json* studyLevelById(const std::string& id) {
    static const json table = buildLevels();
    for (const auto& entry : commonLevels()) {
        if (sameUuid(entry.at("id").get<std::string>(), id)) return &entry;
    }
    for (const auto& [key, levels] : table.items()) {
        for (const auto& entry : levels) {
            const std::string own = entry.at("id").get<std::string>();
            // Same comparison as sameUuid, with the length tested first for the same reason.
            if (own.size() == id.size() && std::equal(own.begin(), own.end(), id.begin(), [](char a, char b) {
                    return std::tolower(a) == std::tolower(b);
                }))
                return &entry;
        }
    }
    return nullptr;
}

const json& availableCriteria() {
    static const json catalogue = buildCatalogue();
    return catalogue;
}

// The stored catalogue is already French and is returned as it stands. The English one is a copy,
// renamed once at first use, so neither language costs any work per request.
const json& availableCriteria(NameLanguage language) {
    static const json english = [] {
        json catalogue = availableCriteria();
        // items() on a catalogue that isn't const gives references, so the entries are renamed in
        // place, with their sub-categories.
        for (auto& [kind, entries] : catalogue.items())
            for (auto& entry : entries) nameEntry(entry, NameLanguage::english);
        return catalogue;
    }();
    return language == NameLanguage::french ? availableCriteria() : english;
}

// Renames the profile's own entries in place, so pass a copy if the stored profile should keep its
// names. Missing or mistyped parts are skipped without an error, and text such as job titles and
// places is left alone.
void nameCriteria(json& profile, NameLanguage language) {
    if (!profile.is_object()) return;
    if (const auto criteria = profile.find("search_criteria"); criteria != profile.end() && criteria->is_object())
        for (const char* kind : {"position_categories", "company_categories", "contract_types", "experience_levels"})
            if (const auto entries = criteria->find(kind); entries != criteria->end() && entries->is_array())
                for (auto& entry : *entries) nameEntry(entry, language);
    // contains is asked before the brackets are used: on a JSON object that isn't const, [] would
    // add a null contract_type_object to experiences that have none.
    if (const auto experiences = profile.find("experiences"); experiences != profile.end() && experiences->is_array())
        for (auto& experience : *experiences)
            if (experience.is_object() && experience.contains("contract_type_object"))
                nameEntry(experience["contract_type_object"], language);
}

// Turns a catalogue node into the form saved in a profile: the id moves to "id" and the
// sub-categories are dropped. Any level of the tree can be chosen. The name is French here;
// nameCriteria can change it later because it also looks under "id".
std::optional<json> positionCategory(const std::string& id) {
    auto node = findNode(availableCriteria().at("position_categories"), "position_category_id", id);
    if (!node) return std::nullopt;
    return json{{"id", (*node)["position_category_id"]}, {"name", (*node)["name"]}};
}

// Like positionCategory, with the platform's key added: the id ending in 002 gives the key
// "startup" and the name "Start-up".
std::optional<json> companyCategory(const std::string& id) {
    auto node = findNode(availableCriteria().at("company_categories"), "company_category_id", id);
    if (!node) return std::nullopt;
    const std::string own = (*node)["company_category_id"];
    return json{{"id", own}, {"key", companyKeys().at(own)}, {"name", (*node)["name"]}};
}

// Contract types are a flat list, so no tree search is needed. "apprenticeship" gives the
// search_key "WORK_STUDY" and the name "Alternance"; an unknown key gives nullopt.
std::optional<json> contractType(const std::string& key) {
    for (const auto& entry : availableCriteria().at("contract_types")) {
        if (entry.at("key") == key)
            return json{{"key", key}, {"search_key", contractSearchKeys().at(key)}, {"name", entry.at("name")}};
    }
    return std::nullopt;
}

// The allowed keys are spelled out because entryNames also holds contract and business types:
// without the test "banking" would pass as an experience level, and an unknown key would throw
// instead of giving nullopt.
std::optional<json> experienceLevel(const std::string& key) {
    if (key != "student" && key != "junior" && key != "confirmed") return std::nullopt;
    return json{{"key", key}, {"name", frenchName(key.c_str())}};
}

// A complete profile for the given account. The look-ups here are dereferenced without a test, so
// the ids and keys written below have to exist in the tables above.
json demoProfile(const std::string& accountId, const std::string& email) {
    const json& lyon = *schoolByUuid(catalogueUuid("universite-de-lyon"));
    json firstCourse;
    // The course is found by its title, which must match the look-ups' spelling to the letter,
    // accents included; otherwise firstCourse stays null.
    for (const auto& offered : lyon.at("courses"))
        if (offered.at("title") == "Master Économie et gestion") firstCourse = offered;
    // Lyon as the place search gives it, sub-region included: the client tells two places apart by
    // all their parts, so a saved place chosen again stays one place.
    const json place = seededPlace("ChIJl4foalHq9EcR8CG75CqrCAQ");
    // All these experiences share one place. Those without an end or a contract get no end_time or
    // contract_type_object member at all, so a reader must not expect them.
    auto experience = [&](const char* id, const char* type, const char* title, const char* organization,
                          std::int64_t start, std::optional<std::int64_t> end, std::optional<const char*> contract) {
        json e = {{"id", id},
                  {"type", type},
                  {"title", title},
                  {"organization", {{"name", organization}}},
                  {"location", place},
                  {"start_time", protoTimestamp(start)}};
        if (end) e["end_time"] = protoTimestamp(*end);
        if (contract) e["contract_type_object"] = keyed(*contract);
        return e;
    };
    return {
        {"user_id", accountId},
        {"search_criteria",
         {{"position_categories", {*positionCategory("a0000000-0000-4000-8000-000000000011")}},
          {"company_categories", {*companyCategory("b0000000-0000-4000-8000-000000000002")}},
          {"contract_duration", {{"contract_duration_min", 4}, {"contract_duration_max", 6}}},
          {"abroad_only", false},
          {"contract_types", {*contractType("internship")}},
          {"experience_levels", {*experienceLevel("student")}},
          {"locations", {place}},
          {"start_at", {{"seconds", 1788220800}, {"nanos", 0}}}}},
        {"presentation", "Étudiante en master, passionnée de marketing digital et d'analyse de données."},
        {"languages", {{{"code", "fr"}, {"level", "4"}}, {{"code", "en"}, {"level", "3"}}, {{"code", "es"}, {"level", "1"}}}},
        {"picture_uri", "https://static.kestrova.test/pictures/camille-roussel.jpg"},
        {"first_name", "Camille"},
        {"last_name", "Roussel"},
        {"full_name", "Camille Roussel"},
        {"year_of_graduation", 2026},
        {"resume",
         {{"file_name", kDemoResumeFileName},
          {"url", std::string("/resumes/") + kDemoResumeKey + "/" + kDemoResumeFileName}}},
        {"experiences",
         {experience("e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a01", "PROFESSIONAL_EXPERIENCE", "Assistante marketing digital",
                     "Maison Lumière", 1719792000, 1735603200, "internship"),
          experience("e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a02", "FORMATION", "Master Économie et gestion",
                     "Université de Lyon", 1693526400, std::nullopt, std::nullopt),
          experience("e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a03", "ASSOCIATIVE_EXPERIENCE", "Trésorière du BDE",
                     "Bureau des étudiants", 1696118400, std::nullopt, std::nullopt),
          experience("e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a04", "PROFESSIONAL_EXPERIENCE", "Chargée d'études",
                     "Institut Atlas", 1740787200, std::nullopt, "apprenticeship"),
          experience("e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a05", "SPORT_EXPERIENCE", "Capitaine de l'équipe de volley",
                     "AS Université de Lyon", 1664582400, std::nullopt, std::nullopt)}},
        {"can_access", true},
        {"is_shortlist_optin", false},
        {"student_profile_id", "9d8c7b6a-5f4e-4d3c-8b2a-1f0e9d8c7b01"},
        {"email", email},
        {"is_fully_signed_up", true},
        {"courses", {firstCourse}},
        {"school", lyon.at("record")},
        {"is_subscribed_job_newsletter", false},
        {"in_career_center", true},
    };
}

// Carries fewer members than a real school: no short name, logo or country. has_courses is false,
// in step with the empty course list that buildSchools stores beside it.
json selfTaughtSchool() {
    return {{"id", kSelfTaughtSchoolId},
            {"name", "Self-taught"},
            {"uuid", kSelfTaughtSchoolUuid},
            {"intranet", false},
            {"has_courses", false},
            {"organization_domain", ""}};
}

// Accepts a school's id or its UUID; ids must match exactly, while the self-taught UUID may come
// in any letter case. An unknown school gives a null JSON value, which the caller has to test for
// before using it as a record.
json signupSchool(const std::string& idOrUuid) {
    if (idOrUuid == kSelfTaughtSchoolId || sameUuid(idOrUuid, kSelfTaughtSchoolUuid)) return selfTaughtSchool();
    const json* catalogued = platformserver::schoolById(idOrUuid);
    if (catalogued == nullptr) catalogued = platformserver::schoolByUuid(idOrUuid);
    if (catalogued == nullptr) return json();
    // Goes back through this file's table so that Lyon, Nantes and Lille get their hand-written
    // records. The result is used untested because buildSchools adds each of the catalogue's
    // schools to that table.
    return schoolByUuid(catalogued->at("uuid").get<std::string>())->at("record");
}

// school must be a JSON object, such as a record from signupSchool: value() throws on the null
// that stands for an unknown school.
json newStudentProfile(const std::string& accountId, const std::string& email, const std::string& firstName,
                       const std::string& lastName, std::int64_t yearOfGraduation, const json& school, const json& courseIds) {
    json courses = json::array();
    // Courses are kept only if this school offers them. They follow the order of courseIds,
    // unknown ids are dropped without an error, and an id sent twice adds its course twice.
    if (const json* catalogued = platformserver::schoolByUuid(school.value("uuid", ""))) {
        const json offered = platformserver::coursesOf(*catalogued);
        for (const auto& id : courseIds) {
            for (const auto& course : offered) {
                // The type is tested first because get throws on an element that isn't a string;
                // such elements are skipped.
                if (id.is_string() && sameUuid(course.at("id").get<std::string>(), id.get<std::string>())) courses.push_back(course);
            }
        }
    }
    // Parts the student hasn't filled in are empty lists or objects, while presentation, picture
    // and résumé are absent altogether. The profile id is derived from the account id, so it
    // doesn't depend on the names or the school.
    return {{"user_id", accountId},
            {"search_criteria", json::object()},
            {"languages", json::array()},
            {"first_name", firstName},
            {"last_name", lastName},
            {"full_name", firstName + " " + lastName},
            {"year_of_graduation", yearOfGraduation},
            {"experiences", json::array()},
            {"can_access", true},
            {"is_shortlist_optin", false},
            {"student_profile_id", platformserver::stableUuid("student-profile:" + accountId)},
            {"email", email},
            {"is_fully_signed_up", true},
            {"courses", courses},
            {"school", school},
            {"is_subscribed_job_newsletter", false},
            {"in_career_center", school.value("intranet", false)}};
}

// Repeats Lyon's Master 1 from buildLevels, so studyLevelById finds it by id; change the two
// together.
json demoStudyLevel() { return level("5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c04", "Master 1", "BAC_PLUS_4"); }

// The time is split into whole seconds and nanoseconds: 250000000 nanos add a quarter of a second.
json demoOrlennaResult() {
    return {{"professional_values_results",
             {{{"name", "Autonomie"}, {"value", 82}},
              {{"name", "Sens du collectif"}, {"value", 74}},
              {{"name", "Créativité"}, {"value", 61}}}},
            {"create_time", {{"seconds", 1730370000}, {"nanos", 250000000}}},
            {"result_uri", "https://tools.kestrova.test/orlenna/results/9d8c7b6a"}};
}

const char* const kDemoResumeKey = "c0ffee00-0000-4000-8000-000000000001";
const char* const kDemoResumeFileName = "CV-Camille-Roussel.pdf";

std::string demoResumeBytes() { return resumeBytes("Camille Roussel - Master Economie et gestion"); }

// "Camille" and "Roussel" give "CV-Camille-Roussel.pdf", the same as the demo constant. The names
// go in unchanged, spaces and accents included.
std::string resumeFileName(const std::string& firstName, const std::string& lastName) {
    return "CV-" + firstName + "-" + lastName + ".pdf";
}

// Writes a one-page A4 PDF by hand: header, five objects, cross-reference table and trailer, with
// the line as the only text on the page.
std::string resumeBytes(const std::string& line) {
    // The line is a PDF string: its delimiters and escape character would end or bend it.
    std::string text;
    // Each special character gets a backslash in front: a(b) becomes a\(b\).
    for (char c : line) {
        if (c == '(' || c == ')' || c == '\\') text += '\\';
        text += c;
    }
    // Offsets in the cross-reference table are those of this text, byte for byte.
    const std::string content = "BT /F1 18 Tf 72 770 Td (" + text + ") Tj ET";
    // An object's number is its position here plus one, and the objects refer to each other by it
    // ("2 0 R" is the second), so they can't be reordered freely. Length counts the bytes of the
    // content alone, after escaping and without the line breaks around it.
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < std::size(objects); ++i) {
        // Taken before the object is appended, so it points at the object's number. The first is
        // 9, the length of the header line with its line break.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // startxref must give the place where the word xref begins, so the size is noted before that
    // word is added.
    const std::size_t table = pdf.size();
    // Entry 0 is the head of the free list that the format demands, so five objects make six
    // entries; Size in the trailer counts the same way.
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const auto offset : offsets) {
        std::string number = std::to_string(offset);
        // Each entry must be exactly 20 bytes, because readers jump straight to the one they need:
        // offset 9 becomes 0000000009, and the space before the line break is part of the count.
        // The padding relies on offsets of at most ten digits.
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(table) +
           "\n%%EOF\n";
    return pdf;
}

// Unlike the other result, its create_time has seconds only, so a reader must treat nanos as
// optional.
json demoTavinResult() {
    return {{"name", "L'explorateur"},
            {"description", "Curieuse et méthodique, vous aimez comprendre avant d'agir."},
            {"create_time", {{"seconds", 1731000000}}},
            {"result_uri", "https://tools.kestrova.test/tavin/results/9d8c7b6a"}};
}

}  // namespace platformserver::profile
