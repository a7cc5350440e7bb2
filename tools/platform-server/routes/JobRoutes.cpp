// Job ad methods of the gateway, over the seeded ads, with each account's saved, dismissed and
// applied ads and shortlist answers. Every method needs the web session. Also the apply links
// of external ads, which redirect to the employer's site.
#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>

#include "tools/platform-server/PageCursor.h"
#include "tools/platform-server/RouteContext.h"
#include "tools/platform-server/TextSearch.h"
#include "tools/platform-server/routes/ApplyRoutes.h"
#include "tools/platform-server/routes/CompanyPages.h"
#include "tools/platform-server/routes/JobSeed.h"
#include "tools/platform-server/routes/WebLinks.h"

namespace platformserver {

namespace {

using nlohmann::json;

// Rows in a page when the request gives no usable page_size; see pageSize.
constexpr std::size_t kDefaultPageSize = 10;
// seedDemo fills this account only, and does nothing when no account has this address.
constexpr const char* kDemoEmail = "demo@kestrova.test";
// The type of the detail a refused second application carries: the application held.
constexpr const char* kApplicationDetailType = "type.googleapis.com/kestrova.mobile.v2.FastApplyRequest";

// A place without a sub-region has no "sub_state" key at all, rather than a null or an empty one.
json placeJson(const SeedPlace& place) {
    json object{{"country", place.country}, {"state", place.state}, {"city", place.city}};
    if (place.subState) object["sub_state"] = *place.subState;
    return object;
}

// The key always has four segments, in the order placeMatches compares them. Without a sub-region
// the third is empty: France, Bretagne and Rennes give "France::Bretagne::::Rennes".
std::string placeText(const SeedPlace& place) {
    return place.country + "::" + place.state + "::" + place.subState.value_or("") + "::" + place.city;
}

// Per-account state under the account's data.
json& list(Account& account, const char* key) {
    // A missing or wrongly typed value is replaced by an empty array, so even a read may write to
    // the account: hold the state's mutex. The reference stays valid when other keys are added,
    // because nlohmann::json keeps an object's members in a std::map.
    if (!account.data.contains(key) || !account.data[key].is_array()) account.data[key] = json::array();
    return account.data[key];
}

// Handles both shapes of list: saved and dismissed ads are plain id strings, while applications
// and shortlists are objects with an "id". The comparison is exact, so the caller brings the id in
// the case it was stored in.
bool contains(const json& array, const std::string& id) {
    return std::any_of(array.begin(), array.end(), [&](const json& v) {
        return (v.is_string() && v.get<std::string>() == id) || (v.is_object() && v.value("id", "") == id);
    });
}

void erase(json& array, const std::string& id) {
    // Removes every match, not only the first. erase returns the element after the removed one, so
    // the iterator moves on by itself only when nothing was erased.
    for (auto it = array.begin(); it != array.end();) {
        const bool match = (it->is_string() && it->get<std::string>() == id) || (it->is_object() && it->value("id", "") == id);
        it = match ? array.erase(it) : it + 1;
    }
}

// 0 unspecified, 1 applied, 2 dismissed, 3 saved.
int statusOf(Account& account, const std::string& id) {
    // The order of the checks decides when an ad is in several lists. Applying does not take an ad
    // out of the saved list, so an ad both saved and applied to must report 1 here before the
    // saved list is looked at.
    if (contains(list(account, "applied_job_ads"), id)) return 1;
    if (contains(list(account, "dismissed_job_ad_ids"), id)) return 2;
    if (contains(list(account, "saved_job_ad_ids"), id)) return 3;
    return 0;
}

// Only applications record a moment, so a saved or dismissed ad gives nothing. An application
// without "at" gives 0, the start of 1970.
std::optional<std::int64_t> statusTime(Account& account, const std::string& id) {
    for (const auto& entry : list(account, "applied_job_ads"))
        if (entry.value("id", "") == id) return entry.value("at", std::int64_t{0});
    return std::nullopt;
}

// The links in the answers are built on the address the client itself used, port included. The
// fallback serves requests that carry no Host header.
std::string host(const httplib::Request& req) {
    auto value = req.get_header_value("Host");
    return value.empty() ? "127.0.0.1" : value;
}

// The ad a web link's eight-digit key names.
const SeedAd* adByKey(const JobSeed& seed, const std::string& key) {
    // The key is compared with the start of each lower-cased id, so it must arrive in lower case.
    // Should two ids begin alike, the first in seed order is taken.
    for (const auto& ad : seed.ads()) {
        if (asciiLower(ad.id).compare(0, key.size(), key) == 0) return &ad;
    }
    return nullptr;
}

// The id goes in lower case, the form adByKey compares keys with when a link built from this slug
// comes back.
std::string adSlug(const JobSeed& seed, const SeedAd& ad) {
    return webSlug(seed.companies()[ad.company].name + " " + ad.title, asciiLower(ad.id));
}

// The language the platform names its catalogue's values in for this request.
NameLanguage requestLanguage(const httplib::Request& req) { return nameLanguage(req.get_header_value("Accept-Language")); }

// With a null account the ad is described without "status" and "state_update_time". With one, the
// caller must hold the state's mutex, since statusOf reads the account's lists and may create
// them.
json adJson(const JobSeed& seed, const SeedAd& ad, Account* account, const std::string& hostName, NameLanguage language) {
    const auto& company = seed.companies()[ad.company];
    // Company page and logo links use the request's host, so they lead back to this server, while
    // qz_offer_page keeps the public host whatever host was asked.
    json object{{"id", ad.id},
                {"title", ad.title},
                {"company_name", company.name},
                {"company_id", company.id},
                {"company_url", companyPageUrl(hostName, company.slug)},
                {"company_logo", companyLogoUrl(hostName, company.slug)},
                {"company_business_type", seed.businessTypeName(company.businessType, language)},
                {"contract_type", seed.contractName(ad.contractKey, language)},
                {"first_activated_at", protoTimestamp(ad.firstActivatedAt)},
                {"location_info", ad.place.city + ", " + ad.place.country},
                {"location_objects", json::array({placeJson(ad.place)})},
                {"work_experience", JobSeed::valueName(ad.workExperience, language)},
                {"private_offer", ad.privateOffer},
                {"position_category", seed.positionCategoryName(ad.positionCategoryId, language)},
                {"employment_type", ad.employmentType},
                // The offer's page on the public host of the web site this server plays.
                {"qz_offer_page", "https://www.kestrova.test/fr/job-offers/" + adSlug(seed, ad)},
                {"description", ad.descriptionHtml},
                {"apply_type", ad.applyType},
                {"apply_format", ad.applyFormat},
                {"is_archived", ad.archived},
                {"is_partner", ad.isPartner},
                {"matched_criteria", json::array({1, 3})}};
    // The optional parts are left out when the ad has none, never sent as null.
    if (ad.contractDuration) object["contract_duration"] = *ad.contractDuration;
    if (ad.startDate) object["start_date"] = protoTimestamp(*ad.startDate);
    if (ad.remoteType) object["remote_type"] = JobSeed::valueName(*ad.remoteType, language);
    // Apply type 3 marks an ad whose applications go to the employer. Its link is the apply route
    // registered at the end of registerJobRoutes, which redirects there; FastApply refuses such an
    // ad. Other types get no offer_url.
    if (ad.applyType == 3) object["offer_url"] = "http://" + hostName + "/offers/" + ad.id + "/apply";
    // An ad the student never acted on still gets a status, 0. The time is added only when there
    // is an application to take it from.
    if (account) {
        object["status"] = statusOf(*account, ad.id);
        if (auto at = statusTime(*account, ad.id)) object["state_update_time"] = protoTimestamp(*at);
    }
    return object;
}

// Logos and company pages on this server, like the job ads'.
// `answeredAt`: when the student answered, if they did (seconds since 1970).
json shortlistJson(const JobSeed& seed, const SeedShortlist& s, const std::string& answer, const std::string& hostName,
                   NameLanguage language, std::optional<std::int64_t> answeredAt = std::nullopt) {
    // The status number comes from the answer's text: "accepted" gives 1, "rejected" gives 2, and
    // anything else, "pending" included, gives 0. These numbers do not mean what statusOf's do,
    // although both travel under "status". The work experience and the private flag are the same
    // for every shortlist.
    const auto& company = seed.companies()[s.company];
    json object{{"id", s.id},
                {"title", s.title},
                {"company_name", company.name},
                {"company_id", company.id},
                {"company_url", companyPageUrl(hostName, company.slug)},
                {"company_logo", companyLogoUrl(hostName, company.slug)},
                {"company_business_type", seed.businessTypeName(company.businessType, language)},
                {"contract_type", seed.contractName(s.contractKey, language)},
                {"first_activated_at", protoTimestamp(s.firstActivatedAt)},
                {"location_info", s.place.city + ", " + s.place.country},
                {"location_objects", json::array({placeJson(s.place)})},
                {"offer_url", "https://www.kestrova.test/shortlists/" + s.id},
                {"work_experience", JobSeed::valueName("No experience required", language)},
                {"private_offer", true},
                {"position_category", seed.positionCategoryName(s.positionCategoryId, language)},
                {"application_deadline", protoTimestamp(s.applicationDeadline)},
                {"candidate_count", s.candidateCount},
                {"description", s.descriptionHtml},
                {"status", answer == "accepted"   ? 1
                           : answer == "rejected" ? 2
                                                  : 0}};
    // Offers still waiting for an answer have no such time, so the key is left out for them.
    if (answeredAt) object["state_update_time"] = protoTimestamp(*answeredAt);
    return object;
}

// When the student answered an offer of their list, if the entry records it.
std::optional<std::int64_t> answeredAt(const json& entry) {
    // A pending entry has no "at". The type is checked first so that a value of another kind
    // counts as not recorded instead of making get throw.
    if (entry.contains("at") && entry["at"].is_number_integer()) return entry["at"].get<std::int64_t>();
    return std::nullopt;
}

// Each paged route's tokens (see PageCursor.h).
constexpr std::string_view kFeedPages = "feed";
// Feed and search tokens both name an ad by its id, but the lists are filtered and can be ordered
// differently, so each has its own kind.
constexpr std::string_view kSearchPages = "search";
// The position in these tokens is the number of the page's last save, in decimal.
constexpr std::string_view kSavedPages = "saved";
// The position in these tokens is the last row's moment and number joined by a dot, such as
// "1700000000.4".
constexpr std::string_view kAppliedPages = "applied";

// Zero, negative numbers, fractions and texts all fall back to the default. nlohmann's parser
// stores a non-negative integer as unsigned, which is what the type check relies on. The result is
// therefore at least 1, so a page with rows left is never empty.
std::size_t pageSize(const json& body) {
    if (body.contains("page_size") && body["page_size"].is_number_unsigned() && body["page_size"].get<std::size_t>() > 0)
        return body["page_size"].get<std::size_t>();
    return kDefaultPageSize;
}

// Fills "job_ads" with the rows of one page from `start`, and "next_page_token" with the key of the
// page's last row while more rows follow it.
template <class Row>
void page(json& answer, const std::vector<Row>& rows, std::size_t start, std::size_t size, std::string_view kind,
          const std::function<json(const Row&)>& toJson, const std::function<std::string(const Row&)>& keyOf) {
    // Set even when no row follows, so the client finds an empty list rather than a missing key.
    answer["job_ads"] = json::array();
    const std::size_t end = std::min(rows.size(), start + size);
    for (std::size_t i = start; i < end; ++i) answer["job_ads"].push_back(toJson(rows[i]));
    // With 25 rows and a size of 10, the pages start at 0, 10 and 20. The first two carry tokens
    // for rows 9 and 19; the third ends at 25, the row count, and carries none, which tells the
    // client to stop. The start < end test keeps rows[end - 1] inside the page.
    if (start < end && end < rows.size()) answer["next_page_token"] = pageToken(kind, keyOf(rows[end - 1]));
}

// Every seeded ad in a route's order: the most relevant first, or the newest first. A cursor names
// an ad by its id and finds its place here even once the ad has left the student's list.
std::vector<const SeedAd*> adOrder(const JobSeed& seed, bool newestFirst) {
    // The pointers lead into the seed's own ads, so the result must not outlive the seed.
    std::vector<const SeedAd*> order;
    for (const auto& ad : seed.ads()) order.push_back(&ad);
    // The sort has to be stable: ads of equal relevance or date keep their seed order, so each
    // request rebuilds the same sequence. If ties could swap between requests, a cursor would skip
    // or repeat ads.
    std::stable_sort(order.begin(), order.end(), [newestFirst](const SeedAd* a, const SeedAd* b) {
        return newestFirst ? a->firstActivatedAt > b->firstActivatedAt : a->relevance > b->relevance;
    });
    return order;
}

// Where the page after the cursor's ad starts in `rows` (some of `order`'s ads, in its order);
// nullopt when the cursor names no seeded ad.
std::optional<std::size_t> startAfterAd(const std::vector<const SeedAd*>& rows, const std::vector<const SeedAd*>& order,
                                        const PageCursor& cursor) {
    // The first page needs no lookup and starts at the top.
    if (cursor.first()) return 0;
    // Both sides are lower-cased, so the case of the id in the token does not matter.
    const std::string id = asciiLower(*cursor.after);
    const auto last = std::find_if(order.begin(), order.end(), [&](const SeedAd* ad) { return asciiLower(ad->id) == id; });
    if (last == order.end()) return std::nullopt;
    // The rank is an ad's place in the full order. Each ad in `rows` must also be in `order`, or
    // rank.at below throws.
    std::unordered_map<const SeedAd*, std::size_t> rank;
    for (std::size_t i = 0; i < order.size(); ++i) rank.emplace(order[i], i);
    const auto lastRank = static_cast<std::size_t>(last - order.begin());
    // Say the order is A, B, C, D, a page ended at B, and B has since been dismissed, leaving A,
    // C, D. B still ranks 1, and the first row ranked higher is C, so the next page starts at
    // index 1 with nothing skipped or repeated.
    const auto next = std::find_if(rows.begin(), rows.end(), [&](const SeedAd* ad) { return rank.at(ad) > lastRank; });
    // When no row ranks after the cursor's ad this is rows.size(), which page turns into an empty
    // last page rather than an error.
    return static_cast<std::size_t>(next - rows.begin());
}

// Digits only: signs, spaces and dots are refused. Eighteen digits stay below 10^18, well inside
// an int64, so stoll cannot throw on a token the client made up.
std::optional<std::int64_t> decimal(const std::string& text) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoll(text);
}

// Callers pass a null json for a missing key, so absent and wrongly typed values both end in the
// fallback.
std::int64_t integerOr(const json& value, std::int64_t fallback) {
    return value.is_number_integer() ? value.get<std::int64_t>() : fallback;
}

// Saves and applications carry the account's running number of the action, so a list can be
// ordered, and a page token can name a row, by something no later action moves. Rows kept before
// they were numbered (the seeds, a state folder of an older server) are numbered once, in their
// list's order, before any token names one of them.
json& saveNumbers(Account& account) {
    // The list gives the order and this second object maps each saved id to its number. The two
    // must change together, under the state's mutex.
    json& saved = list(account, "saved_job_ad_ids");
    json& numbers = account.data["saved_job_ad_numbers"];
    if (!numbers.is_object()) numbers = json::object();
    // One save without a number is enough to have the whole list numbered again. Code that adds a
    // save must therefore store its number too, or tokens already handed out would point at other
    // rows.
    const bool numbered = std::all_of(saved.begin(), saved.end(), [&](const json& id) {
        return id.is_string() && numbers.contains(id.get<std::string>()) && numbers[id.get<std::string>()].is_number_integer();
    });
    if (!numbered) {
        // Counting goes on from the last number given, so the new numbers are above all earlier
        // ones. With no counter yet, the list C, B, A gives A 1, B 2 and C 3.
        std::int64_t last = integerOr(account.data.value("saved_job_ad_last_number", json()), 0);
        json renumbered = json::object();
        // The list runs from the latest save: the oldest is numbered first.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            if (it->is_string()) renumbered[it->get<std::string>()] = ++last;
        // Replacing the whole object also drops the numbers of ads that are no longer saved.
        numbers = std::move(renumbered);
        account.data["saved_job_ad_last_number"] = last;
    }
    return numbers;
}

// The number after the last one an account's counter gave, kept as the new last.
std::int64_t takeNextNumber(Account& account, const char* counter) {
    // A missing counter counts as 0, so the first number is 1. The counter never goes back when a
    // row is removed, so a number is not given twice.
    const std::int64_t next = integerOr(account.data.value(counter, json()), 0) + 1;
    account.data[counter] = next;
    return next;
}

// The rows already there must get their numbers first. If the new save took number 1 before them,
// the older saves would be numbered from 2 and be listed as later than it.
std::int64_t nextSaveNumber(Account& account) {
    saveNumbers(account);
    return takeNextNumber(account, "saved_job_ad_last_number");
}

// Here the number sits in the entry itself, as "n". Applications are appended, so the list runs
// from the oldest and is numbered from front to back, the reverse of the saves.
json& numberedApplications(Account& account) {
    json& applied = list(account, "applied_job_ads");
    const bool numbered = std::all_of(applied.begin(), applied.end(), [](const json& entry) {
        return entry.is_object() && entry.contains("n") && entry["n"].is_number_integer();
    });
    if (!numbered) {
        std::int64_t last = integerOr(account.data.value("applied_job_ad_last_number", json()), 0);
        for (auto& entry : applied)
            if (entry.is_object()) entry["n"] = ++last;
        account.data["applied_job_ad_last_number"] = last;
    }
    return applied;
}

// As with saves, entries without a number are numbered before the new one takes the next, so the
// latest application has the highest number.
std::int64_t nextApplicationNumber(Account& account) {
    numberedApplications(account);
    return takeNextNumber(account, "applied_job_ad_last_number");
}

// Gives nothing when the key is missing or not a text, which the handlers answer with 400.
// Lower-casing lets a client send an id in any case.
std::optional<std::string> idField(const json& body, const char* key) {
    if (!body.contains(key) || !body[key].is_string()) return std::nullopt;
    return asciiLower(body[key].get<std::string>());
}

// Three outcomes for the caller: an empty set when the filter is absent, null or an empty list,
// meaning no restriction; nothing when it is not a list of texts, which is refused; otherwise the
// wanted values, with duplicates merged.
std::optional<std::set<std::string>> texts(const json& body, const char* key, bool lowered = false) {
    std::set<std::string> out;
    if (!body.contains(key) || body[key].is_null()) return out;
    if (!body[key].is_array()) return std::nullopt;
    for (const auto& v : body[key]) {
        if (!v.is_string()) return std::nullopt;
        out.insert(lowered ? asciiLower(v.get<std::string>()) : v.get<std::string>());
    }
    return out;
}

// One shared entry is enough: with a path of "a" and "b", a filter on "b" alone matches.
bool anyIn(const std::set<std::string>& wanted, const std::vector<std::string>& path) {
    return std::any_of(path.begin(), path.end(), [&](const std::string& p) { return wanted.contains(p); });
}

bool placeMatches(const std::string& wanted, const SeedPlace& place) {
    // Same order as placeText, with an empty text for a missing sub-region.
    const std::array<std::string, 4> segments{place.country, place.state, place.subState.value_or(""), place.city};
    std::size_t start = 0;
    for (std::size_t index = 0;; ++index) {
        const auto end = wanted.find("::", start);
        const std::string part = wanted.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty part matches anything and segments left off the end are not checked. "France"
        // matches each place in France, and "France::Bretagne::::Rennes" matches Rennes whatever
        // its sub-region. A fifth segment has nothing to compare with, so the place is refused.
        if (index >= segments.size() || (!part.empty() && part != segments[index])) return false;
        if (end == std::string::npos) return true;
        start = end + 2;
    }
}

void seedDemo(PlatformState& state, const JobSeed& seed) {
    // The function takes the lock itself, so registerJobRoutes lets go of its own before calling
    // it.
    std::lock_guard lock(state.mutex());
    Account* demo = state.accountByEmail(kDemoEmail);
    // The flag is kept with the account's data, so an account already seeded is left as the
    // student made it, and ads taken off a list do not come back.
    if (!demo || demo->data.contains("job_state_seeded")) return;
    demo->data["job_state_seeded"] = true;
    auto& saved = list(*demo, "saved_job_ad_ids");
    auto& applied = list(*demo, "applied_job_ads");
    auto& dismissed = list(*demo, "dismissed_job_ad_ids");
    const auto& ads = seed.ads();
    // The lists are drawn from the first `drawn` ads only; ads after them start without any state.
    const std::size_t drawn = seed.drawnAdCount();
    // Takes ads 0, 23, 46 and so on. They carry no numbers yet; saveNumbers gives them on first
    // use and treats ad 0, at the front, as the latest save.
    for (std::size_t i = 0; i < drawn; i += 23) saved.push_back(ads[i].id);  // one archived at least, often
    // Takes ads 5, 46, 87 and so on, dated one to nine days back: ad 5 gives 5 % 9 + 1 = 6 days,
    // ad 46 gives 2. Ad 46 is also among the saves above, so unless it is an external ad it is
    // both saved and applied to, and statusOf reports it as applied.
    for (std::size_t i = 5; i < drawn; i += 41)
        if (ads[i].applyType != 3) applied.push_back({{"id", ads[i].id}, {"at", seed.now() - 86400 * static_cast<std::int64_t>(i % 9 + 1)}});
    for (std::size_t i = 11; i < drawn; i += 59) dismissed.push_back(ads[i].id);
    auto& shortlists = list(*demo, "shortlists");
    for (std::size_t i = 0; i < seed.shortlists().size(); ++i)
        if (i == 0) {
            // The first offer is already accepted, a day ago, so the applied list has a shortlist
            // to show from the start.
            shortlists.push_back({{"id", seed.shortlists()[i].id}, {"answer", "accepted"}, {"at", seed.now() - 86400}});
        } else {
            // No "at" while the offer is unanswered; the feed's first page shows these.
            shortlists.push_back({{"id", seed.shortlists()[i].id}, {"answer", "pending"}});
        }
}

}  // namespace

