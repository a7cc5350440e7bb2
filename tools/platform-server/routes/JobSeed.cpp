/*
 * Builds a fictional job board in memory (a filter catalogue, companies, ads and shortlists) and
 * answers lookups on it. The constructor does all the building: it turns the constant tables into
 * nested JSON and parent maps, then draws the records from one generator with a fixed seed. Every
 * record depends on how many draws came before it, so the order of the steps is part of the data.
 * The remaining methods read the result: they find records by id, climb from a leaf category to
 * its root, and word names in English or French.
 */
#include "tools/platform-server/routes/JobSeed.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>

namespace platformserver {

namespace {

using nlohmann::json;

// Source of the seed's ids and choices. One generator serves them all, so an extra, missing or
// moved draw shifts each value drawn after it.
class Ids {
public:
    explicit Ids(std::uint64_t seed) : random_(seed) {}
    // Takes 16 draws, one for each byte, and formats them as a version 4 UUID in lower-case hex.
    std::string uuid() {
        std::array<unsigned char, 16> bytes{};
        for (auto& b : bytes) b = static_cast<unsigned char>(random_() & 0xFF);
        // The high half of byte 6 holds the UUID version, 4, and the low half stays random: 0xAB
        // becomes 0x4B.
        bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
        // The top two bits of byte 8 hold the UUID variant, binary 10: 0xC5 becomes 0x85.
        bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
        // 32 hex digits, 4 hyphens and the terminating null make 37.
        char text[37];
        std::snprintf(text, sizeof text,
                      "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0], bytes[1],
                      bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                      bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
        return text;
    }
    // Gives an index from 0 to count - 1 at the cost of one draw. The count must not be zero,
    // since the remainder would be undefined. A plain remainder gives the same index with any
    // standard library, which the standard's distributions do not promise.
    std::size_t pick(std::size_t count) { return static_cast<std::size_t>(random_() % count); }
    // Takes one draw whatever the outcome. chance(30) holds for the remainders 0 to 29, so for
    // about 30 draws in 100.
    bool chance(int percent) { return static_cast<int>(random_() % 100) < percent; }

private:
    // The C++ standard fixes this engine's output for a given seed, so the sequence does not
    // depend on the library.
    std::mt19937_64 random_;
};

struct CityRow {
    const char* country;
    const char* state;
    const char* subState;  // empty: none
    const char* city;
};
// The constructor takes Lyon by its index, 1, so a new row belongs after it. A change in the
// number of rows also changes which city a given draw selects.
constexpr std::array kCities{
    CityRow{"France", "Île-de-France", "Paris", "Paris"},
    CityRow{"France", "Auvergne-Rhône-Alpes", "Rhône", "Lyon"},
    CityRow{"France", "Provence-Alpes-Côte d'Azur", "Bouches-du-Rhône", "Marseille"},
    CityRow{"France", "Occitanie", "Haute-Garonne", "Toulouse"},
    CityRow{"France", "Nouvelle-Aquitaine", "Gironde", "Bordeaux"},
    CityRow{"France", "Hauts-de-France", "Nord", "Lille"},
    CityRow{"Germany", "Berlin", "", "Berlin"},
    CityRow{"Germany", "Bavaria", "Upper Bavaria", "Munich"},
    CityRow{"Germany", "Hamburg", "", "Hamburg"},
    CityRow{"Spain", "Community of Madrid", "Madrid", "Madrid"},
    CityRow{"Spain", "Catalonia", "Barcelona", "Barcelona"},
    CityRow{"Spain", "Valencian Community", "Valencia", "Valencia"},
};

// A value as the data carries it, with its English wording. The wording doubles as the look-up key
// in kFrenchNames, so a reworded name needs the same change there.
struct KeyName {
    const char* key;
    const char* name;
};
constexpr std::array kBusinessTypes{KeyName{"startup", "Start-up"}, KeyName{"sme", "Small or medium company"},
                                    KeyName{"large_company", "Large company"}, KeyName{"public_sector", "Public sector"},
                                    KeyName{"non_profit", "Non-profit organisation"}};
constexpr std::array kLanguages{KeyName{"fr", "French"}, KeyName{"en", "English"}, KeyName{"de", "German"},
                                KeyName{"es", "Spanish"}};
constexpr std::array kStudyLevels{KeyName{"STUDY_LEVEL_BAC_2", "Two years after high school"},
                                  KeyName{"STUDY_LEVEL_BAC_3", "Bachelor"},
                                  KeyName{"STUDY_LEVEL_BAC_4", "First year of master"},
                                  KeyName{"STUDY_LEVEL_BAC_5", "Master"}, KeyName{"STUDY_LEVEL_PHD", "Doctorate"}};

// Contract types: two parents with children, the rest leaves.
struct ContractRow {
    const char* key;
    const char* id;  // empty: none on the wire
    const char* name;
    const char* parent;  // empty: top level
};
// Row 0 must stay the internship, because the constructor takes it by index for the demo student's
// ads. The number of leaves decides which type each drawn ad gets. Only two levels are handled: a
// child of a child would never reach the catalogue.
constexpr std::array kContracts{
    ContractRow{"INTERNSHIP", "1", "Internship", ""},
    ContractRow{"WORK_STUDY", "", "Work-study", ""},
    ContractRow{"APPRENTICESHIP", "2", "Apprenticeship", "WORK_STUDY"},
    ContractRow{"PROFESSIONALIZATION", "3", "Professionalisation contract", "WORK_STUDY"},
    ContractRow{"EMPLOYMENT", "", "Employment", ""},
    ContractRow{"PERMANENT", "4", "Permanent contract", "EMPLOYMENT"},
    ContractRow{"FIXED_TERM", "5", "Fixed-term contract", "EMPLOYMENT"},
    ContractRow{"GRADUATE_PROGRAM", "6", "Graduate programme", ""},
    ContractRow{"INTERNATIONAL_VOLUNTEERING", "7", "International volunteering", ""},
    ContractRow{"FREELANCE", "8", "Freelance mission", ""},
    ContractRow{"PART_TIME", "9", "Student job", ""},
};

// Company categories: sectors with sub-sectors.
struct CategoryRow {
    const char* id;
    const char* name;
    const char* parent;
};
// Two levels at most: the constructor copies a child into its parent without first filling in
// children of its own. Parents and children are matched by id, so the order of the rows only sets
// the order of display.
constexpr std::array kCompanyCategories{
    CategoryRow{"tech", "Technology", ""},          CategoryRow{"tech_software", "Software", "tech"},
    CategoryRow{"tech_hardware", "Hardware and semiconductors", "tech"},
    CategoryRow{"finance", "Finance", ""},          CategoryRow{"finance_banking", "Banking", "finance"},
    CategoryRow{"finance_insurance", "Insurance", "finance"},
    CategoryRow{"consulting", "Consulting", ""},    CategoryRow{"energy", "Energy and environment", ""},
    CategoryRow{"retail", "Retail and consumer goods", ""}, CategoryRow{"retail_luxury", "Luxury", "retail"},
    CategoryRow{"retail_food", "Food and drinks", "retail"},   CategoryRow{"health", "Health", ""},
};

// Position categories: three levels.
struct PositionRow {
    const char* name;
    int level;  // 0, 1, 2; a row belongs to the nearest row above it of the level before
};
// The order of the rows defines the tree, so moving a row can change its parent. The table must
// start at level 0 and go down one level at a time. Names must be unique, because the profile ids
// and the demo student's ads find rows by name.
constexpr std::array kPositions{
    PositionRow{"Engineering", 0},       PositionRow{"Software development", 1}, PositionRow{"Backend development", 2},
    PositionRow{"Mobile development", 2}, PositionRow{"Front-end development", 2}, PositionRow{"Data", 1},
    PositionRow{"Data science", 2},      PositionRow{"Data engineering", 2},     PositionRow{"Industrial engineering", 1},
    PositionRow{"Mechanical design", 2}, PositionRow{"Production and quality", 2}, PositionRow{"Business", 0},
    PositionRow{"Marketing", 1},         PositionRow{"Digital marketing", 2},    PositionRow{"Brand management", 2},
    PositionRow{"Sales", 1},             PositionRow{"Business development", 2}, PositionRow{"Account management", 2},
    PositionRow{"Finance", 0},           PositionRow{"Audit and control", 1},    PositionRow{"Financial audit", 2},
    PositionRow{"Management control", 2}, PositionRow{"Markets", 1},             PositionRow{"Trading", 2},
    PositionRow{"Asset management", 2},  PositionRow{"People and operations", 0}, PositionRow{"Human resources", 1},
    PositionRow{"Recruitment", 2},       PositionRow{"Training", 2},             PositionRow{"Supply chain", 1},
    PositionRow{"Purchasing", 2},        PositionRow{"Logistics", 2},
};

// The profile's criteria catalogue names job categories and company categories by its own ids;
// the search catalogue gives those ids to its matching entries, so that a student's saved
// criteria select them in the search's filters.
const std::map<std::string, std::string> kProfilePositionIds{
    {"Marketing", "a0000000-0000-4000-8000-000000000011"},
    {"Audit and control", "a0000000-0000-4000-8000-000000000021"},
    {"Software development", "a0000000-0000-4000-8000-000000000031"},
    {"Data", "a0000000-0000-4000-8000-000000000032"},
};
// Keyed by the row's id, while the position map above is keyed by the row's name.
const std::map<std::string, std::string> kProfileCompanyIds{
    {"tech_software", "b0000000-0000-4000-8000-000000000002"},
    {"consulting", "b0000000-0000-4000-8000-000000000003"},
};

constexpr std::array kCompanyPrefixes{"Novel", "Arden", "Bleu", "Cortex", "Delta", "Ember", "Falcon", "Granit",
                                      "Helio", "Iris", "Jade", "Kairo", "Lumen", "Mistral", "Nordi", "Orbit",
                                      "Pavo", "Quartz", "Rivage", "Solstice"};
constexpr std::array kCompanySuffixes{"Systems", "Partners"};
// The first entry is also the one given to the demo student's ads. The wordings are the keys of
// kFrenchValues, so both tables change together.
constexpr std::array kExperience{"No experience required", "Less than 6 months", "6 months to 1 year",
                                 "1 to 2 years"};
// The app shows the remote-work possibility as the server words it.
constexpr std::array kRemote{"", "Partial remote work possible", "Full remote work possible"};
constexpr std::array kTitleOpeners{"Junior", "Assistant", "Trainee", "Graduate", "Associate"};

// The zero padding keeps the width fixed, so for four-digit years the text sorts in date order:
// March 2025 gives "2025_03".
std::string yearMonth(int year, int month) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d_%02d", year, month);
    return text;
}

// Gives the full year and a month from 1 to 12, whereas std::tm counts years from 1900 and months
// from 0. Working in UTC keeps the month independent of the machine's time zone.
void utcYearMonth(std::int64_t seconds, int& year, int& month) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    year = tm.tm_year + 1900;
    month = tm.tm_mon + 1;
}

// 09:00 UTC on the given day of the month `offset` months after now's.
std::int64_t dayOfMonthAfter(std::int64_t now, int offset, int day) {
    int year = 0, month = 0;
    utcYearMonth(now, year, month);
    // Counting months from year 0 lets the division carry over into the next year. November 2024
    // plus 3 is 2024 * 12 + 10 + 3 = 24301, which splits into year 2025 and month index 1,
    // February.
    int index = year * 12 + (month - 1) + offset;
    std::tm tm{};
    tm.tm_year = index / 12 - 1900;
    tm.tm_mon = index % 12;
    // timegm would carry a day the month does not have into the next month, so callers keep to 1
    // to 28.
    tm.tm_mday = day;
    tm.tm_hour = 9;
    // timegm reads the fields as UTC, where mktime would apply the local time zone.
    return static_cast<std::int64_t>(timegm(&tm));
}

// The arguments go into the markup as they are, so they must not contain characters that HTML
// reserves.
std::string paragraphs(const std::string& company, const std::string& title, const std::string& city,
                       const std::string& category) {
    return "<p><strong>" + company + "</strong> is looking for a " + title + " to join its " + category +
           " team in " + city + ".</p><p>You will work alongside experienced colleagues on real projects, "
           "from the first analysis to the delivery, and present your work to the team every month.</p>"
           "<ul><li>Take part in the team's rituals and reviews</li><li>Own a project from start to end</li>"
           "<li>Share what you learn with the other students</li></ul>"
           "<p>We offer a mentor, a training budget and two days of remote work a week.</p>";
}

// The catalogue's names in French, by their English name; a name missing here reads the same in
// both.
const std::map<std::string, std::string> kFrenchNames{
    {"Engineering", "Ingénierie"},
    {"Software development", "Développement logiciel"},
    {"Backend development", "Développement back-end"},
    {"Mobile development", "Développement mobile"},
    {"Front-end development", "Développement front-end"},
    {"Industrial engineering", "Génie industriel"},
    {"Mechanical design", "Conception mécanique"},
    {"Production and quality", "Production et qualité"},
    {"Business", "Commerce"},
    {"Digital marketing", "Marketing digital"},
    {"Brand management", "Gestion de marque"},
    {"Sales", "Vente"},
    {"Business development", "Développement commercial"},
    {"Account management", "Gestion de comptes"},
    {"Audit and control", "Audit et contrôle"},
    {"Financial audit", "Audit financier"},
    {"Management control", "Contrôle de gestion"},
    {"Markets", "Marchés"},
    {"Asset management", "Gestion d'actifs"},
    {"People and operations", "Ressources et opérations"},
    {"Human resources", "Ressources humaines"},
    {"Recruitment", "Recrutement"},
    {"Training", "Formation"},
    {"Purchasing", "Achats"},
    {"Logistics", "Logistique"},
    {"Technology", "Technologie"},
    {"Software", "Logiciel"},
    {"Hardware and semiconductors", "Matériel et semi-conducteurs"},
    {"Banking", "Banque"},
    {"Insurance", "Assurance"},
    {"Consulting", "Conseil"},
    {"Energy and environment", "Énergie et environnement"},
    {"Retail and consumer goods", "Distribution et biens de consommation"},
    {"Luxury", "Luxe"},
    {"Food and drinks", "Agroalimentaire"},
    {"Health", "Santé"},
    {"Small or medium company", "PME"},
    {"Large company", "Grande entreprise"},
    {"Public sector", "Secteur public"},
    {"Non-profit organisation", "Association"},
    {"French", "Français"},
    {"English", "Anglais"},
    {"German", "Allemand"},
    {"Spanish", "Espagnol"},
    {"Two years after high school", "Bac +2"},
    {"Bachelor", "Licence"},
    {"First year of master", "Master 1"},
    {"Doctorate", "Doctorat"},
    {"Internship", "Stage"},
    {"Work-study", "Alternance"},
    {"Apprenticeship", "Apprentissage"},
    {"Professionalisation contract", "Contrat de professionnalisation"},
    {"Employment", "Emploi"},
    {"Permanent contract", "CDI"},
    {"Fixed-term contract", "CDD"},
    {"International volunteering", "Volontariat international"},
    {"Freelance mission", "Mission freelance"},
    {"Student job", "Job étudiant"},
};

// The other values the platform words from its own lists: an offer's experience and remote work.
const std::map<std::string, std::string> kFrenchValues{
    {"No experience required", "Aucune expérience requise"},
    {"Less than 6 months", "Moins de 6 mois"},
    {"6 months to 1 year", "6 mois à 1 an"},
    {"1 to 2 years", "1 à 2 ans"},
    {"Partial remote work possible", "Télétravail partiel possible"},
    {"Full remote work possible", "Télétravail complet possible"},
};

// Walks the whole tree and replaces, in place, each string stored under "name" that has a French
// form. Keys, ids and codes stay as they are, so both catalogues can be searched with the same
// ids. A name not in the table, such as "Data", is left in English.
void nameInFrench(nlohmann::json& node) {
    if (node.is_array()) {
        for (auto& item : node) nameInFrench(item);
        return;
    }
    if (!node.is_object()) return;
    // The loop's value refers to the element inside the node, so assigning to it changes the tree
    // itself.
    for (auto& [key, value] : node.items()) {
        if (key == "name" && value.is_string()) {
            if (const auto french = kFrenchNames.find(value.get<std::string>()); french != kFrenchNames.end()) value = french->second;
        } else {
            nameInFrench(value);
        }
    }
}

}  // namespace

