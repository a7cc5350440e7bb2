/*
 * Describes the profile calls as Routes for the network layer; nothing is sent from here. Remote
 * procedure calls go through rpc, which posts a form as snake-case JSON to the API gateway base.
 * The two online-test pages go through innoTools, a GET whose form SortedQueryParameterEncoder
 * writes into the URL. Path, version and headers of a call are fixed here, so callers supply only
 * its form or plain values.
 */
#include "UserProfileService/UserProfileRoutes.h"

#include <nlohmann/json.hpp>

#include "NetworkKit/EmptyForm.h"
#include "NetworkKit/HTTPHeaderValues.h"
#include "NetworkKit/JSONParameterEncoder.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"
#include "platform/coding/JSONEncoder.h"

namespace kestrova {

// All six fields are written whatever they hold, so an untouched form sends a year of 0 and
// termsOfService as false.
void ConfirmUserForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("lastName", lastName);
    c.encode("firstName", firstName);
    c.encode("yearOfGraduation", yearOfGraduation);
    c.encode("courseIds", courseIds);
    c.encode("termsOfService", termsOfService);
    c.encode("studyLevelId", studyLevelId);
}

DeleteExperienceForm DeleteExperienceForm::decode(const coding::Decoder& decoder) {
    return DeleteExperienceForm{decoder.container().decode<foundation::UUID>("id")};
}

void DeleteExperienceForm::encode(coding::Encoder& encoder) const { encoder.container().encode("id", id); }

