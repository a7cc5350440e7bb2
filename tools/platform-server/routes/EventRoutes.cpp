// The gateway's events: GetEvent and ListEvents over a seeded catalogue that covers every
// subscription status and type, pinned events, open, closed and future registration windows,
// company and school organisers, and events with and without partners.
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "tools/platform-server/NameLanguage.h"
#include "tools/platform-server/PageCursor.h"
#include "tools/platform-server/RouteContext.h"
#include "tools/platform-server/TextSearch.h"
#include "tools/platform-server/routes/WebLinks.h"

namespace platformserver {

namespace {

using nlohmann::json;

constexpr const char* kStatuses[] = {"",        "interested", "pending",
                                     "rejected", "confirmed", "mandatory_sub_event",
                                     "waiting", "registration_forbidden", "undefined"};
constexpr const char* kSubscriptionTypes[] = {"kestrova_invite", "external_website", "none"};
constexpr const char* kLocationTypes[] = {"address", "online", "campus"};
constexpr const char* kKinds[] = {"Job dating", "Conference", "Workshop", "Career fair", "Webinar", "Company visit"};
// The kinds are the platform's own list: a request in French reads them in French. (An event's
// title is its organiser's and stays as written.)
constexpr const char* kFrenchKinds[] = {"Entretiens express", "Conférence", "Atelier",
                                        "Salon de l'emploi",  "Webinaire",  "Visite d'entreprise"};
static_assert(std::size(kKinds) == std::size(kFrenchKinds));

std::string kindName(const std::string& kind, NameLanguage language) {
    if (language != NameLanguage::french) return kind;
    for (std::size_t i = 0; i < std::size(kKinds); ++i)
        if (kind == kKinds[i]) return kFrenchKinds[i];
    return kind;
}
constexpr const char* kTopics[] = {"Data & AI",    "Consulting",     "Green energy", "Finance careers",
                                   "Supply chain", "Product design", "Start-ups",    "Public sector",
                                   "Healthcare",   "Cybersecurity",  "Retail",       "Engineering"};

struct Host {
    const char* name;
    const char* domain;
};
constexpr Host kCompanyHosts[] = {
    {"Veltrane", "veltrane.test"},
    {"Orchidée Conseil", "orchidee-conseil.test"},
    {"Brightwell Energy", "brightwell.test"},
    {"Nordhavn Logistics", "nordhavn.test"},
    {"Calypso Bank", "calypso-bank.test"},
    {"Atelier Moreau", "atelier-moreau.test"},
    {"Quillon Software", "quillon.test"},
    {"Sablière Foods", "sabliere.test"},
};
constexpr Host kSchoolHosts[] = {
    {"Université Lumière Lyon", "univ-lumiere.test"},
    {"École Centrale de Nantes", "centrale-nantes.test"},
    {"Institut Polytechnique de Bordeaux", "ipb.test"},
};

struct Venue {
    const char* city;
    const char* subState;
    const char* state;
    const char* country;
    const char* address;
};
constexpr Venue kVenues[] = {
    {"Lyon", "Rhône", "Auvergne-Rhône-Alpes", "France", "18 Quai Claude Bernard, 69007 Lyon"},
    {"Nantes", "Loire-Atlantique", "Pays de la Loire", "France", "1 Rue de la Noë, 44300 Nantes"},
    {"Paris", "Paris", "Île-de-France", "France", "12 Place du Panthéon, 75005 Paris"},
    {"Talence", "Gironde", "Nouvelle-Aquitaine", "France", "351 Cours de la Libération, 33400 Talence"},
    {"Lausanne", nullptr, "Vaud", "Switzerland", "Route Cantonale, 1015 Lausanne"},
};

// A fixed identifier per name, so that every run (and every test) sees the same events.
std::string stableUuid(const std::string& name) {
    auto fnv = [&](std::uint64_t hash) {
        for (unsigned char c : name) hash = (hash ^ c) * 0x100000001b3ull;
        return hash;
    };
    const std::uint64_t high = fnv(0xcbf29ce484222325ull);
    const std::uint64_t low = fnv(0x84222325cbf29ce4ull);
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xffff), static_cast<unsigned>(high & 0x0fff),
                  static_cast<unsigned>(0x8000 | ((low >> 48) & 0x3fff)),
                  static_cast<unsigned long long>(low & 0xffffffffffffull));
    return text;
}

json company(const Host& host) {
    return {{"id", stableUuid(std::string("company:") + host.name)},
            {"name", host.name},
            {"logo_url", std::string("https://static.kestrova.test/companies/") + host.domain + ".png"},
            {"url", std::string("https://www.") + host.domain}};
}

