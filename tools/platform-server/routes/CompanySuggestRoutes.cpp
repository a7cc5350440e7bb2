// The outside company-suggest API: GET /v1/companies/suggest?query=... answers a bare JSON
// array of {"name", "domain", "logo"}.
#include <cctype>

#include "tools/platform-server/RouteContext.h"

namespace platformserver {

namespace {

struct Company {
    const char* name;
    const char* domain;
};

constexpr Company kCompanies[] = {
    {"Veltrane", "veltrane.test"},           {"Veltrane Aerospace", "aero.veltrane.test"},
    {"Orchidée Conseil", "orchidee-conseil.test"}, {"Brightwell Energy", "brightwell.test"},
    {"Nordhavn Logistics", "nordhavn.test"},  {"Calypso Bank", "calypso-bank.test"},
    {"Calypso Assurances", "calypso-assurances.test"}, {"Atelier Moreau", "atelier-moreau.test"},
    {"Quillon Software", "quillon.test"},     {"Sablière Foods", "sabliere.test"},
    {"Marlowe & Finch", "marlowe-finch.test"}, {"Hélios Pharma", "helios-pharma.test"},
    {"Tessaly Motors", "tessaly.test"},       {"Boreal Retail", "boreal-retail.test"},
    {"Cobalt Analytics", "cobalt-analytics.test"}, {"Lumen Studio", "lumen-studio.test"},
    {"Granite Partners", "granite-partners.test"}, {"Ondine Water", "ondine-water.test"},
    {"Pâtisserie Lebrun", "lebrun.test"},    {"Rivet & Co", "rivet-co.test"},
    {"Sterling Audit", "sterling-audit.test"}, {"Tidewater Shipping", "tidewater.test"},
    {"Umbra Security", "umbra-security.test"}, {"Verdant Farms", "verdant-farms.test"},
    {"Wexford Media", "wexford-media.test"},  {"Yonder Travel", "yonder-travel.test"},
    {"Zephyr Mobility", "zephyr-mobility.test"}, {"Albatross Consulting", "albatross.test"},
};

std::string lower(std::string value) {
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return value;
}

}  // namespace

void registerCompanySuggestRoutes(RouteContext& ctx) {
    ctx.http.Get("/v1/companies/suggest", [](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_param("query")) return sendJson(res, 400, {{"error", "query is required"}});
        const std::string needle = lower(req.get_param_value("query"));
        nlohmann::json found = nlohmann::json::array();
        for (const auto& company : kCompanies) {
            if (needle.empty() || lower(company.name).find(needle) == std::string::npos) continue;
            found.push_back({{"name", company.name},
                             {"domain", company.domain},
                             {"logo", std::string("https://logo.kestrova.test/") + company.domain}});
            if (found.size() == 5) break;
        }
        sendJson(res, 200, found);
    });
}

}  // namespace platformserver