namespace {

std::string escapeQuery(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned so that bytes above 127 stay positive: a negative value would index before
    // the start of hex. A two-byte UTF-8 character is escaped byte by byte, giving two percent
    // groups.
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/' || c == '?';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits, then the low four: a space is 32, giving digits 2 and 0, hence
            // %20.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

http::Request SortedQueryParameterEncoder::encode(const EncodableBox& value, http::Request request) const {
    nlohmann::json object;
    try {
        // The form passes through JSON text first, so it can be flattened without knowing its
        // fields. A failure in either step is rethrown as a ParameterEncodingError.
        coding::JSONEncoder encoder;
        const foundation::Data bytes = encoder.encode(value);
        object = nlohmann::json::parse(bytes.toString());
    } catch (const std::exception&) {
        throw ParameterEncodingError("query encoding failed", foundation::AnyError::current());
    }
    // An array or a bare value has no keys to name query parameters, so it is refused.
    if (!object.is_object()) {
        throw ParameterEncodingError("query encoding needs an object", foundation::AnyError(std::runtime_error("not an object")));
    }
    // nlohmann's object keeps its keys sorted.
    std::string query;
    for (const auto& [key, member] : object.items()) {
        // A null member adds nothing, not even its key. For {"b": true, "a": "x y", "c": null} the
        // query is a=x%20y&b=1.
        if (member.is_null()) continue;
        std::string text;
        // Strings are taken raw, since dump would put JSON quotes around them. Numbers are written
        // as JSON writes them, and a nested list or object goes in as its JSON text.
        if (member.is_boolean()) text = member.get<bool>() ? "1" : "0";
        else if (member.is_string()) text = member.get<std::string>();
        else text = member.dump();
        if (!query.empty()) query += '&';
        query += escapeQuery(key) + "=" + escapeQuery(text);
    }
    std::string url = request.url.absoluteString();
    // The fragment must stay last, and is cut off before looking for "?" so that one inside it
    // does not count as a query. Adding a=1 to "/p?x=1#top" gives "/p?x=1&a=1#top".
    const auto hash = url.find('#');
    const std::string fragment = hash == std::string::npos ? "" : url.substr(hash);
    if (hash != std::string::npos) url.erase(hash);
    url += (url.find('?') == std::string::npos ? "?" : "&") + query + fragment;
    auto built = foundation::URL::fromString(url);
    if (!built) {
        throw ParameterEncodingError("query encoding made an invalid URL",
                                     foundation::AnyError(std::runtime_error("invalid URL")));
    }
    request.url = *built;
    return request;
}

const std::shared_ptr<const ParameterEncoder>& SortedQueryParameterEncoder::shared() {
    // Built once, on first use, and shared: the encoder declares no fields of its own that one
    // request could change for another.
    static const std::shared_ptr<const ParameterEncoder> encoder = std::make_shared<SortedQueryParameterEncoder>();
    return encoder;
}

namespace user_profile_routes {

namespace {

enum class Media { none, accept, contentType };

// The version is chosen per method: 2 and "DeleteExperience" give a path ending in
// v2/MobileService/DeleteExperience. With Media::none the headers stay an empty optional.
template <class Form>
Route rpc(int version, const char* method, Form form, Media media = Media::none) {
    std::optional<http::HTTPHeaders> headers;
    if (media == Media::accept) headers = http::HTTPHeaders{acceptJsonpbHeader()};
    if (media == Media::contentType) headers = http::HTTPHeaders{contentTypeJsonpbHeader()};
    return Route(Route::Base::apiGateway(),
                 "/kestrova.mobile.v" + std::to_string(version) + "/MobileService/" + method, HTTPMethod::post,
                 std::move(headers),
                 HttpTask::requestEncodable(std::move(form), JSONParameterEncoder::defaultSnakeCaseEncoder()),
                 RedirectHandler::follow);
}

Route innoTools(const char* path, const InnoToolsForm& form) {
    return Route(Route::Base::innoTools(), path, HTTPMethod::get, std::nullopt,
                 HttpTask::requestEncodable(form, SortedQueryParameterEncoder::shared()), RedirectHandler::follow);
}

}  // namespace

// Calls without input still pass an EmptyForm, because rpc always takes a form to encode.
Route getUserStudyLevel() { return rpc(2, "GetUserStudyLevel", EmptyForm{}); }
Route getAvailableSearchCriteria() { return rpc(1, "GetAvailableSearchCriteria", EmptyForm{}, Media::accept); }
Route upsertExperience(const UpsertExperienceForm& form) { return rpc(2, "UpsertExperience", form); }
Route deleteExperience(const DeleteExperienceForm& form) { return rpc(2, "DeleteExperience", form); }
Route resumeUpload(const CvdropForm& form) { return rpc(1, "ResumeUpload", form); }
Route resumeDelete() { return rpc(1, "ResumeDelete", EmptyForm{}); }
Route subscribeJobsNewsletter() { return rpc(1, "SubscribeJobsNewsletter", EmptyForm{}); }
Route unsubscribeJobsNewsletter() { return rpc(1, "UnsubscribeJobsNewsletter", EmptyForm{}); }
Route setTalentStatus(const SetTalentStatusForm& form) { return rpc(1, "SetTalentStatus", form); }
Route setSearchCriteria(const SetSearchCriteriaForm& form) {
    return rpc(1, "SetSearchCriteria", form, Media::contentType);
}
Route setLanguages(const std::vector<SpeakLanguage>& languages) {
    return rpc(1, "SetLanguages", SetLanguagesForm{languages});
}
Route updateUserStudyLevel(const UpdateStudyLevelForm& form) { return rpc(2, "UpdateUserStudyLevel", form); }
Route updateProfile(const UpdateProfileForm& form) { return rpc(1, "UpdateProfile", form); }
Route getProfile() { return rpc(1, "GetProfile", EmptyForm{}); }
Route confirmUser(const ConfirmUserForm& form) { return rpc(1, "ConfirmUser", form); }
// The bare value is wrapped so that the body is an object with a "status" key.
Route setUniversalJourneyStatus(UniversalJourneyStatus status) {
    return rpc(2, "SetUniversalJourneyStatus", SetUniversalJourneyStatusForm{status}, Media::contentType);
}
Route getUniversalJourneyStatus() { return rpc(2, "GetUniversalJourneyStatus", EmptyForm{}, Media::accept); }
Route getOrlennaResult() { return rpc(2, "GetOrlennaResult", EmptyForm{}); }
Route getTavinResult() { return rpc(2, "GetTavinResult", EmptyForm{}); }
Route listAvailableStudyLevels(const ListAvailableStudyLevelForm& form) {
    return rpc(2, "ListAvailableStudyLevels", form);
}

Route orlennaInnoTools(const InnoToolsForm& form) { return innoTools("/api/auth/orlenna/qz-cookie", form); }
Route tavinInnoTools(const InnoToolsForm& form) { return innoTools("/api/auth/tavin/qz-cookie", form); }

}  // namespace user_profile_routes

}  // namespace kestrova
