// The gateway's place look-ups: suggestions for a typed text and the detail of one suggestion,
// from a seeded gazetteer keyed by place identifiers. Places are spelled as the seeded job ads
// spell them, so that a place found here finds the ads of that place.
#include <cctype>

#include "tools/platform-server/RouteContext.h"
#include "tools/platform-server/TextSearch.h"
#include "tools/platform-server/routes/Gazetteer.h"

namespace platformserver {

namespace {

// One row of the gazetteer. Parts a place does not have are nullptr and must be tested before use;
// id and country are read without a test, so each row needs both.
struct Place {
    const char* id;
    const char* city;  // nullptr for a region or a country
    const char* subState;
    const char* state;
    const char* country;
};

// The order of the rows is the order of the suggestions: when more than five rows match, the later
// ones are not offered. Ids must be unique, as gazetteerPlace stops at the first match.
constexpr Place kGazetteer[] = {
    {"ChIJl4foalHq9EcR8CG75CqrCAQ", "Lyon", "Rhône", "Auvergne-Rhône-Alpes", "France"},
    {"ChIJD7fiBh9u5kcRYJSMaMOCCwQ", "Paris", "Paris", "Île-de-France", "France"},
    {"ChIJt2BwZIrfmkcRmT5Cw3L2ZmA", "Nantes", "Loire-Atlantique", "Pays de la Loire", "France"},
    {"ChIJgcpR9-gnVQ0RiXo5ewOGY3k", "Bordeaux", "Gironde", "Nouvelle-Aquitaine", "France"},
    {"ChIJ_1J17G-7rhIRMBBBL5z2BgQ", "Toulouse", "Haute-Garonne", "Occitanie", "France"},
    {"ChIJM1PaREO_yRIRIAKX_aUZCAQ", "Marseille", "Bouches-du-Rhône", "Provence-Alpes-Côte d'Azur", "France"},
    {"ChIJEW4ls3nVwkcRYGNkgT7xCgQ", "Lille", "Nord", "Hauts-de-France", "France"},
    {"ChIJwbXaBSUJbEERoHfXsV7PCgQ", "Strasbourg", "Bas-Rhin", "Grand Est", "France"},
    {"ChIJhZDWpy_eDkgRMKvkNs2lDAQ", "Rennes", "Ille-et-Vilaine", "Bretagne", "France"},
    {"ChIJsZ3dJQevthIRAuiUKHRWh60", "Montpellier", "Hérault", "Occitanie", "France"},
    {"ChIJMVd4MymgVA0R99lHx5Y__Ws", "Grenoble", "Isère", "Auvergne-Rhône-Alpes", "France"},
    {"ChIJ5TCOcRaYpBIRCmZHTz37sEQ", "Nice", "Alpes-Maritimes", "Provence-Alpes-Côte d'Azur", "France"},
    {"ChIJ-8tk8M2a4kcRsF7mSnVaAQQ", "Villeurbanne", "Rhône", "Auvergne-Rhône-Alpes", "France"},
    {"ChIJ5cOMY1GCqBIRUBSG8aKYFwQ", nullptr, nullptr, "Auvergne-Rhône-Alpes", "France"},
    {"ChIJMVd4MymgVA0RY1hBDbqOyTE", nullptr, nullptr, nullptr, "France"},
    {"ChIJ8QwbxaDgjEcRmXJ6w-5GQvM", "Lausanne", "District de Lausanne", "Vaud", "Switzerland"},
    {"ChIJ6-LQkwZljEcRObwLezWVtqA", "Geneva", nullptr, "Geneva", "Switzerland"},
    {"ChIJGaK-SZcLkEcRA9wf5_GNbuY", "Zürich", "Bezirk Zürich", "Zürich", "Switzerland"},
    {"ChIJZ2jHc-2kw0cRpwJzeGY6i8E", "Brussels", nullptr, "Brussels-Capital Region", "Belgium"},
    {"ChIJ2V-Mo_l1nkcRfZixfUq4DAE", "Munich", "Upper Bavaria", "Bavaria", "Germany"},
    {"ChIJAVkDPzdOqEcRcDteW0YgIQQ", "Berlin", nullptr, "Berlin", "Germany"},
    {"ChIJVXealLU_xkcRja_At0z9AGY", "Amsterdam", "Amsterdam", "Noord-Holland", "Netherlands"},
    {"ChIJdd4hrwug2EcRmSrV3Vo6llI", "London", "Greater London", "England", "United Kingdom"},
    {"ChIJ2_UmUkxNekgRqmv-BDgUvtk", "Manchester", "Greater Manchester", "England", "United Kingdom"},
    {"ChIJIyaYpQC4h0gRJxfnfHsU8mQ", "Edinburgh", "City of Edinburgh", "Scotland", "United Kingdom"},
    {"ChIJL6wn6oAOZ0gRoHExl6nHAAo", "Dublin", "County Dublin", nullptr, "Ireland"},
    {"ChIJgTwKgJcpQg0RaSKMYcHeNsQ", "Madrid", "Madrid", "Community of Madrid", "Spain"},
    {"ChIJ5TCOcRaYpBIRMlm8hmDpVJs", "Barcelona", "Barcelona", "Catalonia", "Spain"},
    {"ChIJb7Dv8ExPYA0ROR1_HwFRo7Q", "Valencia", "Valencia", "Valencian Community", "Spain"},
    {"ChIJuRMYfoNhsUcRoDrWe_I9JgQ", "Hamburg", nullptr, "Hamburg", "Germany"},
    {"ChIJ7fxBJqIrtEcRhZtT1YnXcnU", nullptr, nullptr, "Bavaria", "Germany"},
    {"ChIJ53USP0nBhkcRjQ50xhPN_zw", "Milano", "Città Metropolitana di Milano", "Lombardia", "Italy"},
    {"ChIJu46S-ZZhLxMROG5lkwZ3D7k", "Roma", "Città Metropolitana di Roma", "Lazio", "Italy"},
    {"ChIJO_PkYRozGQ0R0DaQ5L3rAAQ", "Lisboa", "Lisboa", nullptr, "Portugal"},
    {"ChIJywtkGTF2X0YRZnedZ9MnDag", "Stockholm", "Stockholms kommun", "Stockholms län", "Sweden"},
};

// Joins city, state and country with commas and skips the missing parts: Dublin, which has no
// state, gives "Dublin, Ireland", and the row for Bavaria gives "Bavaria, Germany". The sub-state
// is left out, and since autocomplete searches this text, a place is not searched by its sub-state
// either.
std::string describe(const Place& p) {
    std::string text;
    for (const char* part : {p.city, p.state, p.country}) {
        if (part == nullptr) continue;
        if (!text.empty()) text += ", ";
        text += part;
    }
    return text;
}

// A missing or non-string input is an error, but a text that matches nothing is a normal answer
// with an empty list. Each suggestion carries the place id that LocationDetail takes to return the
// parts one by one.
RpcReply autocomplete(RpcCall& call) {
    auto input = call.body.find("input");
    if (input == call.body.end() || !input->is_string()) return rpcError(400, "input is required");
    const TextSearch search(input->get<std::string>());
    nlohmann::json places = nlohmann::json::array();
    // Without this stop, whether a blank input lists places would be left to foundIn.
    if (search.empty()) return {200, {{"places", places}}};
    for (const auto& place : kGazetteer) {
        const std::string description = describe(place);
        if (!search.foundIn(description)) continue;
        places.push_back({{"description", description}, {"location_google_place_id", place.id}});
        // Tested right after a place is added, so the list ends at exactly five.
        if (places.size() == 5) break;
    }
    return {200, {{"places", places}}};
}

// A request without a usable id answers 400; a well-formed one whose id is not in the table
// answers 404.
RpcReply detail(RpcCall& call) {
    auto id = call.body.find("location_google_place_id");
    if (id == call.body.end() || !id->is_string()) return rpcError(400, "location_google_place_id is required");
    if (auto place = gazetteerPlace(id->get<std::string>())) return {200, {{"place", std::move(*place)}}};
    return rpcError(404, "place not found");
}

}  // namespace

// Outside the unnamed namespace because other code calls it too: the demo profile takes its
// location from here. Missing parts are left out of the answer, not set to null: Berlin has no
// sub_state, and the row for France gives just its id and country. An unknown id gives nullopt.
std::optional<nlohmann::json> gazetteerPlace(const std::string& id) {
    for (const auto& place : kGazetteer) {
        // The left side is a std::string, so this compares the characters and not the pointers.
        // Ids are case-sensitive and must match exactly.
        if (id != place.id) continue;
        nlohmann::json answer = {{"location_google_place_id", place.id}, {"country", place.country}};
        if (place.state) answer["state"] = place.state;
        if (place.city) answer["city"] = place.city;
        if (place.subState) answer["sub_state"] = place.subState;
        return answer;
    }
    return std::nullopt;
}

// The handlers capture nothing: the table is constant, so requests need no lock and no shared
// state.
void registerPlaceRoutes(RouteContext& ctx) {
    addRpc(ctx, 2, "LocationAutocomplete", RpcAccess::open, [](RpcCall& call) { return autocomplete(call); });
    addRpc(ctx, 2, "LocationDetail", RpcAccess::open, [](RpcCall& call) { return detail(call); });
}

}  // namespace platformserver
