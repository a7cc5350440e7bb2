/*
 * Checks the JSON body of a job application against the ad it is meant for and words the first
 * rule it breaks. Field types are checked first, then applyType picks the rules, and for type 2
 * applyFormat chooses between an attached file and a written message. An empty result means the
 * body fits; a value is the reason to refuse it.
 */
#include "tools/platform-server/routes/ApplyRoutes.h"

#include "tools/platform-server/RouteContext.h"
#include "tools/platform-server/routes/JobSeed.h"

namespace platformserver {

namespace {

bool hasNonEmptyText(const nlohmann::json& body, const char* key) {
    return body.contains(key) && body[key].is_string() && !body[key].get<std::string>().empty();
}

}  // namespace

std::optional<std::string> applicationBodyError(const SeedAd& ad, const nlohmann::json& body) {
    // Runs before the presence rules so that a number or null is reported as the wrong type, not
    // as a missing field.
    for (const char* key : {"file_name", "file_content", "cover_letter_text"})
        if (body.contains(key) && !body[key].is_string()) return std::string(key) + " must be text";
    // Presence counts, not content: an empty file_name still makes this true, so a two-click
    // application carrying one is refused.
    const bool file = body.contains("file_name") || body.contains("file_content");
    const bool text = body.contains("cover_letter_text");
    if (ad.applyType == 1) {
        if (file || text) return std::string("a two-click application carries the profile's resume alone");
        return std::nullopt;
    }
    if (ad.applyType != 2) return std::string("this job ad takes applications elsewhere");
    if (ad.applyFormat == 2) {
        if (text) return std::string("this job ad takes a cover letter, not a message");
        if (!hasNonEmptyText(body, "file_name") || !hasNonEmptyText(body, "file_content"))
            return std::string("file_name and file_content are required");
        // The decoded bytes are dropped; decoding serves only as the test. The checks above
        // guarantee a non-empty string here.
        if (!base64Decode(body["file_content"].get<std::string>())) return std::string("file_content is not Base64");
        return std::nullopt;
    }
    if (ad.applyFormat == 1) {
        if (file) return std::string("this job ad takes a message, not a cover letter");
        if (!hasNonEmptyText(body, "cover_letter_text")) return std::string("cover_letter_text is required");
        return std::nullopt;
    }
    // Reached by ads of type 2 whose format is neither 1 nor 2.
    return std::string("this job ad takes no fast application");
}

}  // namespace platformserver
