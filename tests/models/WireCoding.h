#pragma once
// Test helpers: the coders built as the network client builds them, JSON fixtures read from the
// test folders, and a description of a decoding error that tests compare with their tables.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/coding/DecodingError.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"

namespace kestrova::testing {

// snake_case keys converted to the records' keys, ISO 8601 dates without fractional seconds.
inline const coding::JSONDecoder& wireDecoder() {
    static const coding::JSONDecoder decoder = [] {
        coding::JSONDecoder d;
        d.keyDecodingStrategy = coding::KeyDecodingStrategy::convertFromSnakeCase();
        d.dateDecodingStrategy = coding::DateDecodingStrategy::iso8601();
        return d;
    }();
    return decoder;
}

inline const coding::JSONEncoder& wireEncoder() {
    static const coding::JSONEncoder encoder = [] {
        coding::JSONEncoder e;
        e.keyEncodingStrategy = coding::KeyEncodingStrategy::convertToSnakeCase();
        e.dateEncodingStrategy = coding::DateEncodingStrategy::iso8601();
        return e;
    }();
    return encoder;
}

template <class T>
T decodeWire(const std::string& json) {
    return wireDecoder().decode<T>(json);
}

template <class T>
T decodeWire(const char* json) {
    return wireDecoder().decode<T>(std::string_view(json));
}

template <class T>
T decodeWire(const nlohmann::json& json) {
    return wireDecoder().decode<T>(json.dump());
}

template <class T>
std::string encodeWire(const T& value) {
    return wireEncoder().encodeToString(value);
}

// A fixture file of the test folder, e.g. loadFixture("fixtures/job_ad.json").
inline nlohmann::json loadFixture(const std::string& relativePath) {
    const std::string path = std::string(KESTROVA_TEST_DATA_DIR) + "/" + relativePath;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("missing fixture " + path);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

// A document made from one of the fixture's named documents: "base" names it ("full" unless
// given), "replace" stands instead of it, "remove" drops members, "set" adds or replaces members.
inline nlohmann::json variantOf(const nlohmann::json& fixture, const nlohmann::json& change) {
    if (change.contains("replace")) return change["replace"];
    nlohmann::json doc = fixture.at(change.value("base", std::string("full")));
    if (change.contains("remove"))
        for (const auto& key : change["remove"]) doc.erase(key.get<std::string>());
    if (change.contains("set"))
        for (const auto& [key, value] : change["set"].items()) doc[key] = value;
    return doc;
}

// The error's kind and the full path of the value concerned (for a missing key, the container's
// path followed by the key): member names as strings, array positions as numbers.
inline nlohmann::json describe(const coding::DecodingError& error) {
    nlohmann::json path = nlohmann::json::array();
    for (const auto& key : error.codingPath()) {
        if (key.intValue) path.push_back(*key.intValue);
        else path.push_back(key.stringValue);
    }
    if (error.kind() == coding::DecodingError::Kind::keyNotFound) path.push_back(error.key().stringValue);
    return {{"kind", coding::kindName(error.kind())}, {"path", path}};
}

// Runs every case of the fixture's "failures" table through T's decoding and checks the kind and
// path of the error it must throw.
template <class T>
void expectFailures(const nlohmann::json& fixture) {
    ASSERT_TRUE(fixture.contains("failures"));
    for (const auto& failure : fixture["failures"]) {
        SCOPED_TRACE(failure.at("name").get<std::string>());
        const nlohmann::json expected = {{"kind", failure.at("kind")}, {"path", failure.at("path")}};
        try {
            (void)decodeWire<T>(variantOf(fixture, failure));
            ADD_FAILURE() << "decoded, expected " << expected.dump();
        } catch (const coding::DecodingError& error) {
            EXPECT_EQ(describe(error).dump(), expected.dump()) << error.what();
        }
    }
}

}  // namespace kestrova::testing
