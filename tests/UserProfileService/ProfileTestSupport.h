/*
 * Test JSON is dumped to text and decoded into typed values, and values are encoded to body text,
 * through the shared network coders. The builders return a fresh JSON object on each call, so a
 * test can alter one before decoding it without affecting another.
 */
#pragma once
// Decoding and encoding the way the request pipeline does, and a profile answer to vary.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "NetworkKit/JSONParameterEncoder.h"
#include "NetworkKit/Network.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"

namespace profiletest {

template <class T>
T decodeAnswer(const nlohmann::json& json) {
    return kestrova::Network::sharedDecoder().decode<T>(json.dump());
}

template <class T>
std::string encodeBody(const T& value) {
    // The cast is unchecked: it holds as long as the default snake-case encoder really is a
    // JSONParameterEncoder.
    const auto& encoder = static_cast<const kestrova::JSONParameterEncoder&>(
        *kestrova::JSONParameterEncoder::defaultSnakeCaseEncoder());
    return encoder.encoder().encode(value).toString();
}

inline nlohmann::json place() {
    return {{"location_google_place_id", "ChIJD7fiBh9u5kcRYJSMaMOCCwQ"}, {"country", "France"}, {"city", "Paris"}};
}

// The title is derived from the id, so several entries stay distinguishable. No end time or
// contract type is set.
inline nlohmann::json experience(const char* id, const char* type) {
    return {{"id", id},
            {"type", type},
            {"title", std::string("Title of ") + id},
            {"organization", {{"name", "Atelier Nord"}}},
            {"location", place()},
            {"start_time", {{"seconds", 1700000000}}}};
}

// A profile answer with every required key and a little of everything else.
inline nlohmann::json profileJson() {
    // The extra braces around an object make a list of one, as for courses. There is no
    // experiences key, so entries from experience() have to be added. The start_at value
    // 1788220800 is 2026-09-01T00:00:00Z.
    return {
        {"user_id", "1C7E2B3A-4D5E-4F60-8A9B-0C1D2E3F4A5B"},
        {"search_criteria",
         {{"position_categories", {{{"id", "A0000000-0000-4000-8000-000000000011"}, {"name", "Marketing digital"}}}},
          {"contract_types", {{{"key", "internship"}, {"search_key", "INTERNSHIP"}, {"name", "Stage"}}}},
          {"locations", {place()}},
          {"start_at", {{"seconds", 1788220800}}}}},
        {"languages", {{{"code", "fr"}, {"level", "4"}}, {{"code", "en"}, {"level", "2"}}}},
        {"first_name", "Léa"},
        {"last_name", "Martin"},
        {"year_of_graduation", 2026},
        {"resume", {{"file_name", "cv.pdf"}, {"url", "https://files.kestrova.test/cv.pdf"}}},
        {"student_profile_id", "2D8F3C4B-5E6F-4071-9BAC-1D2E3F4A5B6C"},
        {"email", "lea.martin@etu.univ-lyon.test"},
        {"courses", {{{"id", "C1A0E6D2-7B45-4F19-8D3E-5A6B7C8D9E11"}, {"title", "Master Data science"}}}},
        {"school",
         {{"id", "universite-de-lyon"},
          {"name", "Université de Lyon"},
          {"uuid", "3B9F6A1E-52C4-4D0B-8A7E-1F2C3D4E5A01"},
          {"organization_domain", "univ-lyon.test"}}},
    };
}

}  // namespace profiletest