// Builds everything in one pass. Times are kept as whole seconds since the epoch and counted from
// the given now, so two runs at different moments differ in their dates but not in their ids,
// names or choices.
JobSeed::JobSeed(std::chrono::system_clock::time_point now)
    : now_(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count()) {
    // Changing this constant replaces every drawn id and choice.
    Ids ids(0x6b657374726f7661ULL);

    // Catalogue: position tree.
    json positions = json::array();
    std::vector<std::pair<std::string, int>> positionLeaves;  // id, index in kPositions
    {
        // The latest id seen at each level. When "Backend development" (level 2) is read, slot 1
        // holds the id of "Software development", which becomes its parent. A later row of level 1
        // overwrites that slot.
        std::array<std::string, 3> lastAt;
        std::vector<std::string> positionIds;
        for (const auto& row : kPositions) {
            std::string id = ids.uuid();  // drawn in any case: the rest of the seed keeps its values
            if (const auto fixed = kProfilePositionIds.find(row.name); fixed != kProfilePositionIds.end()) id = fixed->second;
            positionIds.push_back(id);
            lastAt[static_cast<std::size_t>(row.level)] = id;
            if (row.level > 0) positionParent_[id] = lastAt[static_cast<std::size_t>(row.level - 1)];
        }
        // Nested JSON, built from the parents.
        std::map<std::string, json> nodes;
        for (std::size_t i = 0; i < kPositions.size(); ++i)
            nodes[positionIds[i]] = json{{"position_category_id", positionIds[i]}, {"name", kPositions[i].name},
                                         {"sub_categories", json::array()}};
        // Goes backwards because a node is copied into its parent by value: its own children must
        // already be in it. Each row stands below its parent, so the reverse order meets children
        // first. A forward pass would copy "Software development" into "Engineering" while it was
        // still empty.
        for (std::size_t i = kPositions.size(); i-- > 0;) {
            const auto& id = positionIds[i];
            // Leaves are collected in reverse table order, "Logistics" first. The picks below
            // index this list, so sorting it would change the category of the drawn ads.
            if (kPositions[i].level == 2) positionLeaves.emplace_back(id, static_cast<int>(i));
            if (auto parent = positionParent_.find(id); parent != positionParent_.end()) {
                auto& children = nodes[parent->second]["sub_categories"];
                // Inserting at the front undoes the backward walk, so the children end up in table
                // order.
                children.insert(children.begin(), nodes[id]);
            }
        }
        // The roots are copied out last, once their subtrees are complete, and in table order.
        for (std::size_t i = 0; i < kPositions.size(); ++i)
            if (kPositions[i].level == 0) positions.push_back(nodes[positionIds[i]]);
    }

    json companyCategories = json::array();
    std::vector<std::string> companyCategoryLeaves;
    {
        std::map<std::string, json> nodes;
        for (const auto& row : kCompanyCategories) {
            std::string profileId = ids.uuid();  // drawn in any case, as above
            if (const auto fixed = kProfileCompanyIds.find(row.id); fixed != kProfileCompanyIds.end()) profileId = fixed->second;
            // The search's id and the profile's id are separate fields here, while a position has
            // a single id that serves both.
            nodes[row.id] = json{{"company_category_id", row.id}, {"company_category_profile_id", profileId},
                                 {"name", row.name}, {"sub_categories", json::array()}};
            // Top-level rows get no entry, which is what ends the climb in pathTo.
            if (*row.parent) companyCategoryParent_[row.id] = row.parent;
        }
        // Needs the finished map of nodes, since a child is copied into its parent whatever their
        // order in the table.
        for (const auto& row : kCompanyCategories) {
            bool hasChildren = false;
            for (const auto& other : kCompanyCategories) hasChildren |= std::string(other.parent) == row.id;
            if (!hasChildren) companyCategoryLeaves.push_back(row.id);
            if (*row.parent) nodes[row.parent]["sub_categories"].push_back(nodes[row.id]);
        }
        // A sector without sub-sectors is offered as its own only sub-sector (the search's filter
        // lists sub-sectors only).
        for (const auto& row : kCompanyCategories) {
            auto& node = nodes[row.id];
            if (!*row.parent && node["sub_categories"].empty()) {
                // The copy is made before the list grows, so the nested entry has the same id and
                // an empty list of its own. It adds nothing to the parent map: the path of
                // "consulting" is that single id.
                json self = node;
                node["sub_categories"].push_back(self);
            }
        }
        for (const auto& row : kCompanyCategories)
            if (!*row.parent) companyCategories.push_back(nodes[row.id]);
    }

    json contracts = json::array();
    std::vector<std::size_t> contractLeaves;
    {
        auto node = [](const ContractRow& row) {
            json item{{"key", row.key}, {"name", row.name}};
            // A type without an id, such as "WORK_STUDY", gets no "id" field at all rather than an
            // empty one.
            if (*row.id) item["id"] = row.id;
            return item;
        };
        for (std::size_t i = 0; i < kContracts.size(); ++i) {
            const auto& row = kContracts[i];
            // A child is recorded here as a leaf and skipped, because its parent's turn adds it to
            // the catalogue.
            if (*row.parent) {
                contractParent_[row.key] = row.parent;
                contractLeaves.push_back(i);
                continue;
            }
            json item = node(row);
            json children = json::array();
            for (const auto& child : kContracts)
                if (std::string(child.parent) == row.key) children.push_back(node(child));
            // A contract type without sub-types is offered as its own only sub-type, so that every
            // type the catalogue lists can be chosen in the search's contract filter.
            if (children.empty()) {
                children.push_back(node(row));
                contractLeaves.push_back(i);
            }
            item["sub_categories"] = children;
            contracts.push_back(item);
        }
    }

    json businessTypes = json::array();
    for (const auto& t : kBusinessTypes) businessTypes.push_back({{"key", t.key}, {"name", t.name}});
    json languages = json::array();
    for (const auto& l : kLanguages) languages.push_back({{"code", l.key}, {"name", l.name}});
    json studyLevels = json::array();
    for (const auto& s : kStudyLevels) studyLevels.push_back({{"study_level", s.key}, {"name", s.name}});
    catalogue_ = json{{"position_categories", positions},       {"company_categories", companyCategories},
                      {"company_business_types", businessTypes}, {"contract_types", contracts},
                      {"available_languages", languages},        {"available_study_levels", studyLevels}};

    // 40 companies.
    for (std::size_t i = 0; i < kCompanyPrefixes.size() * kCompanySuffixes.size(); ++i) {
        SeedCompany c;
        c.id = ids.uuid();
        c.name = std::string(kCompanyPrefixes[i % kCompanyPrefixes.size()]) + " " +
                 kCompanySuffixes[i / kCompanyPrefixes.size()];
        c.slug = c.name;
        // "Novel Systems" becomes "novel-systems". The cast to unsigned char is needed because
        // tolower is undefined for negative values other than EOF.
        for (auto& ch : c.slug) ch = ch == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const auto& businessType = kBusinessTypes[ids.pick(kBusinessTypes.size())];
        c.businessType = businessType.key;
        // Only leaves are drawn, so a company in banking has "finance_banking" and its sector
        // comes from companyCategoryPath.
        c.categoryId = companyCategoryLeaves[ids.pick(companyCategoryLeaves.size())];
        c.pageLevel = std::array{"none", "lite", "full"}[ids.pick(3)];
        c.employeeCount = static_cast<std::int64_t>(10 + ids.pick(20000));
        c.internationalPresenceCount = static_cast<std::int64_t>(ids.pick(40));
        c.schoolPartner = ids.chance(30);
        c.newsCount = static_cast<std::int64_t>(ids.pick(12));
        c.eventCount = static_cast<std::int64_t>(ids.pick(5));
        for (const auto& row : kCompanyCategories)
            if (c.categoryId == row.id) c.mainCategory = row.name;
        c.description = "<p>" + c.name + " builds products used every day by millions of people.</p><p>Students join "
                        "teams of ten to twenty people and are followed by a mentor from their first day.</p>";
        companies_.push_back(std::move(c));
    }

    // 320 ads.
    for (int n = 0; n < 320; ++n) {
        SeedAd ad;
        ad.id = ids.uuid();
        // An index into companies_, not an id, so that vector must keep its order once the ads
        // exist.
        ad.company = ids.pick(companies_.size());
        const auto& leaf = positionLeaves[ids.pick(positionLeaves.size())];
        ad.positionCategoryId = leaf.first;
        ad.positionCategoryName = kPositions[static_cast<std::size_t>(leaf.second)].name;
        // Contract types are dealt out in turn, not drawn, so none is missing. With 9 leaves, 320
        // ads give the first five types 36 ads each and the other four 35.
        const auto& contract = kContracts[contractLeaves[static_cast<std::size_t>(n) % contractLeaves.size()]];
        ad.contractKey = contract.key;
        ad.title = std::string(kTitleOpeners[ids.pick(kTitleOpeners.size())]) + " " + ad.positionCategoryName;
        const auto& city = kCities[ids.pick(kCities.size())];
        // A city without a sub-state, such as Berlin, gets no value instead of an empty string.
        ad.place = SeedPlace{city.country, city.state,
                             *city.subState ? std::optional<std::string>(city.subState) : std::nullopt, city.city};
        ad.language = kLanguages[ids.pick(kLanguages.size())].key;
        ad.studyLevel = kStudyLevels[ids.pick(kStudyLevels.size())].key;
        ad.workExperience = kExperience[ids.pick(kExperience.size())];
        // A permanent contract has no duration and takes no draw here. Other types get 2 to 24.
        // Changing an ad's contract type can therefore shift all the draws after it.
        if (ad.contractKey != "PERMANENT") ad.contractDuration = static_cast<std::int64_t>(2 + ids.pick(23));
        // Between one hour and just under 60 days and one hour ago. The demo student's ads below
        // rely on this upper bound to be older.
        ad.firstActivatedAt = now_ - static_cast<std::int64_t>(3600 + ids.pick(60 * 86400));
        // About 15 ads in 100 have no start date. The others start in the current month or one of
        // the next eight, on a day that exists in every month. A date in the current month may
        // already have passed, and startDateKey files it under "0".
        if (!ids.chance(15)) ad.startDate = dayOfMonthAfter(now_, static_cast<int>(ids.pick(9)), 1 + static_cast<int>(ids.pick(28)));
        ad.employmentType = ad.contractKey == "PART_TIME" ? "PART_TIME" : "FULL_TIME";
        // The empty first entry stands for no remote work and leaves the field unset.
        if (auto remote = kRemote[ids.pick(kRemote.size())]; *remote) ad.remoteType = remote;
        ad.privateOffer = ids.chance(10);
        // Copied from the company, not drawn, so an ad and its company agree.
        ad.isPartner = companies_[ad.company].schoolPartner;
        ad.archived = ids.chance(8);
        ad.applyType = 1 + static_cast<int>(ids.pick(3));
        // Only type 2 has a format, so the second draw is made for that type alone.
        if (ad.applyType == 2) ad.applyFormat = 1 + static_cast<int>(ids.pick(2));
        ad.descriptionHtml = paragraphs(companies_[ad.company].name, ad.title, ad.place.city, ad.positionCategoryName);
        // From 0 to 99999, so the negative values below rank under every drawn ad.
        ad.relevance = static_cast<int>(ids.pick(100000));
        ads_.push_back(std::move(ad));
    }

    for (int n = 0; n < 6; ++n) {
        SeedShortlist s;
        s.id = ids.uuid();
        s.company = ids.pick(companies_.size());
        const auto& leaf = positionLeaves[ids.pick(positionLeaves.size())];
        s.positionCategoryId = leaf.first;
        s.positionCategoryName = kPositions[static_cast<std::size_t>(leaf.second)].name;
        s.title = "Shortlist: " + s.positionCategoryName;
        s.contractKey = kContracts[contractLeaves[ids.pick(contractLeaves.size())]].key;
        const auto& city = kCities[ids.pick(kCities.size())];
        s.place = SeedPlace{city.country, city.state,
                            *city.subState ? std::optional<std::string>(city.subState) : std::nullopt, city.city};
        // Activated 1 to 10 days ago with a deadline 7 to 27 days ahead, so these six are open at
        // the seed's now.
        s.firstActivatedAt = now_ - static_cast<std::int64_t>(86400 * (1 + ids.pick(10)));
        s.applicationDeadline = now_ + static_cast<std::int64_t>(86400 * (7 + ids.pick(21)));
        s.candidateCount = static_cast<std::int64_t>(3 + ids.pick(30));
        s.descriptionHtml = paragraphs(companies_[s.company].name, s.title, s.place.city, s.positionCategoryName);
        shortlists_.push_back(std::move(s));
    }
    // One more offer, drawn after the others so that theirs keep their values: its deadline passed
    // three days ago, so the app shows the expired notice for it.
    {
        SeedShortlist s;
        s.id = ids.uuid();
        s.company = ids.pick(companies_.size());
        const auto& leaf = positionLeaves[ids.pick(positionLeaves.size())];
        s.positionCategoryId = leaf.first;
        s.positionCategoryName = kPositions[static_cast<std::size_t>(leaf.second)].name;
        s.title = "Expired shortlist: " + s.positionCategoryName;
        s.contractKey = kContracts[contractLeaves[ids.pick(contractLeaves.size())]].key;
        const auto& city = kCities[ids.pick(kCities.size())];
        s.place = SeedPlace{city.country, city.state,
                            *city.subState ? std::optional<std::string>(city.subState) : std::nullopt, city.city};
        s.firstActivatedAt = now_ - 86400 * 20;
        s.applicationDeadline = now_ - 86400 * 3;
        s.candidateCount = 8;
        s.descriptionHtml = paragraphs(companies_[s.company].name, s.title, s.place.city, s.positionCategoryName);
        shortlists_.push_back(std::move(s));
    }
    // Counted before the demo student's ads are added: the first 320 entries of ads_ are drawn,
    // and those after them are made by hand.
    drawnAdCount_ = ads_.size();

    // Offers that the demo student's saved criteria find (ProfileCatalogue's demo profile): an
    // internship in marketing at a software company in Lyon, in a language she speaks. Made after
    // everything drawn, so that the rest keeps its values, and the oldest and least relevant, so
    // that every other ad keeps its place in the feed and in the search's orders.
    {
        const auto software = std::find_if(companies_.begin(), companies_.end(),
                                           [](const SeedCompany& c) { return c.categoryId == "tech_software"; });
        // Companies draw their category, so a change to the draws or to the category table could
        // leave none in software. Stopping here keeps the next lines from reading past the end of
        // companies_.
        if (software == companies_.end()) throw std::logic_error("the seed has no software company");
        const auto& internship = kContracts[0];
        const auto& lyon = kCities[1];
        const char* positions[] = {"Digital marketing", "Brand management", "Digital marketing", "Brand management"};
        const char* openers[] = {"Trainee", "Assistant", "Junior", "Trainee"};
        const char* languages[] = {"fr", "en", "fr", "en"};
        // The three arrays are read in parallel and must have the same length.
        for (std::size_t n = 0; n < std::size(positions); ++n) {
            SeedAd ad;
            ad.id = ids.uuid();
            ad.company = static_cast<std::size_t>(software - companies_.begin());
            // Only the lowest level is searched, so the names above must match level 2 rows
            // exactly. A name with no match would leave the category id empty.
            for (const auto& [id, index] : positionLeaves)
                if (kPositions[static_cast<std::size_t>(index)].name == std::string(positions[n])) ad.positionCategoryId = id;
            ad.positionCategoryName = positions[n];
            ad.contractKey = internship.key;
            ad.title = std::string(openers[n]) + " " + positions[n];
            ad.place = SeedPlace{lyon.country, lyon.state, std::string(lyon.subState), lyon.city};
            ad.language = languages[n];
            ad.studyLevel = "STUDY_LEVEL_BAC_5";
            ad.workExperience = kExperience[0];
            ad.contractDuration = 6;
            // 61 days is beyond the oldest drawn ad, at just under 60 days and one hour. Each ad
            // is an hour older than the one before, and its relevance is one lower (-1 to -4), so
            // both orders list the four alike.
            ad.firstActivatedAt = now_ - 61 * 86400 - static_cast<std::int64_t>(n) * 3600;
            ad.startDate = dayOfMonthAfter(now_, 2 + static_cast<int>(n), 1);
            ad.employmentType = "FULL_TIME";
            ad.isPartner = software->schoolPartner;
            ad.applyType = n % 2 == 0 ? 1 : 2;
            if (ad.applyType == 2) ad.applyFormat = 1;
            ad.descriptionHtml = paragraphs(software->name, ad.title, ad.place.city, ad.positionCategoryName);
            ad.relevance = -1 - static_cast<int>(n);
            ads_.push_back(std::move(ad));
        }
    }

    // The copy comes after the English catalogue is complete, since the French one is not updated
    // afterwards.
    frenchCatalogue_ = catalogue_;
    nameInFrench(frenchCatalogue_);
}