constexpr std::int64_t kDay = 86400;
constexpr int kEventCount = 44;

// Events run a day apart around a base 27 days ahead of the day the catalogue is made, at 09:00 UTC,
// so what the screens show of them (days left, registration open or closed, past or coming) is the
// same on any date the server runs: fixed dates would turn every event into a past one in time.
std::int64_t seedBase() {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    return (now / kDay + 27) * kDay + 9 * 3600;
}

json makeEvent(int i, std::int64_t base) {
    const Host& host = kCompanyHosts[i % std::size(kCompanyHosts)];
    const Venue& venue = kVenues[i % std::size(kVenues)];
    const std::string kind = kKinds[i % std::size(kKinds)];
    const std::string id = stableUuid("event:" + std::to_string(i));
    const std::int64_t start = base + (i - 12) * kDay;
    // Event 12 runs online while the list is shown, so a registered student can join it.
    const std::string locationType = i == 12 ? "online" : kLocationTypes[i % 3];
    const std::string subscriptionType = kSubscriptionTypes[(i / 3) % 3];
    const bool fromSchool = i % 5 == 4;
    const Host& organizerHost = fromSchool ? kSchoolHosts[i % std::size(kSchoolHosts)] : host;
    const std::string organizerName = organizerHost.name;
    json event = {
        {"id", id},
        {"title", kind + ": " + kTopics[i % std::size(kTopics)] + " with " + organizerName},
        {"kind", kind},
        {"start_at", protoTimestamp(start)},
        {"end_at", protoTimestamp(start + 3 * 3600)},
        {"location_type", locationType},
        {"description", "Meet the teams of " + organizerName + " and hear about their graduate programmes."},
        {"interested_students_value", (i * 37) % 250},
        {"subscription_type", subscriptionType},
        {"qz_event_page", "https://www.kestrova.test/events/" + id},
        {"max_applicants", 40 + (i % 6) * 20},
    };
    // Fields the server leaves out when they are false, empty or zero, as a protobuf peer does.
    if (const char* status = kStatuses[i % std::size(kStatuses)]; *status != '\0') event["subscription_status"] = status;
    if (i % 6 != 5) event["cover_url"] = "https://static.kestrova.test/events/" + id + ".jpg";
    if (i % 7 == 0) event["private"] = true;
    if (i % 11 == 0) event["registration_full"] = true;
    if (i % 5 != 0) event["registrable"] = true;
    // Event 12 runs online now and the student is registered: joining it, managing slots, leaving.
    if (i == 12) {
        event["is_ongoing"] = true;
        event["subscription_status"] = "confirmed";
        event["with_sub_events"] = true;
        event["unregistrable"] = true;
    }
    // A waiting list to join: open, full, with the list enabled.
    if (i == 2) {
        event["registration_full"] = true;
        event["waiting_list_enabled"] = true;
    }
    if (i % 9 == 0) event["with_sub_events"] = true;
    if (i % 4 != 0) event["unregistrable"] = true;
    if (i % 6 == 0) event["waiting_list_enabled"] = true;
    if (i % 13 == 0) event["is_internal_vcf"] = true;

    if (locationType == "online") {
        event["videoconference_url"] = "https://meet.kestrova.test/" + id.substr(0, 8);
    } else {
        event["location"] = venue.address;
        json where = {{"country", venue.country}, {"state", venue.state}, {"city", venue.city}};
        if (venue.subState != nullptr) where["sub_state"] = venue.subState;
        event["location_object"] = where;
        if (locationType == "campus") event["room"] = "Amphi " + std::to_string(1 + i % 4);
    }
    if (subscriptionType == "external_website") {
        event["subscription_website_url"] = std::string("https://careers.") + organizerHost.domain + "/events";
        // Which outside site answers (see forStudent): even events redirect, odd ones show a page.
        event["_outside_redirects"] = i % 2 == 0;
    }

    // Registration windows by the status the server states: none, not yet open, open, closed.
    // Events 13 and 14 register on outside sites and are open to the student.
    const int window = (i == 13 || i == 14) ? 2 : i % 4;
    if (i == 13 || i == 14) event.erase("subscription_status");
    if (window != 0) event["registration_status"] = window;
    if (window == 1) {
        event["registration_start_at"] = protoTimestamp(start - 3 * kDay);
        event["registration_deadline"] = protoTimestamp(start - kDay);
    } else if (window == 2) {
        event["registration_start_at"] = protoTimestamp(start - 30 * kDay);
        event["registration_deadline"] = protoTimestamp(start - kDay);
        event["unregistration_deadline"] = protoTimestamp(start - 2 * kDay);
    } else if (window == 3) {
        event["registration_start_at"] = protoTimestamp(start - 40 * kDay);
        event["registration_deadline"] = protoTimestamp(start - 10 * kDay);
        event["unregistration_deadline"] = protoTimestamp(start - 12 * kDay);
    }

    json partners = json::array();
    // Event 1 has five attending companies: more than the details show at once.
    const int partnerCount = i == 1 ? 5 : i % 3;
    for (int p = 1; p <= partnerCount; ++p) partners.push_back(company(kCompanyHosts[(i + p) % std::size(kCompanyHosts)]));
    if (!partners.empty()) event["partners"] = partners;

    if (fromSchool) {
        const Host& school = organizerHost;
        json organizer = {{"name", school.name}, {"type", "School"}};
        // One school organiser without identifier or links, as the server sends for guests.
        if (i != 9) {
            organizer["id"] = stableUuid(std::string("school:") + school.name);
            organizer["logo_url"] = std::string("https://static.kestrova.test/schools/") + school.domain + ".png";
            organizer["url"] = std::string("https://www.") + school.domain;
        }
        event["organizer"] = organizer;
    } else {
        json organizer = company(host);
        organizer["type"] = "Company";
        event["organizer"] = organizer;
    }
    return event;
}

