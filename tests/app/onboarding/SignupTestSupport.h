/*
 * Builds the inputs of the sign-up tests. Schools and profiles are written as JSON and passed
 * through the platform decoder, so a test gets records shaped by their decoding rather than set
 * field by field. The web authentication fake works the other way round: the app receives a
 * container of closures, while the test keeps the log, the counter and the subject behind them. A
 * test hands over the container, lets the app make and start a session, then sends states through
 * the subject.
 */
#pragma once
// Records of the sign-up road for its tests: schools of each kind, a profile, and a web
// authentication session whose states the test sends.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "UserProfileService/UserProfile.h"
#include "app/auth/WebAuthenticationSession.h"
#include "models/SharedModels/SchoolAutoComplete.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/reactive/PassthroughSubject.h"

namespace signuptest {

// Keys must be written in snake case: the strategy turns has_sso into hasSso before matching it to
// a field.
template <class T>
T decodeJson(const nlohmann::json& json) {
    coding::JSONDecoder decoder;
    decoder.keyDecodingStrategy = coding::KeyDecodingStrategy::convertFromSnakeCase();
    return decoder.decode<T>(json.dump());
}

struct SchoolFlags {
    bool intranet = false;
    bool hasSso = false;
    bool qzConnectHasSso = false;
    bool hasCourses = false;
    std::optional<std::string> country = std::string("FR");
    bool allowMultipleCurriculums = false;
};

inline kestrova::SchoolAutoComplete school(const std::string& name, SchoolFlags flags) {
    // Both identifiers derive from the name's hash, so one name gives the same school throughout a
    // run; std::hash values are implementation-specific, so compare against the record, not a
    // literal. The uuid's suffix is 10 plus a remainder of 0 to 88, hence 10 to 98: two digits,
    // which complete the last group of twelve. The profile's school ends in 01, outside that
    // range.
    nlohmann::json json = {{"id", "school-" + std::to_string(std::hash<std::string>{}(name) % 100000)},
                           {"name", name},
                           {"uuid", "3b9f6a1e-52c4-4d0b-8a7e-1f2c3d4e5a" + std::to_string(10 + std::hash<std::string>{}(name) % 89)},
                           {"intranet", flags.intranet},
                           {"has_sso", flags.hasSso},
                           {"qz_connect_has_sso", flags.qzConnectHasSso},
                           {"has_courses", flags.hasCourses},
                           {"allow_multiple_curriculums", flags.allowMultipleCurriculums},
                           {"organization_domain", "school.test"},
                           {"logo_url", "https://static.kestrova.test/schools/logo.png"}};
    // Without a country the key is left out altogether, not sent as null.
    if (flags.country) json["country"] = *flags.country;
    return decodeJson<kestrova::SchoolAutoComplete>(json);
}

inline kestrova::UserProfile profile(bool fullySignedUp, std::optional<std::int64_t> year = std::nullopt) {
    // nlohmann reads a brace list as an object when its items are all pairs led by a string,
    // otherwise as an array; the extra braces around the courses therefore give an array of two
    // objects.
    nlohmann::json json = {{"user_id", "6f1c2b9e-3d4a-4e8b-9c7d-1a2b3c4d5e60"},
                           {"search_criteria", nlohmann::json::object()},
                           {"student_profile_id", "9d8c7b6a-5f4e-4d3c-8b2a-1f0e9d8c7b01"},
                           {"email", "student@school.test"},
                           {"first_name", "Camille"},
                           {"last_name", "Roussel"},
                           {"is_fully_signed_up", fullySignedUp},
                           {"courses", {{{"id", "c1a0e6d2-7b45-4f19-8d3e-5a6b7c8d9e11"}, {"title", "A"}},
                                        {{"id", "c1a0e6d2-7b45-4f19-8d3e-5a6b7c8d9e12"}, {"title", "B"}}}},
                           {"school", {{"id", "universite-de-lyon"}, {"name", "Université de Lyon"},
                                       {"uuid", "3b9f6a1e-52c4-4d0b-8a7e-1f2c3d4e5a01"}, {"organization_domain", "univ-lyon.test"}}}};
    if (year) json["year_of_graduation"] = *year;
    return decodeJson<kestrova::UserProfile>(json);
}

// Sessions that record how they were made and started; the test sends their states.
struct FakeSessions {
    struct Made {
        std::optional<std::string> loginHint;
        kestrova::WebAuthenticationConnectionInfo info;
        foundation::UUID state;
    };
    // Shared pointers let the closures write to the same log and count the test reads, even from a
    // copied container.
    std::shared_ptr<std::vector<Made>> made = std::make_shared<std::vector<Made>>();
    std::shared_ptr<int> started = std::make_shared<int>(0);
    reactive::PassthroughSubject<kestrova::WebAuthenticationSessionState, reactive::Never> states;

    kestrova::WebAuthenticationSessionContainer container() const {
        return {[made = made, started = started, states = states](const std::optional<std::string>& hint,
                                                                  const kestrova::WebAuthenticationConnectionInfo& info,
                                                                  const foundation::UUID& state) {
            made->push_back({hint, info, state});
            // Making and starting are counted apart: after one call the log holds one entry while
            // the count stays 0 until the start callback runs. Sessions from one fake share a
            // single subject.
            return kestrova::WebAuthenticationSession{[started] {
                                                          ++*started;
                                                          return true;
                                                      },
                                                      [] {}, states.eraseToAnyPublisher()};
        }};
    }
};

}  // namespace signuptest