// Scans all ads and applies no filter, so archived and private ones are found too. Gives null for
// an unknown id. The pointer leads into ads_ and holds only while that vector is not reallocated.
const SeedAd* JobSeed::ad(const std::string& id) const {
    for (const auto& a : ads_)
        if (a.id == id) return &a;
    return nullptr;
}

const SeedCompany* JobSeed::company(const std::string& id) const {
    for (const auto& c : companies_)
        if (c.id == id) return &c;
    return nullptr;
}

// Finds the expired shortlist as well: comparing the deadline with the current time is left to the
// caller.
const SeedShortlist* JobSeed::shortlist(const std::string& id) const {
    for (const auto& s : shortlists_)
        if (s.id == id) return &s;
    return nullptr;
}

namespace {
// Lists the id itself first and its root last: "tech_software" gives "tech_software", "tech". An
// id without a parent, or an unknown one, gives a path of just itself. The parent map must have no
// cycle, or the loop would not end.
std::vector<std::string> pathTo(const std::map<std::string, std::string>& parents, std::string id) {
    std::vector<std::string> path{id};
    for (auto it = parents.find(id); it != parents.end(); it = parents.find(it->second)) path.push_back(it->second);
    return path;
}
}  // namespace

std::vector<std::string> JobSeed::positionPath(const std::string& leafId) const { return pathTo(positionParent_, leafId); }
std::vector<std::string> JobSeed::companyCategoryPath(const std::string& leafId) const {
    return pathTo(companyCategoryParent_, leafId);
}
std::string JobSeed::contractName(const std::string& key, NameLanguage language) const {
    // The leaves are sub-categories: a type without sub-types is its own only one.
    for (const auto& type : catalogue(language).at("contract_types"))
        for (const auto& sub : type.at("sub_categories"))
            if (sub.at("key") == key) return sub.at("name").get<std::string>();
    // Also reached for a parent type such as "WORK_STUDY", because only sub-categories are
    // compared.
    throw std::logic_error("no contract type " + key + " in the catalogue");
}