const json& catalogue() {
    static const json events = [] {
        json all = json::array();
        const std::int64_t base = seedBase();
        for (int i = 0; i < kEventCount; ++i) all.push_back(makeEvent(i, base));
        return all;
    }();
    return events;
}

bool isPinned(std::size_t index) { return index % 15 == 3; }

constexpr std::string_view kEventPages = "events";

std::string eventSlugOf(const json& event);

// What one student sees of an event: the event's pages on this server's own origin, and the
// status the student's registrations through those pages gave it. External registrations of
// even-numbered events answer with a redirect to the event's page, the others with a plain page.
json forStudent(const json& event, const std::string& origin, const json* statuses, NameLanguage language) {
    json seen = event;
    seen["kind"] = kindName(event.at("kind").get<std::string>(), language);
    const std::string id = event.at("id").get<std::string>();
    seen["qz_event_page"] = origin + "/fr/events/" + eventSlugOf(event);
    const bool redirects = seen.value("_outside_redirects", false);
    seen.erase("_outside_redirects");
    if (seen.value("subscription_type", "") == "external_website") {
        // The plain page plays another site: the same server under another host name.
        std::string outside = origin;
        if (const auto at = outside.find("127.0.0.1"); !redirects && at != std::string::npos) outside.replace(at, 9, "localhost");
        seen["subscription_website_url"] = outside + (redirects ? "/outside/events/" : "/outside/register/") + id.substr(0, 8);
    }
    if (statuses && statuses->contains(id)) {
        const std::string status = statuses->at(id).get<std::string>();
        if (status.empty()) seen.erase("subscription_status");
        else seen["subscription_status"] = status;
    }
    return seen;
}

RpcReply getEvent(const RpcCall& call, const std::string& origin, const json* statuses, NameLanguage language) {
    const auto id = call.body.find("event_id");
    if (id == call.body.end() || !id->is_string()) return rpcError(400, "event_id is required");
    const std::string wanted = asciiLower(id->get<std::string>());
    for (const auto& event : catalogue()) {
        if (event.at("id").get<std::string>() == wanted)
            return {200, {{"event", forStudent(event, origin, statuses, language)}}};
    }
    return rpcError(404, "event not found");
}

