#pragma once
// Small records written the way the system's wire records are, shared by the coding tests.
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "platform/coding/Coding.h"

namespace coding_test {

struct Location {
    std::string country;
    std::optional<std::string> state;
    std::optional<std::string> city;
    std::optional<std::string> subState;

    static Location decode(const coding::Decoder& decoder) {
        auto c = decoder.container();
        Location location;
        location.country = c.decode<std::string>("country");
        c.decodeIfPresent("state", location.state);
        c.decodeIfPresent("city", location.city);
        c.decodeIfPresent("subState", location.subState);
        return location;
    }
    void encode(coding::Encoder& encoder) const {
        auto c = encoder.container();
        c.encode("country", country);
        c.encodeIfPresent("state", state);
        c.encodeIfPresent("city", city);
        c.encodeIfPresent("subState", subState);
    }
    bool operator==(const Location&) const = default;
};

// The lenient wrapper: an element that fails to decode becomes an empty value.
template <class T>
struct Safe {
    std::optional<T> value;

    static Safe decode(const coding::Decoder& decoder) {
        Safe safe;
        try {
            safe.value = decoder.singleValueContainer().decode<T>();
        } catch (const coding::DecodingError&) {
        }
        return safe;
    }
};

enum class ApplyType { unspecified, twoClicksApply, fastApply, external };
inline constexpr std::array kApplyTypeCases{
    coding::RawCase<ApplyType>{0, ApplyType::unspecified}, coding::RawCase<ApplyType>{1, ApplyType::twoClicksApply},
    coding::RawCase<ApplyType>{2, ApplyType::fastApply}, coding::RawCase<ApplyType>{3, ApplyType::external}};

enum class RemoteKind { onSite, hybrid };
inline constexpr std::array kRemoteKindCases{
    coding::RawCase<RemoteKind, std::string_view>{"ON_SITE", RemoteKind::onSite},
    coding::RawCase<RemoteKind, std::string_view>{"HYBRID", RemoteKind::hybrid}};

}  // namespace coding_test

template <> struct coding::Codable<coding_test::ApplyType> : coding::RawValueCodable<coding_test::kApplyTypeCases> {};
template <> struct coding::Codable<coding_test::RemoteKind> : coding::RawValueCodable<coding_test::kRemoteKindCases> {};

namespace coding_test {

// Runs `read` on the root decoder of `json`, so a test can drive the containers directly.
template <class Read>
auto decodeWith(const coding::JSONDecoder& decoder, std::string_view json, Read read) {
    using Result = decltype(read(std::declval<const coding::Decoder&>()));
    static thread_local std::function<Result(const coding::Decoder&)> current;
    current = read;
    struct Root {
        Result value;
        static Root decode(const coding::Decoder& d) { return Root{current(d)}; }
    };
    return decoder.decode<Root>(json).value;
}

// The error that `run` throws; fails the test when it throws none.
template <class Run>
coding::DecodingError decodingError(Run run) {
    try {
        run();
    } catch (const coding::DecodingError& error) {
        return error;
    }
    ADD_FAILURE() << "no DecodingError thrown";
    return coding::DecodingError::dataCorrupted({});
}

}  // namespace coding_test