// The handlers keep the state by plain pointer, so it must outlive the HTTP server's routes. They
// share one constant seed, which they read without a lock; everything in an account is read and
// changed under the state's mutex.
void registerJobRoutes(RouteContext& ctx) {
    PlatformState* state = &ctx.state;
    std::shared_ptr<const JobSeed> seed;
    {
        // The clock is read under the lock, and the block ends before seedDemo takes the lock
        // again. The seed is built once from this moment, so its dates stay put while the server
        // runs.
        std::lock_guard lock(state->mutex());
        seed = std::make_shared<const JobSeed>(state->now());
    }
    seedDemo(*state, *seed);

    // Call with the mutex held and only from session methods, since accountId is dereferenced
    // unchecked. The result may be null; some handlers answer 404 then, others go on without the
    // account's state.
    auto accountOf = [state](RpcCall& call) { return state->accountById(*call.accountId); };

    addRpc(ctx, 1, "ListSavedActiveJobAdsIds", RpcAccess::session, [state, seed](RpcCall& call) -> RpcReply {
        std::lock_guard lock(state->mutex());
        Account* account = state->accountById(*call.accountId);
        json ids = json::array();
        if (account)
            for (const auto& id : list(*account, "saved_job_ad_ids")) {
                const SeedAd* ad = seed->ad(id.get<std::string>());
                // Only ads known to be archived are left out; a saved id without a seeded ad is
                // still listed.
                if (!ad || !ad->archived) ids.push_back(id);
            }
        return {200, {{"job_ads_id", ids}}};
    });

    // Saving and dismissing are one handler because each undoes the other: an ad is never left in
    // both lists by these calls.
    auto savedOrDismissed = [state, seed, accountOf](bool save) {
        return [state, seed, accountOf, save](RpcCall& call) -> RpcReply {
            auto id = idField(call.body, "job_ad_id");
            if (!id) return rpcError(400, "job_ad_id is required");
            if (!seed->ad(*id)) return rpcError(404, "job ad not found");
            std::lock_guard lock(state->mutex());
            Account* account = accountOf(call);
            if (!account) return rpcError(404, "account not found");
            auto& saved = list(*account, "saved_job_ad_ids");
            auto& dismissed = list(*account, "dismissed_job_ad_ids");
            // Taken before the ad leaves the list, so that saves not yet numbered are numbered in
            // their full order. A dismissal uses up no number.
            const std::int64_t number = save ? nextSaveNumber(*account) : 0;
            // Done for both calls: a dismissal takes the ad off the saved list, and a repeated
            // save moves it instead of listing it twice.
            erase(saved, *id);
            json& numbers = saveNumbers(*account);
            numbers.erase(*id);
            if (save) {
                // With A numbered 1 and B numbered 2, saving A again gives it 3 and the list
                // becomes A, B. The number is stored along with the insertion, because a saved id
                // without one would make saveNumbers number the whole list again.
                numbers[*id] = number;
                // At the front, since the list runs from the latest save and saveNumbers relies on
                // that.
                saved.insert(saved.begin(), *id);
                erase(dismissed, *id);
            } else if (!contains(dismissed, *id)) {
                // Reached only when the ad is not in the list yet, so dismissing twice leaves one
                // entry.
                dismissed.push_back(*id);
            }
            return {200, json::object()};
        };
    };
    addRpc(ctx, 1, "SaveJobAd", RpcAccess::session, savedOrDismissed(true));
    addRpc(ctx, 1, "DismissJobAd", RpcAccess::session, savedOrDismissed(false));

    addRpc(ctx, 1, "GetJobAd", RpcAccess::session, [state, seed, accountOf](RpcCall& call) -> RpcReply {
        auto id = idField(call.body, "job_ad_id");
        if (!id) return rpcError(400, "job_ad_id is required");
        // Archived ads are answered too, with is_archived set, so a saved or applied ad can still
        // be opened after it closes.
        const SeedAd* ad = seed->ad(*id);
        if (!ad) return rpcError(404, "job ad not found");
        std::lock_guard lock(state->mutex());
        // A missing account is no error here: the ad is sent without its status.
        return {200, {{"job_ad", adJson(*seed, *ad, accountOf(call), host(call.request), requestLanguage(call.request))}}};
    });

    addRpc(ctx, 1, "GetAdFeed", RpcAccess::session, [state, seed, accountOf](RpcCall& call) -> RpcReply {
        const auto cursor = readPageCursor(call.body, kFeedPages);
        if (!cursor) return rpcError(400, "invalid page token");
        std::lock_guard lock(state->mutex());
        Account* account = accountOf(call);
        if (!account) return rpcError(404, "account not found");
        // The order covers all seeded ads, not just those in the feed, so a cursor is still found
        // after its ad was saved, dismissed or applied to between two pages.
        const auto order = adOrder(*seed, false);
        std::vector<const SeedAd*> feed;
        // The feed offers only open ads the student has not acted on; any status other than 0
        // removes an ad from it.
        for (const SeedAd* ad : order)
            if (!ad->archived && statusOf(*account, ad->id) == 0) feed.push_back(ad);
        const auto start = startAfterAd(feed, order, *cursor);
        if (!start) return rpcError(400, "invalid page token");
        json answer{{"reco_info", {{"has_fallback", false}, {"test_group", "feed_reco_b"}, {"reco_version", "feedbox-2.4"}}}};
        const std::string hostName = host(call.request);
        const NameLanguage language = requestLanguage(call.request);
        // The row type is written out because a template cannot deduce it from a lambda where it
        // expects a std::function.
        page<const SeedAd*>(
            answer, feed, *start, pageSize(call.body), kFeedPages,
            [&](const SeedAd* ad) { return adJson(*seed, *ad, account, hostName, language); }, [](const SeedAd* ad) { return ad->id; });
        // Pending offers come with the first page only, so a client joining the pages gets them
        // once. Later pages still carry the key, with an empty list.
        answer["shortlists"] = json::array();
        if (cursor->first())
            for (const auto& entry : list(*account, "shortlists"))
                if (entry.value("answer", "") == "pending")
                    if (const auto* s = seed->shortlist(entry.value("id", "")))
                        answer["shortlists"].push_back(shortlistJson(*seed, *s, "pending", hostName, language));
        return {200, answer};
    });

    addRpc(ctx, 1, "ListSavedJobAds", RpcAccess::session, [state, seed, accountOf](RpcCall& call) -> RpcReply {
        const auto cursor = readPageCursor(call.body, kSavedPages);
        if (!cursor) return rpcError(400, "invalid page token");
        // The page starts below the number of the save its token names.
        std::int64_t below = std::numeric_limits<std::int64_t>::max();
        // Without a token the limit stays at the largest int64, so the first page starts with the
        // latest save.
        if (cursor->after) {
            const auto number = decimal(*cursor->after);
            if (!number) return rpcError(400, "invalid page token");
            below = *number;
        }
        std::lock_guard lock(state->mutex());
        Account* account = accountOf(call);
        if (!account) return rpcError(404, "account not found");
        // Has to come before the list is read: it makes sure each saved id has a number, and
        // numbers.at below would throw for one without.
        const json& numbers = saveNumbers(*account);
        // The latest save first.
        std::vector<std::pair<const SeedAd*, std::int64_t>> saved;
        // Saved ids without a seeded ad are passed over, as there is nothing to describe.
        for (const auto& id : list(*account, "saved_job_ad_ids"))
            if (const auto* ad = id.is_string() ? seed->ad(id.get<std::string>()) : nullptr)
                saved.emplace_back(ad, numbers.at(id.get<std::string>()).get<std::int64_t>());
        std::stable_sort(saved.begin(), saved.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        // The save named by the token need not exist any more: if number 7 ended the page and was
        // then removed, the next page starts at 6. New saves get higher numbers, so they never
        // push rows into later pages.
        const auto start = std::find_if(saved.begin(), saved.end(), [&](const auto& row) { return row.second < below; });
        json answer = json::object();
        const std::string hostName = host(call.request);
        const NameLanguage language = requestLanguage(call.request);
        page<std::pair<const SeedAd*, std::int64_t>>(
            answer, saved, static_cast<std::size_t>(start - saved.begin()), pageSize(call.body), kSavedPages,
            [&](const auto& row) { return adJson(*seed, *row.first, account, hostName, language); },
            [](const auto& row) { return std::to_string(row.second); });
        return {200, answer};
    });

    addRpc(ctx, 2, "ListAppliedPosts", RpcAccess::session, [state, seed, accountOf](RpcCall& call) -> RpcReply {
        const auto cursor = readPageCursor(call.body, kAppliedPages);
        if (!cursor) return rpcError(400, "invalid page token");
        // The last row's moment and number.
        std::optional<std::pair<std::int64_t, std::int64_t>> after;
        if (cursor->after) {
            // "1700000000.4" splits into the moment 1700000000 and the number 4. Without a dot, or
            // with anything but digits on either side, the token is refused.
            const auto dot = cursor->after->find('.');
            const auto at = dot == std::string::npos ? std::nullopt : decimal(cursor->after->substr(0, dot));
            const auto number = dot == std::string::npos ? std::nullopt : decimal(cursor->after->substr(dot + 1));
            if (!at || !number) return rpcError(400, "invalid page token");
            after.emplace(*at, *number);
        }
        std::lock_guard lock(state->mutex());
        Account* account = accountOf(call);
        if (!account) return rpcError(404, "account not found");
        struct Row {
            const SeedAd* ad;
            std::int64_t at;
            // Settles the order of applications made within the same second.
            std::int64_t number;
        };
        std::vector<Row> applied;
        // Going through numberedApplications guarantees the "n" read below; on a const json,
        // operator[] with a missing key is undefined behaviour. Applications to ads the seed does
        // not hold are passed over.
        for (const auto& entry : numberedApplications(*account))
            if (const auto* ad = entry.is_object() ? seed->ad(entry.value("id", "")) : nullptr)
                applied.push_back({ad, integerOr(entry.value("at", json()), 0), entry["n"].get<std::int64_t>()});
        // The latest application first; of two made at the same moment, the one made first.
        const auto before = [](const Row& a, std::int64_t at, std::int64_t number) {
            // The sort and the search for the page's start both use this one rule; were they to
            // differ, pages would skip or repeat rows.
            return a.at > at || (a.at == at && a.number < number);
        };
        // A plain sort is enough, as the numbers differ and no two rows compare equal.
        std::sort(applied.begin(), applied.end(), [&](const Row& a, const Row& b) { return before(a, b.at, b.number); });
        // Finds the first row that comes strictly after the token's. With rows 120.5, 100.4, 100.6
        // and 90.2, the token "100.4" starts the page at 100.6. The row built for the comparison
        // has no ad, because only its moment and number are read.
        const auto start = std::find_if(applied.begin(), applied.end(), [&](const Row& row) {
            return !after || before(Row{nullptr, after->first, after->second}, row.at, row.number);
        });
        json answer = json::object();
        const std::string hostName = host(call.request);
        const NameLanguage language = requestLanguage(call.request);
        page<Row>(
            answer, applied, static_cast<std::size_t>(start - applied.begin()), pageSize(call.body), kAppliedPages,
            [&](const Row& row) { return adJson(*seed, *row.ad, account, hostName, language); },
            [](const Row& row) { return std::to_string(row.at) + "." + std::to_string(row.number); });
        // Accepted offers are shown beside the applications, with the time of the answer, and like
        // the feed's offers on the first page only.
        answer["shortlists"] = json::array();
        if (cursor->first())
            for (const auto& entry : list(*account, "shortlists"))
                if (entry.value("answer", "") == "accepted")
                    if (const auto* s = seed->shortlist(entry.value("id", "")))
                        answer["shortlists"].push_back(shortlistJson(*seed, *s, "accepted", hostName, language, answeredAt(entry)));
        return {200, answer};
    });

    addRpc(ctx, 2, "FastApply", RpcAccess::session, [state, seed, accountOf](RpcCall& call) -> RpcReply {
        auto id = idField(call.body, "job_ad_id");
        if (!id) return rpcError(400, "job_ad_id is required");
        // The ad and the body are checked before the lock is taken, as these checks need only the
        // seed and the request.
        const SeedAd* ad = seed->ad(*id);
        if (!ad) return rpcError(404, "job ad not found");
        // Type 3 ads are applied for on the employer's site, through their offer_url.
        if (ad->archived || ad->applyType == 3) return rpcError(400, "this job ad takes applications elsewhere");
        if (auto error = applicationBodyError(*ad, call.body)) return rpcError(400, *error);
        // Held from the check for an earlier application until the new one is stored, so two sends
        // at the same moment cannot both pass.
        std::lock_guard lock(state->mutex());
        Account* account = accountOf(call);
        if (!account) return rpcError(404, "account not found");
        // One application per student and offer, whichever way she applied: a second is refused as
        // one that exists already, and nothing more is kept. The refusal carries the application
        // held, as it was sent, so that a client that never heard an earlier send's answer learns
        // which of its bodies the recruiter has (none for an application this server was seeded with).
        const auto& applied = numberedApplications(*account);
        if (std::any_of(applied.begin(), applied.end(),
                        [&](const json& entry) { return entry.is_object() && entry.value("id", "") == *id; })) {
            // An earlier application is recognised by the numbered list, while its body is looked
            // up in "applications". A seeded one has no body there, and the refusal then goes out
            // without this detail.
            RpcReply refusal = rpcError(409, "already applied to this job ad");
            for (const auto& held : list(*account, "applications")) {
                // Bodies are kept as they were sent, so the held id goes through idField to be
                // lower-cased like the one asked for. A body without an id never equals it.
                if (!held.is_object() || idField(held, "job_ad_id") != id) continue;
                // Copied, so that the type added next does not end up in the stored application.
                json detail = held;
                detail["@type"] = kApplicationDetailType;
                refusal.body["details"].push_back(std::move(detail));
                break;
            }
            return refusal;
        }
        // The body is kept unchanged, because a later refusal hands it back as the application
        // held.
        list(*account, "applications").push_back(call.body);
        // Taken before the entry is added. The entry then enters the list with its number, and
        // numberedApplications has no reason to number the others again.
        const std::int64_t number = nextApplicationNumber(*account);
        numberedApplications(*account).push_back({{"id", *id},
                           {"at", std::chrono::duration_cast<std::chrono::seconds>(state->now().time_since_epoch()).count()},
                           {"n", number}});
        return {200, json::object()};
    });

    // Makes the handlers that read an offer and those that answer one. The answer is copied into a
    // std::string, so the handler does not depend on the pointer it was given.
    auto shortlistCall = [state, seed, accountOf](const char* answerWith) {
        return [state, seed, accountOf, answerWith = std::string(answerWith)](RpcCall& call) -> RpcReply {
            auto id = idField(call.body, "shortlist_id");
            if (!id) return rpcError(400, "shortlist_id is required");
            std::lock_guard lock(state->mutex());
            Account* account = accountOf(call);
            // The offer must exist in the seed and also be in this student's list; failing either
            // gives the same 404.
            const SeedShortlist* shortlist = seed->shortlist(*id);
            if (!account || !shortlist) return rpcError(404, "shortlist not found");
            for (auto& entry : list(*account, "shortlists")) {
                if (entry.value("id", "") != *id) continue;
                // Without an answer to record, the entry is only read and described.
                if (answerWith.empty())
                    return {200, {{"shortlist", shortlistJson(*seed, *shortlist, entry.value("answer", ""), host(call.request),
                                                              requestLanguage(call.request), answeredAt(entry))}}};
                // A later answer replaces the earlier one along with its time, so an accepted
                // offer can still be rejected and the other way round.
                entry["answer"] = answerWith;
                entry["at"] = std::chrono::duration_cast<std::chrono::seconds>(state->now().time_since_epoch()).count();
                return {200, json::object()};
            }
            // The offer exists but was not made to this student.
            return rpcError(404, "shortlist not found");
        };
    };
    addRpc(ctx, 1, "GetShortlist", RpcAccess::session, shortlistCall(""));
    addRpc(ctx, 1, "AcceptShortlist", RpcAccess::session, shortlistCall("accepted"));
    addRpc(ctx, 1, "RejectShortlist", RpcAccess::session, shortlistCall("rejected"));

    addRpc(ctx, 2, "GetJobSearchFilters", RpcAccess::session,
           [seed](RpcCall& call) -> RpcReply {
               // The catalogue is the same for each student apart from the language, so neither
               // the account nor the lock is needed.
               return {200, seed->catalogue(nameLanguage(call.request.get_header_value("Accept-Language")))};
           });

    addRpc(ctx, 2, "GetCompany", RpcAccess::session, [seed](RpcCall& call) -> RpcReply {
        auto id = idField(call.body, "id");
        if (!id) return rpcError(400, "id is required");
        const SeedCompany* c = seed->company(*id);
        if (!c) return rpcError(404, "company not found");
        std::int64_t jobs = 0;
        // Counts open ads only, in line with search, which leaves archived ones out too. An ad
        // holds its company as an index into companies(), hence the comparison by id.
        for (const auto& ad : seed->ads()) jobs += (!ad.archived && seed->companies()[ad.company].id == c->id) ? 1 : 0;
        const std::string hostName = host(call.request);
        const std::string site = companyPageUrl(hostName, c->slug);
        json company{{"name", c->name},
                     {"description", c->description},
                     {"company_page_level", c->pageLevel},
                     {"main_category", JobSeed::valueName(c->mainCategory, requestLanguage(call.request))},
                     {"employee_count", c->employeeCount},
                     {"international_presence_count", c->internationalPresenceCount},
                     {"permalink", c->slug},
                     {"school_partner", c->schoolPartner},
                     {"followed", false},
                     {"news_count", c->newsCount},
                     {"event_count", c->eventCount},
                     {"job_ad_count", jobs},
                     {"jobs_uri", site + "/jobs"},
                     {"logo_uri", companyLogoUrl(hostName, c->slug)},
                     {"business_type", seed->businessTypeName(c->businessType, requestLanguage(call.request))},
                     {"uri", site}};
        // A company without news gets no link to a news page.
        if (c->newsCount > 0) company["news_uri"] = site + "/news";
        return {200, {{"company", company}}};
    });

    addRpc(ctx, 1, "SearchJobAd", RpcAccess::session, [state, seed, accountOf](RpcCall& call) -> RpcReply {
        const json& body = call.body;
        // Refused here because body.value below throws when "query" is present but not a text.
        if (body.contains("query") && !body["query"].is_string()) return rpcError(400, "query must be text");
        const auto cursor = readPageCursor(body, kSearchPages);
        if (!cursor) return rpcError(400, "invalid page token");
        auto contracts = texts(body, "contract_types");
        // The only filter lower-cased, because its values are ids; the others are compared exactly
        // as sent.
        auto positions = texts(body, "position_categories", true);
        auto locations = texts(body, "locations");
        auto sectors = texts(body, "company_sectors");
        auto businessTypes = texts(body, "company_business_types");
        auto startDates = texts(body, "start_dates");
        auto locales = texts(body, "locales");
        auto studyLevels = texts(body, "study_levels");
        auto partners = texts(body, "partner_school_ids");
        if (!contracts || !positions || !locations || !sectors || !businessTypes || !startDates || !locales ||
            !studyLevels || !partners)
            return rpcError(400, "filters must be lists of texts");
        const TextSearch search(body.value("query", ""));
        const bool appliable = body.value("appliable_on_the_platform", false);
        const bool privateOnly = body.value("is_private", false);
        // Sorts by date only when first_activated_at is 1; without a sort, or with another number,
        // the most relevant come first. The client must repeat the same sort with each token,
        // since the cursor's place depends on the order.
        const bool mostRecent = body.contains("sort") && body["sort"].is_object() &&
                                body["sort"].value("first_activated_at", 0) == 1;

        // Holds archived ads and ads that do not match as well, so startAfterAd can place any
        // seeded ad a cursor names.
        const auto order = adOrder(*seed, mostRecent);
        std::vector<const SeedAd*> matches;
        for (const SeedAd* listed : order) {
            const SeedAd& ad = *listed;
            if (ad.archived) continue;
            const auto& company = seed->companies()[ad.company];
            // The words are looked for in the title, company, category and city joined together,
            // not in the description.
            if (!search.empty() &&
                !search.foundIn(ad.title + " " + company.name + " " + ad.positionCategoryName + " " + ad.place.city))
                continue;
            // The filters follow one pattern: an empty one lets everything through, values within
            // one are alternatives, and an ad must pass all of them.
            if (!contracts->empty() && !anyIn(*contracts, seed->contractPath(ad.contractKey))) continue;
            if (!positions->empty() && !anyIn(*positions, seed->positionPath(ad.positionCategoryId))) continue;
            if (!locations->empty() &&
                std::none_of(locations->begin(), locations->end(), [&](const std::string& l) { return placeMatches(l, ad.place); }))
                continue;
            if (!sectors->empty() && !anyIn(*sectors, seed->companyCategoryPath(company.categoryId))) continue;
            if (!businessTypes->empty() && !businessTypes->contains(company.businessType)) continue;
            if (!startDates->empty() && !startDates->contains(seed->startDateKey(ad.startDate))) continue;
            if (!locales->empty() && !locales->contains(ad.language)) continue;
            if (!studyLevels->empty() && !studyLevels->contains(ad.studyLevel)) continue;
            if (appliable && ad.applyType == 3) continue;
            if (privateOnly && !ad.privateOffer) continue;
            if (!partners->empty() && !ad.isPartner) continue;
            matches.push_back(&ad);
        }
        // `matches` was filled in the sequence of `order`, as startAfterAd requires.
        const auto start = startAfterAd(matches, order, *cursor);
        if (!start) return rpcError(400, "invalid page token");

        // All the maps are present from the start, so one without any count is sent as an empty
        // object.
        json facets{{"position_categories", json::object()}, {"company_categories", json::object()},
                    {"company_business_types", json::object()}, {"contract_types", json::object()},
                    {"locations", json::object()}, {"locales", json::object()},
                    {"start_dates", json::object()}, {"study_levels", json::object()}};
        // Reading an unknown key through operator[] creates it as null, which is how the first ad
        // under a key is recognised and counted as 1.
        auto bump = [&](const char* map, const std::string& key) {
            auto& slot = facets[map][key];
            slot = slot.is_null() ? 1 : slot.get<std::int64_t>() + 1;
        };
        // Counts cover all matches, not just the page sent. An ad counts once under each entry of
        // its path, so the counts of one map can add up to more than total_size.
        for (const SeedAd* ad : matches) {
            const auto& company = seed->companies()[ad->company];
            for (const auto& id : seed->positionPath(ad->positionCategoryId)) bump("position_categories", id);
            for (const auto& id : seed->companyCategoryPath(company.categoryId)) bump("company_categories", id);
            bump("company_business_types", company.businessType);
            for (const auto& key : seed->contractPath(ad->contractKey)) bump("contract_types", key);
            // Every key a place of this ad may be searched with: the country, the region, the
            // sub-region, the city with and without its sub-region.
            const auto& place = ad->place;
            // Brest in Finistère, Bretagne, France counts under "France", "France::Bretagne",
            // "France::Bretagne::Finistère", "France::Bretagne::Finistère::Brest" and
            // "France::Bretagne::::Brest". Each is a text placeMatches accepts for that place.
            bump("locations", place.country);
            bump("locations", place.country + "::" + place.state);
            if (place.subState) bump("locations", place.country + "::" + place.state + "::" + *place.subState);
            bump("locations", placeText(place));
            // Without a sub-region placeText has already given exactly this key, so the condition
            // keeps the ad from being counted twice.
            if (place.subState) bump("locations", place.country + "::" + place.state + "::::" + place.city);
            bump("locales", ad->language);
            bump("start_dates", seed->startDateKey(ad->startDate));
            bump("study_levels", ad->studyLevel);
        }

        // Everything above reads only the seed and the request; the lock is needed from here on,
        // for the status of the ads on the page.
        std::lock_guard lock(state->mutex());
        Account* account = accountOf(call);
        // Unlike the feed, search keeps ads the student has saved, dismissed or applied to; adJson
        // shows their status.
        json answer{{"total_size", matches.size()}, {"facets", facets}};
        const std::string hostName = host(call.request);
        const NameLanguage language = requestLanguage(call.request);
        page<const SeedAd*>(
            answer, matches, *start, pageSize(body), kSearchPages,
            [&](const SeedAd* ad) { return adJson(*seed, *ad, account, hostName, language); }, [](const SeedAd* ad) { return ad->id; });
        return {200, answer};
    });

    // The job ad behind a job offer page of the web site; no session needed.
    addRpc(ctx, 2, "ParseUrl", RpcAccess::open, [seed](RpcCall& call) -> RpcReply {
        // A body without "url", or one that is not an object, ends in the same 400.
        const auto url = call.body.find("url");
        if (url == call.body.end() || !url->is_string()) return rpcError(400, "url is required");
        const auto key = linkKey(url->get<std::string>(), "job-offers");
        // A link without a key and a key without an ad are answered alike, with 404.
        const SeedAd* ad = key ? adByKey(*seed, *key) : nullptr;
        if (!ad) return rpcError(404, "no job offer behind this link");
        return {200, {{"job_ad_id", ad->id}}};
    });

    // The web site's job offer pages and their short links ("/uni/j" + the key).
    ctx.http.Get(R"(/([a-z]{2})/job-offers/([^/]+))", [seed](const httplib::Request& req, httplib::Response& res) {
        // The ad is found by its key alone, so a title that has changed since the link was made
        // does not matter to adByKey.
        const auto key = linkKey(req.path, "job-offers");
        const SeedAd* ad = key ? adByKey(*seed, *key) : nullptr;
        if (!ad) {
            res.status = 404;
            res.set_content(webPage("Offer not found", "This job offer does not exist."), "text/html; charset=utf-8");
            return;
        }
        const auto& company = seed->companies()[ad->company];
        // The contract's name follows the Accept-Language header, not the two letters in the path.
        res.set_content(webPage(ad->title, company.name + " · " + seed->contractName(ad->contractKey, requestLanguage(req)) + " · " + ad->place.city),
                        "text/html; charset=utf-8");
    });
    ctx.http.Get(R"(/uni/j([0-9a-fA-F]{8}))", [seed](const httplib::Request& req, httplib::Response& res) {
        // The route's pattern lets through exactly eight hexadecimal digits in either case;
        // adByKey expects them in lower case.
        const SeedAd* ad = adByKey(*seed, asciiLower(req.matches[1].str()));
        if (!ad) {
            res.status = 404;
            res.set_content(webPage("Link not found", "This short link leads nowhere."), "text/html; charset=utf-8");
            return;
        }
        // A temporary redirect, so clients do not keep the target as the short link's permanent
        // address.
        res.status = 302;
        res.set_header("Location", siteOrigin(req.get_header_value("Host")) + "/fr/job-offers/" + adSlug(*seed, *ad));
    });

    // The external apply link of an ad: the employer's page, by redirect.
    ctx.http.Get(R"(/offers/([0-9a-fA-F-]+)/apply)", [seed](const httplib::Request& req, httplib::Response& res) {
        // Lower-cased as idField does for the gateway's methods, so the link works with the id in
        // either case.
        const SeedAd* ad = seed->ad(asciiLower(req.matches[1].str()));
        // Only type 3 ads have an employer's page to go to; the rest are applied for through
        // FastApply. Archived ads still redirect.
        if (!ad || ad->applyType != 3) {
            sendJson(res, 404, {{"error", "no such offer"}});
            return;
        }
        res.status = 302;
        res.set_header("Location", "https://careers." + seed->companies()[ad->company].slug + ".example/jobs/" + ad->id);
    });
}

}  // namespace platformserver