// Pinned events lead the first page only; "size" counts every event of the search that is not
// pinned; the token names the page's last event.
RpcReply listEvents(const RpcCall& call, const std::string& origin, const json* statuses, NameLanguage language) {
    std::size_t pageSize = 10;
    if (const auto size = call.body.find("page_size"); size != call.body.end()) {
        if (!size->is_number_integer() || size->get<std::int64_t>() <= 0) return rpcError(400, "bad page_size");
        pageSize = size->get<std::size_t>();
    }
    std::string query;
    if (const auto q = call.body.find("query"); q != call.body.end()) {
        if (!q->is_string()) return rpcError(400, "bad query");
        query = q->get<std::string>();
    }
    const TextSearch search(query);
    // A token present is one this route served.
    const auto token = call.body.find("page_token");
    const bool tokenGiven = token != call.body.end();
    const auto cursor = readPageCursor(call.body, kEventPages);
    if (!cursor || (tokenGiven && cursor->first())) return rpcError(400, "bad page token");
    std::optional<std::size_t> after;
    if (cursor->after) {
        const auto& events = catalogue();
        for (std::size_t i = 0; i < events.size() && !after; ++i)
            if (events[i].at("id").get<std::string>() == asciiLower(*cursor->after)) after = i;
        if (!after) return rpcError(400, "bad page token");
    }

    json pinned = json::array();
    json matching = json::array();
    std::size_t start = 0;
    const auto& events = catalogue();
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (!search.foundIn(events[i].at("title").get<std::string>())) continue;
        if (isPinned(i)) {
            pinned.push_back(forStudent(events[i], origin, statuses, language));
            continue;
        }
        matching.push_back(forStudent(events[i], origin, statuses, language));
        if (after && i <= *after) start = matching.size();
    }
    json page = json::array();
    for (std::size_t i = start; i < matching.size() && page.size() < pageSize; ++i) page.push_back(matching[i]);

    json answer = json::object();
    if (cursor->first() && !pinned.empty()) answer["pinned_events"] = pinned;
    if (!page.empty()) answer["events"] = page;
    if (!matching.empty()) answer["size"] = matching.size();
    if (!page.empty() && start + page.size() < matching.size())
        answer["next_page_token"] = pageToken(kEventPages, page.back().at("id").get<std::string>());
    return {200, answer};
}

// The event a web link's eight-digit key names.
const json* eventByKey(const std::string& key) {
    for (const auto& event : catalogue()) {
        if (asciiLower(event.at("id").get<std::string>()).compare(0, key.size(), key) == 0) return &event;
    }
    return nullptr;
}

std::string eventSlug(const json& event) {
    return webSlug(event.at("title").get<std::string>(), asciiLower(event.at("id").get<std::string>()));
}
std::string eventSlugOf(const json& event) { return eventSlug(event); }

void sendPage(httplib::Response& res, int status, const std::string& html) {
    res.status = status;
    res.set_content(html, "text/html; charset=utf-8");
}

}  // namespace