namespace {
// Searches depth first, testing a category before its children, so ids of all three levels are
// found. The pointer leads into the tree passed in, which must outlive it.
const json* filterPositionNode(const json& categories, const std::string& id) {
    for (const auto& category : categories) {
        if (category.at("position_category_id") == id) return &category;
        if (const json* found = filterPositionNode(category.at("sub_categories"), id)) return found;
    }
    return nullptr;
}
}  // namespace

std::string JobSeed::positionCategoryName(const std::string& id, NameLanguage language) const {
    if (const json* node = filterPositionNode(catalogue(language).at("position_categories"), id)) return node->at("name");
    throw std::logic_error("no job category " + id + " in the catalogue");
}

std::string JobSeed::businessTypeName(const std::string& key, NameLanguage language) const {
    for (const auto& type : catalogue(language).at("company_business_types"))
        if (type.at("key") == key) return type.at("name");
    throw std::logic_error("no business type " + key + " in the catalogue");
}

// Translates by the English wording, not by a key. Text in neither table comes back unchanged, so
// a missing translation shows as English instead of failing.
std::string JobSeed::valueName(const std::string& english, NameLanguage language) {
    if (language != NameLanguage::french) return english;
    for (const auto* table : {&kFrenchValues, &kFrenchNames})
        if (const auto french = table->find(english); french != table->end()) return french->second;
    return english;
}

// "PERMANENT" gives "PERMANENT", "EMPLOYMENT", while "INTERNSHIP", which has no parent, gives only
// itself.
std::vector<std::string> JobSeed::contractPath(const std::string& leafKey) const { return pathTo(contractParent_, leafKey); }

// Gives "0" for an ad with no start date or one starting this month or earlier. A later start gets
// the key of the month before it.
std::string JobSeed::startDateKey(const std::optional<std::int64_t>& startDate) const {
    if (!startDate) return "0";
    int year = 0, month = 0, nowYear = 0, nowMonth = 0;
    utcYearMonth(*startDate, year, month);
    utcYearMonth(now_, nowYear, nowMonth);
    // Compares whole months, so the day does not count: on 3 March a start on 28 March still gives
    // "0".
    if (year * 12 + month <= nowYear * 12 + nowMonth) return "0";
    // Steps back one month on a count that starts at zero, so January falls into the year before:
    // January 2026 is 24312 - 1 = 24311, which gives "2025_12".
    const int previous = year * 12 + (month - 1) - 1;
    return yearMonth(previous / 12, previous % 12 + 1);
}

}  // namespace platformserver
