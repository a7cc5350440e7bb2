// Profile methods of the gateway and the two online-test pages. The profile methods need the
// web session and change the account's profile as the platform would.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <iomanip>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>

#include "tools/platform-server/RouteContext.h"
#include "tools/platform-server/SchoolCatalogue.h"
#include "tools/platform-server/routes/ProfileCatalogue.h"

namespace platformserver {

namespace {

using nlohmann::json;

// Declared ahead because makeOwnProfile builds a resume link before the definition further down in
// this unnamed namespace.
std::string escapePathSegment(const std::string& text);

// The account with this email keeps the demo profile as seeded. Other accounts go through
// makeOwnProfile in profileData.
constexpr const char* kDemoStudentEmail = "demo@kestrova.test";

// The seed's school for a student: the one her data names, else her organisation's when it is a
// school of the catalogue; nullptr leaves the demo's.
const json* seededSchool(const Account& account, const json& data) {
    // A "profile_school" that is not a string counts as absent, and the account's organization is
    // tried instead. With neither, the id is empty and the loop below matches nothing.
    std::string id = data.contains("profile_school") && data["profile_school"].is_string() ? data["profile_school"].get<std::string>()
                                                                                            : account.organization.value_or("");
    // The match is on the record's "id", not on the UUID that keys the catalogue. The empty check
    // keeps a record without an id, which reads as "", from matching a student without a school.
    // The pointer returned leads into the catalogue itself, not to a copy.
    for (const auto& [uuid, school] : profile::schools().items())
        if (!id.empty() && school.at("record").value("id", "") == id) return &school;
    return nullptr;
}

// A seeded student other than the demo starts from the demo's profile (criteria, languages,
// experiences) with what makes it hers: her names, her student profile, her school with its
// courses and the level of the same degree there, no picture or presentation, and a resume in
// her name unless her seed says otherwise.
void makeOwnProfile(PlatformState& state, Account& account, json& data) {
    // This reference stays valid while other keys of data are erased or added below, because a
    // JSON object is a std::map by default and its nodes do not move.
    json& p = data["profile"];
    p["first_name"] = account.givenName;
    p["last_name"] = account.familyName;
    p["full_name"] = account.givenName + " " + account.familyName;
    p["student_profile_id"] = stableUuid("student-profile:" + account.id);
    p.erase("picture_uri");
    p.erase("presentation");
    // Naming "resume" in the overrides is enough, even with null. The demo's resume goes and no
    // file is stored, so the merge patch that profileData applies afterwards starts from nothing
    // and leaves no demo fields mixed into the seed's resume.
    const json overrides = data.value("profile_overrides", json::object());
    if (overrides.is_object() && overrides.contains("resume")) {
        p.erase("resume");
    } else {
        const std::string fileName = profile::resumeFileName(account.givenName, account.familyName);
        // The same key names the upload and stands in the link, which is how the /resumes/ route
        // finds the bytes. The link is kept as a path here, and pointResumeAt puts the host in
        // front of it.
        const std::string key = stableUuid("resume:" + account.id);
        state.addUpload(key, {fileName, profile::resumeBytes(account.givenName + " " + account.familyName)});
        p["resume"] = {{"file_name", fileName}, {"url", "/resumes/" + key + "/" + escapePathSegment(fileName)}};
    }

    const json* school = seededSchool(account, data);
    // The key is consumed whether or not a school was found, since it is a seed instruction and
    // not part of the stored data. It must come after seededSchool, which reads it.
    data.erase("profile_school");
    if (school == nullptr) return;
    const json& record = school->at("record");
    p["school"] = record;
    // Keeps the demo's courses that this school offers too, in the demo's order but with the
    // school's own entry. With demo courses A and B and a school offering B and C, the result is
    // B.
    json courses = json::array();
    for (const auto& course : p.value("courses", json::array()))
        for (const auto& offered : school->at("courses"))
            if (offered.at("id") == course.value("id", json())) courses.push_back(offered);
    // When no course is shared the student gets the school's first one. The list stays empty only
    // for a school without courses.
    if (courses.empty() && !school->at("courses").empty()) courses.push_back(school->at("courses").front());
    p["courses"] = courses;
    // Levels differ per country and school, so the demo's level is swapped for the one with the
    // same "key" at this school. If none has that key, or the key is empty, the demo's level
    // stays.
    const std::string degree = data["study_level"].value("key", "");
    for (const auto& level : profile::studyLevels(record.value("country", "fr"), record.at("uuid").get<std::string>()))
        if (!degree.empty() && level.value("key", "") == degree) {
            data["study_level"] = level;
            break;
        }
}

// The account's profile data, seeded on first use.
json& profileData(PlatformState& state, Account& account) {
    // The presence of "profile" marks the account as seeded, so the block below runs once per
    // account. Callers hold the state's lock, which keeps two first requests from seeding at the
    // same time. The returned reference points into the account, so changes made through it are
    // the stored ones.
    json& data = account.data;
    if (!data.contains("profile")) {
        data["profile"] = profile::demoProfile(account.id, account.email);
        data["study_level"] = profile::demoStudyLevel();
        // An account of the seed may not have taken the online tests yet.
        const bool testsTaken = !data.value("without_test_results", false);
        // An untaken test is stored as null, not left out: GetOrlennaResult and GetTavinResult
        // answer 404 on null.
        data["orlenna_result"] = testsTaken ? profile::demoOrlennaResult() : json();
        data["tavin_result"] = testsTaken ? profile::demoTavinResult() : json();
        // Must run before the overrides are merged and erased: it looks into them for a resume,
        // and the seed's values have to win over the names, school and courses it sets.
        if (account.email != kDemoStudentEmail) makeOwnProfile(state, account, data);
        // An account of the seed may differ further (a JSON merge patch: null removes).
        if (data.contains("profile_overrides")) {
            // A merge patch goes into objects key by key but replaces arrays whole, so an override
            // of "experiences" or "languages" has to give the full list.
            data["profile"].merge_patch(data["profile_overrides"]);
            data.erase("profile_overrides");
        }
    }
    return data;
}

// The type is checked first because get<std::string>() throws on another type. Handlers read a
// missing field as null, which fails here and so ends in their 400 answer.
bool isUuidValue(const json& value) { return value.is_string() && isUuid(value.get<std::string>()); }

// The generator is shared by the server's threads and std::mt19937_64 is not thread-safe, hence
// the mutex. The function needs no other lock, so it may be called with or without the state's.
std::string newUuid() {
    static std::mt19937_64 random{std::random_device{}()};
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::ostringstream out;
    out << std::hex << std::setfill('0');
    const std::uint64_t a = random(), b = random();
    // Builds a version 4 UUID: the third group is forced to start with 4 and the fourth with 8, 9,
    // a or b. For a = 0123456789abcdef and b = fedcba9876543210 the text is
    // 01234567-89ab-4def-bedc-ba9876543210. The width has to be set again before each number
    // because a stream drops it after one output, while the hex base and the zero fill last.
    out << std::setw(8) << (a >> 32) << '-' << std::setw(4) << ((a >> 16) & 0xffff) << '-' << std::setw(4)
        << ((a & 0x0fff) | 0x4000) << '-' << std::setw(4) << (((b >> 48) & 0x3fff) | 0x8000) << '-' << std::setw(12)
        << (b & 0xffffffffffffULL);
    return out.str();
}

// "nanos" may be missing, but when present it must be an integer like "seconds".
bool isTimestamp(const json& value) {
    return value.is_object() && value.contains("seconds") && value["seconds"].is_number_integer() &&
           (!value.contains("nanos") || value["nanos"].is_number_integer());
}

// Used for an experience's location and for the locations of the search criteria. Both strings
// must be present; further fields are let through unchecked.
bool isPlace(const json& value) {
    return value.is_object() && value.contains("location_google_place_id") &&
           value["location_google_place_id"].is_string() && value.contains("country") && value["country"].is_string();
}

// "2026-09-01T00:00:00Z" as seconds since 1970.
std::optional<std::int64_t> parseIsoDate(const std::string& text) {
    // The tm starts zeroed, and timegm reads it as UTC where mktime would apply the server's time
    // zone. "2026-09-01T00:00:00Z" gives 1788220800.
    std::tm tm{};
    std::istringstream in(text);
    in >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%S");
    // After the seconds exactly one "Z" must follow and then the end of the text. A bare date, an
    // offset such as "+02:00" and fractional seconds are therefore refused.
    if (in.fail() || in.get() != 'Z' || in.peek() != EOF) return std::nullopt;
    return static_cast<std::int64_t>(timegm(&tm));
}

// Declared ahead for withProfile; the definition closes this namespace.
std::string hostOf(const httplib::Request& req);

// An uploaded resume's link names the server that stored it; a server started again on a kept
// state folder listens on another port, and points the link at itself.
void pointResumeAt(json& data, const std::string& host) {
    // Changes the stored link, not just the answer. withProfile calls it before the change runs,
    // so the profile a handler copies into its reply already carries the current host.
    json& profile = data["profile"];
    if (!profile.is_object() || !profile.contains("resume") || !profile["resume"].is_object()) return;
    json& url = profile["resume"]["url"];
    if (!url.is_string()) return;
    const std::string text = url.get<std::string>();
    const std::string scheme = "http://";
    // Kept as a path (the seeded resume), or the address of earlier seeds, which named a host
    // that never answered: either becomes an address of this host.
    if (text.rfind("/resumes/", 0) == 0) {
        url = scheme + host + text;
        return;
    }
    if (text == "https://files.kestrova.test/resumes/cv-camille-roussel.pdf") {
        url = scheme + host + "/resumes/" + profile::kDemoResumeKey + "/" + profile::kDemoResumeFileName;
        return;
    }
    // The search starts after the scheme so that the text between the two is the authority. A link
    // shorter than the scheme gives npos, which is tested before path is used.
    const auto path = text.find("/resumes/", scheme.size());
    if (text.rfind(scheme, 0) != 0 || path == std::string::npos) return;
    const std::string authority = text.substr(scheme.size(), path - scheme.size());
    if (authority.rfind("127.0.0.1", 0) != 0 && authority.rfind("localhost", 0) != 0) return;
    url = scheme + host + text.substr(path);
}

// Logos this server serves are kept as paths ("/logos/..."): an answer carries them as addresses
// of the host the request reached.
void resolveServedLogos(json& node, const std::string& host) {
    // Walks the whole answer, since logos can sit at different depths, such as in a school or in
    // an experience's organization. It is given the reply's body, so the stored data keeps its
    // paths. An address that is already complete does not start with "/logos/" and is left alone,
    // which makes a second pass harmless.
    if (node.is_object()) {
        for (auto& [key, value] : node.items()) {
            if ((key == "logo_url" || key == "logo_uri") && value.is_string() && value.get<std::string>().rfind("/logos/", 0) == 0) {
                value = "http://" + host + value.get<std::string>();
            } else {
                resolveServedLogos(value, host);
            }
        }
    } else if (node.is_array()) {
        for (auto& item : node) resolveServedLogos(item, host);
    }
}

// A profile answer (bare or wrapped) names its criteria in the language the caller asked for.
void nameProfileIn(RpcReply& reply, const httplib::Request& request) {
    // Both shapes are tried because the reply comes from profileAnswer or wrappedProfileAnswer.
    // The names change in the reply alone; the stored criteria keep the names they were saved
    // with.
    const NameLanguage language = nameLanguage(request.get_header_value("Accept-Language"));
    profile::nameCriteria(reply.body, language);
    if (reply.body.is_object() && reply.body.contains("profile")) profile::nameCriteria(reply.body["profile"], language);
}

// Runs a change of the signed-in account's data under the state's lock.
template <class Fn>
RpcHandler withProfile(PlatformState* state, Fn change) {
    // The lock is held from the account look-up to the finished reply. A change must therefore not
    // wait for another call that needs the state, which is why UpsertExperience settles replaced
    // sends before it enters here.
    return [state, change](RpcCall& call) -> RpcReply {
        std::lock_guard lock(state->mutex());
        // Dereferences accountId without a test, so a handler made here must be registered with
        // session access, as the calls below do.
        Account* account = state->accountById(*call.accountId);
        if (account == nullptr) return rpcError(404, "no profile");
        json& data = profileData(*state, *account);
        pointResumeAt(data, hostOf(call.request));
        auto reply = change(call, data);
        // Runs after the change, on what it returned. A handler can therefore copy stored data as
        // it is and leave hosts and languages to this wrapper.
        resolveServedLogos(reply.body, hostOf(call.request));
        nameProfileIn(reply, call.request);
        return reply;
    };
}

// Some methods answer with the profile itself and others with it under "profile"; a handler must
// keep to the shape its method has. Both rely on profileData having seeded the key, since at()
// throws when it is missing.
RpcReply profileAnswer(const json& data) { return {200, data.at("profile")}; }
RpcReply wrappedProfileAnswer(const json& data) { return {200, {{"profile", data.at("profile")}}}; }

// The file name as one segment of the link's path.
std::string escapePathSegment(const std::string& text) {
    // Works on the bytes of the text, so "CV Zoé.pdf" in UTF-8 becomes "CV%20Zo%C3%A9.pdf". The
    // bytes are read as unsigned because a negative char would index outside hex and is not a
    // valid argument for isalnum.
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string hostOf(const httplib::Request& req) {
    // The Host header includes the port when it is not the default one, so links built from it
    // lead back to the address the caller used.
    const std::string host = req.get_header_value("Host");
    return host.empty() ? "127.0.0.1" : host;
}

}  // namespace

// The handlers keep the address of the state and run long after this function returns, so the
// state has to outlive the HTTP server. They must not capture ctx itself by reference.
void registerProfileRoutes(RouteContext& ctx) {
    PlatformState* state = &ctx.state;
    const auto session = RpcAccess::session;

    addRpc(ctx, 1, "GetProfile", session, withProfile(state, [](RpcCall&, json& data) { return profileAnswer(data); }));

    addRpc(ctx, 2, "GetUserStudyLevel", session, withProfile(state, [](RpcCall&, json& data) -> RpcReply {
               if (data["study_level"].is_null()) return rpcError(404, "no study level");
               return {200, {{"study_level", data["study_level"]}}};
           }));

    addRpc(ctx, 2, "UpdateUserStudyLevel", session, withProfile(state, [](RpcCall& call, json& data) -> RpcReply {
               const json id = call.body.value("study_level_id", json());
               // Looks the level up in the catalogue and stores the whole entry, so
               // GetUserStudyLevel can answer without another look-up.
               const json* level = isUuidValue(id) ? profile::studyLevelById(id.get<std::string>()) : nullptr;
               if (level == nullptr) return rpcError(400, "unknown study level");
               data["study_level"] = *level;
               return {200, json::object()};
           }));

    // Open: the sign-up form asks for the levels before the account exists.
    addRpc(ctx, 2, "ListAvailableStudyLevels", RpcAccess::open, [](RpcCall& call) -> RpcReply {
        const json country = call.body.value("country", json());
        const json school = call.body.value("school_id", json());
        // A malformed request is refused here, while a country and school without levels get a 200
        // with an empty list.
        if (!country.is_string() || !isUuidValue(school)) return rpcError(400, "country and school_id are required");
        return {200, {{"study_levels", profile::studyLevels(country.get<std::string>(), school.get<std::string>())}}};
    });

    addRpc(ctx, 1, "GetAvailableSearchCriteria", session,
           [](RpcCall& call) -> RpcReply {
               // Reads the catalogue and the request's language alone, so it takes no lock and
               // seeds no profile.
               return {200, profile::availableCriteria(nameLanguage(call.request.get_header_value("Accept-Language")))};
           });

    addRpc(ctx, 1, "UpdateProfile", session, withProfile(state, [](RpcCall& call, json& data) -> RpcReply {
               const json& body = call.body;
               // The checks, including those on the school and the courses, come before the first
               // write to the profile. A refused request leaves it as it was.
               if (!body.value("first_name", json()).is_string() || !body.value("last_name", json()).is_string() ||
                   !body.value("year_of_graduation", json()).is_number_integer() ||
                   !body.value("course_ids", json()).is_array())
                   return rpcError(400, "first_name, last_name, school_id, year_of_graduation and course_ids are required");
               const json school = body.value("school_id", json());
               const json* record = isUuidValue(school) ? profile::schoolByUuid(school.get<std::string>()) : nullptr;
               if (record == nullptr) return rpcError(400, "unknown school");
               json courses = json::array();
               for (const auto& id : body["course_ids"]) {
                   auto& offered = record->at("courses");
                   // Ids are compared without regard to case, and what is stored is the school's
                   // own entry, not what the client sent. An id that is not a string matches
                   // nothing, so it is refused like an unknown one; a single bad id refuses the
                   // whole request.
                   auto found = std::find_if(offered.begin(), offered.end(), [&](const json& c) {
                       return id.is_string() && asciiLower(c.at("id").get<std::string>()) == asciiLower(id.get<std::string>());
                   });
                   if (found == offered.end()) return rpcError(400, "course not offered by the school");
                   courses.push_back(*found);
               }
               json& p = data["profile"];
               p["first_name"] = body["first_name"];
               p["last_name"] = body["last_name"];
               p["full_name"] = body["first_name"].get<std::string>() + " " + body["last_name"].get<std::string>();
               p["year_of_graduation"] = body["year_of_graduation"];
               p["courses"] = courses;
               p["school"] = record->at("record");
               return profileAnswer(data);
           }));

    addRpc(ctx, 1, "ConfirmUser", session, withProfile(state, [](RpcCall& call, json& data) -> RpcReply {
               const json& body = call.body;
               // A missing field counts as not accepted. This and the checks below precede the
               // writes, so is_fully_signed_up is set only by a confirmation that passed them.
               if (body.value("terms_of_service", false) != true) return rpcError(400, "terms of service not accepted");
               const json levelId = body.value("study_level_id", json());
               const json* level = isUuidValue(levelId) ? profile::studyLevelById(levelId.get<std::string>()) : nullptr;
               if (level == nullptr || !body.value("first_name", json()).is_string() ||
                   !body.value("last_name", json()).is_string() || !body.value("course_ids", json()).is_array())
                   return rpcError(400, "incomplete confirmation");
               json& p = data["profile"];
               p["first_name"] = body["first_name"];
               p["last_name"] = body["last_name"];
               p["full_name"] = body["first_name"].get<std::string>() + " " + body["last_name"].get<std::string>();
               if (body.contains("year_of_graduation")) p["year_of_graduation"] = body["year_of_graduation"];
               p["is_fully_signed_up"] = true;
               data["study_level"] = *level;
               return profileAnswer(data);
           }));

    // A create carries its key, recorded with the experience it added. One that names earlier
    // keys it replaces (sends whose answer the client lost, with a body it has changed since)
    // waits until those are settled, and gives the experience one of them added this body: the
    // client never sends a replaced body again, so that experience is the one it means.
    const auto upsertExperience = withProfile(state, [](RpcCall& call, json& data) -> RpcReply {
        // A copy, because the id is filled in below before it is stored.
        json e = call.body.value("experience", json());
        if (!e.is_object() || !e.value("type", json()).is_string() || !e.value("title", json()).is_string() ||
            !e.value("organization", json()).is_object() || !isPlace(e.value("location", json())) ||
            !isTimestamp(e.value("start_time", json())))
            return rpcError(400, "type, title, organization, location and start_time are required");
        json& list = data["profile"]["experiences"];
        // Finds an experience by id in either case, giving list.end() when there is none. The
        // iterator is good until the list grows, so it must not be kept across a push_back.
        const auto withId = [&list](const std::string& wanted) {
            const std::string id = asciiLower(wanted);
            return std::find_if(list.begin(), list.end(), [&](const json& x) { return asciiLower(x.at("id").get<std::string>()) == id; });
        };
        // Maps an idempotency key to the id of the experience it wrote. It sits beside the
        // profile, not inside it, so it does not show up in answers.
        json& made = data["experience_keys"];
        if (!made.is_object()) made = json::object();
        // Turns a create into an update when a replaced key already made an experience. If K1 made
        // X and this call carries K2 and names K1, e takes the id X, the branch below overwrites
        // X, and K2 is recorded for X too. Without this the student would have the experience
        // twice. A key whose experience has since been deleted is passed over.
        if (!e.contains("id")) {
            for (const auto& replaced : replacedIdempotencyKeys(call.request)) {
                const json id = made.value(replaced, json());
                if (id.is_string() && withId(id.get<std::string>()) != list.end()) {
                    e["id"] = id;
                    break;
                }
            }
        }
        if (e.contains("id")) {
            if (!isUuidValue(e["id"])) return rpcError(400, "invalid experience id");
            const auto found = withId(e["id"].get<std::string>());
            if (found == list.end()) return rpcError(404, "no such experience");
            // Keeps the id in its stored spelling. The entry is then replaced whole, so a field
            // the client leaves out is gone.
            e["id"] = found->at("id");
            *found = e;
        } else {
            e["id"] = newUuid();
            list.push_back(e);
        }
        // Recorded for creates and updates alike, so a later call that names this key as replaced
        // finds the experience.
        if (const std::string key = call.request.get_header_value(kIdempotencyKeyHeader); !key.empty()) made[key] = e["id"];
        return wrappedProfileAnswer(data);
    });
    // The waiting goes in an outer handler because the one from withProfile holds the state's lock
    // for its whole run. The shared table of calls is captured by copy, since ctx is not to be
    // relied on after registration.
    addRpc(ctx, 2, "UpsertExperience", session, [upsertExperience, calls = ctx.idempotentCalls](RpcCall& call) -> RpcReply {
        // Outside the state's lock: a replaced send still being handled needs it to end.
        for (const auto& replaced : replacedIdempotencyKeys(call.request)) calls->settleReplaced(idempotentCallName(call, replaced));
        return upsertExperience(call);
    });

    addRpc(ctx, 2, "DeleteExperience", session, withProfile(state, [](RpcCall& call, json& data) -> RpcReply {
               const json id = call.body.value("id", json());
               if (!isUuidValue(id)) return rpcError(400, "id is required");
               json& list = data["profile"]["experiences"];
               const auto before = list.size();
               // Copies what stays and compares sizes: an unchanged size means the id was not
               // there, and the call answers 404. Entries of experience_keys that point to the
               // deleted id may remain, since UpsertExperience checks that the experience still
               // exists.
               json kept = json::array();
               for (const auto& x : list)
                   if (asciiLower(x.at("id").get<std::string>()) != asciiLower(id.get<std::string>())) kept.push_back(x);
               if (kept.size() == before) return rpcError(404, "no such experience");
               list = kept;
               return wrappedProfileAnswer(data);
           }));

    // Does not go through withProfile: the checks and the Base64 decoding run before the lock is
    // taken, so a large file does not hold up other calls.
    addRpc(ctx, 1, "ResumeUpload", session, [state](RpcCall& call) -> RpcReply {
        const json name = call.body.value("file_name", json());
        const json content = call.body.value("file_content", json());
        if (!name.is_string() || !content.is_string() || name.get<std::string>().empty())
            return rpcError(400, "file_name and file_content are required");
        const std::string fileName = name.get<std::string>();
        // The name becomes one segment of the link, and the /resumes/ route accepts no slash in
        // it. Two dots in a row are refused wherever they stand, so "cv..pdf" is too.
        if (fileName.find('/') != std::string::npos || fileName.find("..") != std::string::npos)
            return rpcError(400, "invalid file name");
        auto bytes = base64Decode(content.get<std::string>());
        if (!bytes) return rpcError(400, "file_content is not Base64");
        std::lock_guard lock(state->mutex());
        Account* account = state->accountById(*call.accountId);
        if (account == nullptr) return rpcError(404, "no profile");
        json& data = profileData(*state, *account);
        // newUuid writes lower-case hex digits and hyphens, which is the form the /resumes/
        // route's pattern accepts.
        const std::string key = newUuid();
        state->addUpload(key, {fileName, std::string(bytes->begin(), bytes->end())});
        data["profile"]["resume"] = {{"file_name", fileName},
                                     {"url", "http://" + hostOf(call.request) + "/resumes/" + key + "/" + escapePathSegment(fileName)}};
        auto reply = profileAnswer(data);
        // Called here because no wrapper does it for this handler.
        nameProfileIn(reply, call.request);
        return reply;
    });

    addRpc(ctx, 1, "ResumeDelete", session, withProfile(state, [](RpcCall&, json& data) -> RpcReply {
               // Removes the link from the profile; the stored file is not touched here. Deleting
               // when there is no resume succeeds as well.
               data["profile"].erase("resume");
               return profileAnswer(data);
           }));

    // The stored resume file, as the profile's resume link points at it.
    ctx.http.Get(R"(/resumes/([0-9a-f-]+)/([^/]+))", [state](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(state->mutex());
        const Upload* found = state->upload(req.matches[1].str());
        // The demo's resume is not stored as an upload: its bytes are built on request when the
        // key and name are the demo's. An upload under the same key would come first.
        if (!found && req.matches[1].str() == profile::kDemoResumeKey && req.matches[2].str() == profile::kDemoResumeFileName) {
            res.set_content(profile::demoResumeBytes(), "application/pdf");
            return;
        }
        // The key alone is not enough: a known key with another file name is a 404 as well.
        if (!found || found->fileName != req.matches[2].str()) {
            res.status = 404;
            return;
        }
        res.set_content(found->bytes, "application/pdf");
    });

    addRpc(ctx, 1, "SubscribeJobsNewsletter", session, withProfile(state, [](RpcCall&, json& data) -> RpcReply {
               data["profile"]["is_subscribed_job_newsletter"] = true;
               return wrappedProfileAnswer(data);
           }));
    addRpc(ctx, 1, "UnsubscribeJobsNewsletter", session, withProfile(state, [](RpcCall&, json& data) -> RpcReply {
               data["profile"]["is_subscribed_job_newsletter"] = false;
               return wrappedProfileAnswer(data);
           }));

    addRpc(ctx, 1, "SetTalentStatus", session, withProfile(state, [](RpcCall& call, json& data) -> RpcReply {
               const json optin = call.body.value("is_shortlist_optin", json());
               const json student = call.body.value("student_profile_id", json());
               if (!optin.is_boolean() || !isUuidValue(student)) return rpcError(400, "is_shortlist_optin and student_profile_id are required");
               json& p = data["profile"];
               // The id in the request must be that of the signed-in account's own profile,
               // compared without regard to case.
               if (asciiLower(student.get<std::string>()) != asciiLower(p["student_profile_id"].get<std::string>()))
                   return rpcError(403, "not this student's profile");
               // The policy is read from the catalogue, because "shortlist_allowed" stands next to
               // "record" and so is not in the profile's copy of the school. A school that does
               // not state it counts as not allowing the shortlist.
               const json* school = profile::schoolByUuid(p["school"]["uuid"].get<std::string>());
               if (school == nullptr || !school->value("shortlist_allowed", false))
                   return rpcError(403, "the school has disabled the shortlist");
               p["is_shortlist_optin"] = optin;
               return profileAnswer(data);
           }));

    addRpc(ctx, 1, "SetSearchCriteria", session, withProfile(state, [](RpcCall& call, json& data) -> RpcReply {
               const json& b = call.body;
               // The five lists must be present but may be empty, which clears that criterion.
               for (const char* key : {"position_categories", "contract_types", "locations", "company_categories",
                                       "experience_levels"})
                   if (!b.value(key, json()).is_array()) return rpcError(400, std::string(key) + " is required");
               if (!b.value("abroad_only", json()).is_boolean()) return rpcError(400, "abroad_only is required");
               // The criteria are built apart from the profile and stored at the end, so a refusal
               // halfway through leaves the saved ones untouched.
               json criteria = {{"position_categories", json::array()}, {"company_categories", json::array()}};
               for (const auto& id : b["position_categories"]) {
                   // The form sends bare ids and keys, and the profile keeps the catalogue's full
                   // entries with their names. Category ids are lower-cased before the look-up,
                   // while contract types and experience levels are looked up as sent.
                   auto found = id.is_string() ? profile::positionCategory(asciiLower(id.get<std::string>())) : std::nullopt;
                   if (!found) return rpcError(400, "unknown position category");
                   criteria["position_categories"].push_back(*found);
               }
               for (const auto& id : b["company_categories"]) {
                   auto found = id.is_string() ? profile::companyCategory(asciiLower(id.get<std::string>())) : std::nullopt;
                   if (!found) return rpcError(400, "unknown company category");
                   criteria["company_categories"].push_back(*found);
               }
               if (b.contains("contract_duration")) criteria["contract_duration"] = b["contract_duration"];
               criteria["abroad_only"] = b["abroad_only"];
               criteria["contract_types"] = json::array();
               for (const auto& key : b["contract_types"]) {
                   auto found = key.is_string() ? profile::contractType(key.get<std::string>()) : std::nullopt;
                   if (!found) return rpcError(400, "unknown contract type");
                   criteria["contract_types"].push_back(*found);
               }
               criteria["experience_levels"] = json::array();
               for (const auto& key : b["experience_levels"]) {
                   auto found = key.is_string() ? profile::experienceLevel(key.get<std::string>()) : std::nullopt;
                   if (!found) return rpcError(400, "unknown experience level");
                   criteria["experience_levels"].push_back(*found);
               }
               for (const auto& place : b["locations"])
                   if (!isPlace(place)) return rpcError(400, "invalid location");
               criteria["locations"] = b["locations"];
               if (b.contains("start_at")) {
                   // A value that is not a string and a date that does not parse end in the same
                   // 400.
                   auto seconds = b["start_at"].is_string() ? parseIsoDate(b["start_at"].get<std::string>()) : std::nullopt;
                   if (!seconds) return rpcError(400, "start_at must be an ISO 8601 date-time");
                   criteria["start_at"] = protoTimestamp(*seconds);
               }
               // Replaces the earlier criteria whole, so leaving out contract_duration or start_at
               // removes a value saved before.
               data["profile"]["search_criteria"] = criteria;
               return profileAnswer(data);
           }));

    addRpc(ctx, 1, "SetLanguages", session, withProfile(state, [](RpcCall& call, json& data) -> RpcReply {
               const json languages = call.body.value("languages", json());
               if (!languages.is_array()) return rpcError(400, "languages is required");
               for (const auto& l : languages) {
                   // The level is a string holding one digit from 0 to 4: "3" passes, while "5",
                   // "10" and the number 3 are refused. The length is checked before the first
                   // character is read. One bad entry refuses the list.
                   const json level = l.value("level", json());
                   if (!l.value("code", json()).is_string() || !level.is_string() || level.get<std::string>().size() != 1 ||
                       level.get<std::string>()[0] < '0' || level.get<std::string>()[0] > '4')
                       return rpcError(400, "invalid language");
               }
               data["profile"]["languages"] = languages;
               return profileAnswer(data);
           }));

    addRpc(ctx, 2, "SetUniversalJourneyStatus", session, withProfile(state, [](RpcCall& call, json& data) -> RpcReply {
               static const std::vector<std::string> known = {"UNIVERSAL_JOURNEY_STATUS_KNOW_YOURSELF",
                                                              "UNIVERSAL_JOURNEY_STATUS_EXPLORE_MARKET",
                                                              "UNIVERSAL_JOURNEY_STATUS_CREATE_OPPORTUNITIES"};
               const json status = call.body.value("status", json());
               if (!status.is_string() || std::find(known.begin(), known.end(), status.get<std::string>()) == known.end())
                   return rpcError(400, "unknown status");
               // Kept beside the profile, so profile answers do not carry it.
               data["universal_journey_status"] = status;
               return {200, json::object()};
           }));
    addRpc(ctx, 2, "GetUniversalJourneyStatus", session, withProfile(state, [](RpcCall&, json& data) -> RpcReply {
               // Tested by presence, not for null as the study level is, because profileData does
               // not seed a status.
               if (!data.contains("universal_journey_status")) return rpcError(404, "no status filled");
               return {200, {{"status", data["universal_journey_status"]}}};
           }));

    addRpc(ctx, 2, "GetOrlennaResult", session, withProfile(state, [](RpcCall&, json& data) -> RpcReply {
               // Null until the test is taken, either by the seed or through the finish route
               // below, which writes the same key.
               if (data["orlenna_result"].is_null()) return rpcError(404, "no result");
               return {200, {{"result", data["orlenna_result"]}}};
           }));
    addRpc(ctx, 2, "GetTavinResult", session, withProfile(state, [](RpcCall&, json& data) -> RpcReply {
               if (data["tavin_result"].is_null()) return rpcError(404, "no result");
               return {200, {{"result", data["tavin_result"]}}};
           }));

    // The online-test pages sign the student in with the access token of the query.
    for (const char* test : {"orlenna", "tavin"}) {
        // Copied into a string that the handlers capture by value, as they outlive the loop. It
        // also forms the paths and the key under which the result is stored.
        const std::string name = test;
        ctx.http.Get("/api/auth/" + name + "/qz-cookie", [state, name](const httplib::Request& req, httplib::Response& res) {
            const std::string token = req.get_param_value("token");
            const std::string redirect = req.get_param_value("redirect");
            std::optional<std::string> account;
            {
                // The lock covers the token look-up alone; the rest of the page is built from the
                // request and the copied account id.
                std::lock_guard lock(state->mutex());
                account = state->accountForAccessToken(token);
            }
            if (token.empty() || !account) {
                res.status = 401;
                res.set_content("invalid token", "text/plain");
                return;
            }
            // Two pages exist: "/account" shows the test with its form and "/last-results" a short
            // notice. The value is also written into data-page, which can thus hold just these
            // two.
            if (redirect != "/account" && redirect != "/last-results") {
                res.status = 400;
                res.set_content("unknown page", "text/plain");
                return;
            }
            const bool webview = req.get_param_value("webview") == "1";
            // The test itself ends with a form that records the result for the signed-in account.
            const std::string finish = redirect == "/account"
                                           ? "<p>Answer the questions, then finish the test.</p><form method=\"post\" action=\"/api/auth/" +
                                                 name + "/finish\"><input type=\"hidden\" name=\"token\" value=\"" + token +
                                                 "\"><button type=\"submit\">Finish the test</button></form>"
                                           : "<p>Your latest results.</p>";
            res.set_content("<!doctype html><html><head><title>" + name + "</title></head><body data-page=\"" + redirect +
                                "\" data-webview=\"" + (webview ? "1" : "0") + "\"><h1>" + name + "</h1>" + finish + "</body></html>",
                            "text/html; charset=utf-8");
        });
        ctx.http.Post("/api/auth/" + name + "/finish", [state, name](const httplib::Request& req, httplib::Response& res) {
            // httplib puts the fields of a URL-encoded form among the parameters, so the hidden
            // field is read in the same way as a query parameter.
            const std::string token = req.get_param_value("token");
            std::lock_guard lock(state->mutex());
            const auto accountId = state->accountForAccessToken(token);
            // A token can be known while its account is not found; both cases end in the 401
            // below.
            Account* account = accountId ? state->accountById(*accountId) : nullptr;
            if (token.empty() || account == nullptr) {
                res.status = 401;
                res.set_content("invalid token", "text/plain");
                return;
            }
            // Seeds the profile first if this is the account's first use. Otherwise the next call
            // to profileData would seed it then and overwrite the result stored here.
            json& data = profileData(*state, *account);
            // The result is the seeded one, dated the moment the test was finished (on the server's clock).
            json result = name == "orlenna" ? profile::demoOrlennaResult() : profile::demoTavinResult();
            result["create_time"] = protoTimestamp(
                std::chrono::duration_cast<std::chrono::seconds>(state->now().time_since_epoch()).count());
            // Gives "orlenna_result" or "tavin_result", the keys the two Get methods read. An
            // earlier result is replaced.
            data[name + "_result"] = std::move(result);
            res.set_content("<!doctype html><html><head><title>" + name + "</title></head><body><h1>Test finished</h1>"
                            "<p>Your results are ready.</p></body></html>",
                            "text/html; charset=utf-8");
        });
    }
}

}  // namespace platformserver