void registerEventRoutes(RouteContext& ctx) {
    // The event behind an event page of the web site; no session needed.
    addRpc(ctx, 2, "ParseEventUrl", RpcAccess::open, [](RpcCall& call) -> RpcReply {
        const auto url = call.body.find("url");
        if (url == call.body.end() || !url->is_string()) return rpcError(400, "url is required");
        const auto key = linkKey(url->get<std::string>(), "events");
        const json* event = key ? eventByKey(*key) : nullptr;
        if (!event) return rpcError(404, "no event behind this link");
        return {200, {{"event_id", event->at("id")}}};
    });
    PlatformState* state = &ctx.state;
    auto studentOf = [state](const httplib::Request& req) -> std::optional<std::string> {
        auto cookie = requestCookie(req, kSessionCookie);
        if (!cookie) return std::nullopt;
        std::lock_guard lock(state->mutex());
        return state->accountForSession(*cookie);
    };
    // The events site also signs a student in from a bearer token, and then keeps them signed in
    // with the session cookie, as the app's signed-in events page expects.
    auto bearerStudent = [state](const httplib::Request& req, httplib::Response& res) -> std::optional<std::string> {
        const auto header = req.get_header_value("Authorization");
        if (header.rfind("Bearer ", 0) != 0) return std::nullopt;
        std::lock_guard lock(state->mutex());
        auto account = state->accountForAccessToken(header.substr(7));
        if (!account) return std::nullopt;
        res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + state->openSession(*account) + "; Path=/; HttpOnly; SameSite=Lax");
        return account;
    };
    // The student's statuses, copied under the lock; nothing for a call without a session.
    auto statusesOf = [state](const std::optional<std::string>& accountId) -> std::optional<json> {
        if (!accountId) return std::nullopt;
        std::lock_guard lock(state->mutex());
        const Account* account = state->accountById(*accountId);
        if (!account || !account->data.contains("event_statuses")) return std::nullopt;
        return account->data.at("event_statuses");
    };
    // The web site's event pages and their short links ("/uni/e" + the key). A signed-in student
    // (the session cookie) gets the registration links of the page.
    ctx.http.Get(R"(/([a-z]{2})/events/([^/]+))", [studentOf, bearerStudent, statusesOf](const httplib::Request& req,
                                                                                          httplib::Response& res) {
        const auto key = linkKey(req.path, "events");
        const json* event = key ? eventByKey(*key) : nullptr;
        if (!event) return sendPage(res, 404, webPage("Event not found", "This event does not exist."));
        const std::string title = event->at("title").get<std::string>();
        auto student = studentOf(req);
        if (!student) student = bearerStudent(req, res);
        if (!student) return sendPage(res, 200, webPage(title, event->at("kind").get<std::string>()));
        const auto statuses = statusesOf(student);
        const std::string id = event->at("id").get<std::string>();
        const bool registered = statuses && statuses->contains(id) && statuses->at(id).get<std::string>() == "confirmed";
        const std::string base = "/" + req.matches[1].str() + "/events/" + req.matches[2].str();
        const std::string link = registered ? "<a href=\"" + base + "/unsubscribe\">Cancel my registration</a>"
                                            : "<a href=\"" + base + "/subscribe\">Confirm my registration</a>";
        sendPage(res, 200,
                 "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><header>kestrova events</header>"
                 "<main><h1>" + title + "</h1><p>" + (registered ? "You are registered." : "You are not registered yet.") +
                 "</p></main><div id=\"event-registration\"><p>" + link + "</p><p><a href=\"/fr/profiles/me\">My profile</a></p></div>"
                 "<footer class=\"qz-Footer\">kestrova</footer></body></html>");
    });
    // The registration links: they change the signed-in student's status for the event.
    ctx.http.Get(R"(/([a-z]{2})/events/([^/]+)/(subscribe|unsubscribe))",
                 [state, studentOf](const httplib::Request& req, httplib::Response& res) {
                     const auto key = linkKey("/" + req.matches[1].str() + "/events/" + req.matches[2].str(), "events");
                     const json* event = key ? eventByKey(*key) : nullptr;
                     if (!event) return sendPage(res, 404, webPage("Event not found", "This event does not exist."));
                     const auto student = studentOf(req);
                     if (!student) return sendPage(res, 401, webPage("Sign in", "Sign in to register for this event."));
                     const bool subscribe = req.matches[3].str() == "subscribe";
                     {
                         std::lock_guard lock(state->mutex());
                         Account* account = state->accountById(*student);
                         if (!account) return sendPage(res, 401, webPage("Sign in", "Sign in to register for this event."));
                         account->data["event_statuses"][event->at("id").get<std::string>()] = subscribe ? "confirmed" : "";
                     }
                     sendPage(res, 200,
                              webPage(event->at("title").get<std::string>(),
                                      subscribe ? "Your registration is confirmed." : "Your registration is cancelled."));
                 });
    // The outside sites of external registrations: one answers with a redirect to the event's
    // page, the other with a plain registration page.
    ctx.http.Get(R"(/outside/events/([0-9a-f]{8}))", [](const httplib::Request& req, httplib::Response& res) {
        const json* event = eventByKey(req.matches[1].str());
        if (!event) return sendPage(res, 404, webPage("Not found", "No such event."));
        res.status = 302;
        res.set_header("Location", siteOrigin(req.get_header_value("Host")) + "/fr/events/" + eventSlug(*event));
    });
    ctx.http.Get(R"(/outside/register/([0-9a-f]{8}))", [](const httplib::Request& req, httplib::Response& res) {
        const json* event = eventByKey(req.matches[1].str());
        if (!event) return sendPage(res, 404, webPage("Not found", "No such event."));
        sendPage(res, 200, webPage("Register: " + event->at("title").get<std::string>(), "Fill in the organiser's form."));
    });
    ctx.http.Get(R"(/uni/e([0-9a-fA-F]{8}))", [](const httplib::Request& req, httplib::Response& res) {
        const json* event = eventByKey(asciiLower(req.matches[1].str()));
        if (!event) {
            res.status = 404;
            res.set_content(webPage("Link not found", "This short link leads nowhere."), "text/html; charset=utf-8");
            return;
        }
        res.status = 302;
        res.set_header("Location", siteOrigin(req.get_header_value("Host")) + "/fr/events/" + eventSlug(*event));
    });

    addRpc(ctx, 2, "GetEvent", RpcAccess::open, [statusesOf](RpcCall& call) {
        const auto statuses = statusesOf(call.accountId);
        return getEvent(call, siteOrigin(call.request.get_header_value("Host")), statuses ? &*statuses : nullptr,
                        nameLanguage(call.request.get_header_value("Accept-Language")));
    });
    addRpc(ctx, 2, "ListEvents", RpcAccess::open, [statusesOf](RpcCall& call) {
        const auto statuses = statusesOf(call.accountId);
        return listEvents(call, siteOrigin(call.request.get_header_value("Host")), statuses ? &*statuses : nullptr,
                          nameLanguage(call.request.get_header_value("Accept-Language")));
    });
}

}  // namespace platformserver
