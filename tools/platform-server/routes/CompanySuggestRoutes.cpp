// The outside company-suggest API: GET /v1/companies/suggest?query=... answers a bare JSON
// array of {"name", "domain", "logo"}.
#include <cctype>

#include "tools/platform-server/RouteContext.h"
#include "tools/platform-server/TextSearch.h"

namespace platformserver {

namespace {

// The domain is also the file name of the company's logo in the links built below.
struct Company {
    const char* name;
    const char* domain;
};

// The order matters: matches are returned in table order without ranking, so when more than five
// names fit, the earlier entries win.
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

}  // namespace

// Neither handler captures anything: both answer from constant data, so they need no lock and do
// not depend on the context after registration.
void registerCompanySuggestRoutes(RouteContext& ctx) {
    ctx.http.Get("/v1/companies/suggest", [](const httplib::Request& req, httplib::Response& res) {
        // Logo links are built on the host the client itself used, so they lead back to this
        // server from wherever it was reached. The fallback has no port.
        const std::string host = req.get_header_value("Host").empty() ? "127.0.0.1" : req.get_header_value("Host");
        // Only a missing parameter is an error. One that is present but leaves nothing to search
        // for skips each company below and answers an empty array.
        if (!req.has_param("query")) return sendJson(res, 400, {{"error", "query is required"}});
        const TextSearch search(req.get_param_value("query"));
        nlohmann::json found = nlohmann::json::array();
        for (const auto& company : kCompanies) {
            if (search.empty() || !search.foundIn(company.name)) continue;
            // The domain "veltrane.test" gives a link ending in
            // "/logos/companies/veltrane.test.png". The route below allows dots in the name, so it
            // serves that link.
            found.push_back({{"name", company.name},
                             {"domain", company.domain},
                             {"logo", "http://" + host + "/logos/companies/" + company.domain + ".png"}});
            // Stops as soon as the fifth match is added, so the reply never holds more than five.
            if (found.size() == 5) break;
        }
        sendJson(res, 200, found);
    });
    // The logos of the suggestions and of seeded schools: one small image for every name.
    ctx.http.Get(R"(/logos/(schools|companies)/[A-Za-z0-9._-]+\.png)", [](const httplib::Request&, httplib::Response& res) {
        // The requested name is not looked up, so any name the pattern allows gets this image.
        // Being static, the array is shared by all requests.
        static const unsigned char kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
                                             0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F,
                                             0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60,
                                             0x60, 0x60, 0xF8, 0x0F, 0x00, 0x01, 0x04, 0x01, 0x00, 0x5F, 0xE5, 0xC3, 0x4B, 0x00, 0x00,
                                             0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
        // The size is given explicitly because the data contains zero bytes, which would otherwise
        // end the string early.
        res.set_content(std::string(reinterpret_cast<const char*>(kPng), sizeof kPng), "image/png");
    });
}

}  // namespace platformserver
