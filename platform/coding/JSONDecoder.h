#pragma once
// Decodes records from JSON text.
//
//     coding::JSONDecoder decoder;
//     decoder.keyDecodingStrategy = coding::KeyDecodingStrategy::convertFromSnakeCase();
//     decoder.dateDecodingStrategy = coding::DateDecodingStrategy::iso8601();
//     JobAd ad = decoder.decode<JobAd>(body);            // throws coding::DecodingError
//
// A configured decoder may be shared by threads once it is no longer changed.
// Text that is not JSON: dataCorrupted "The given data was not valid JSON." with an empty path.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/coding/Decoder.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"

namespace coding {

struct KeyDecodingStrategy {
    enum class Kind { useDefaultKeys, convertFromSnakeCase, custom };
    Kind kind = Kind::useDefaultKeys;
    // custom: the record's key for a wire member name.
    std::function<std::string(std::string_view wireKey)> custom;

    static KeyDecodingStrategy useDefaultKeys() { return {}; }
    // See convertFromSnakeCase in KeyConversion.h: user_id is read for the key userId.
    static KeyDecodingStrategy convertFromSnakeCase() { return {Kind::convertFromSnakeCase, {}}; }
    static KeyDecodingStrategy customKeys(std::function<std::string(std::string_view)> convert) {
        return {Kind::custom, std::move(convert)};
    }
};

struct DateDecodingStrategy {
    enum class Kind { deferredToDate, secondsSince1970, millisecondsSince1970, iso8601, custom };
    Kind kind = Kind::deferredToDate;
    std::function<foundation::Date(const Decoder&)> custom;

    // A number of seconds since 2001-01-01T00:00:00Z (the platform's default).
    static DateDecodingStrategy deferredToDate() { return {}; }
    static DateDecodingStrategy secondsSince1970() { return {Kind::secondsSince1970, {}}; }
    static DateDecodingStrategy millisecondsSince1970() { return {Kind::millisecondsSince1970, {}}; }
    // Internet date-time without fractional seconds, "Z" or an offset such as +02:00; anything else is
    // dataCorrupted "Expected date string to be ISO8601-formatted."
    static DateDecodingStrategy iso8601() { return {Kind::iso8601, {}}; }
    static DateDecodingStrategy customDate(std::function<foundation::Date(const Decoder&)> decode) {
        return {Kind::custom, std::move(decode)};
    }
};

namespace detail {
// Bytes the parser may read past the end of its input.
inline constexpr std::size_t kParserPadding = 64;

struct DecodeOptions {
    const KeyDecodingStrategy* keys;
    const DateDecodingStrategy* dates;
    const UserInfo* userInfo;
};

// One decoding run: the parsed document and the run's scratch space. Parsers are pooled per thread.
class DecodeSession {
public:
    // `padded`: the bytes after the text may be read (the parser then works on them in place).
    DecodeSession(const DecodeOptions& options, std::string_view json, bool padded = false);
    ~DecodeSession();
    DecodeSession(const DecodeSession&) = delete;
    DecodeSession& operator=(const DecodeSession&) = delete;
    Decoder root() const;

private:
    void release();
    std::unique_ptr<DecodeState> state_;
};

}  // namespace detail

class JSONDecoder {
public:
    KeyDecodingStrategy keyDecodingStrategy;
    DateDecodingStrategy dateDecodingStrategy;
    UserInfo userInfo;

    template <class T>
    T decode(std::string_view json) const {
        detail::DecodeSession session(options(), json);
        return Codable<T>::decode(session.root());
    }
    template <class T>
    T decode(const char* json) const {
        return decode<T>(std::string_view(json));
    }
    // Text and data with spare capacity are parsed without a copy.
    template <class T>
    T decode(const std::string& json) const {
        detail::DecodeSession session(options(), json, json.capacity() - json.size() >= detail::kParserPadding);
        return Codable<T>::decode(session.root());
    }
    template <class T>
    T decode(const foundation::Data& data) const {
        std::string_view json(reinterpret_cast<const char*>(data.data()), data.size());
        detail::DecodeSession session(options(), json, data.bytes().capacity() - data.size() >= detail::kParserPadding);
        return Codable<T>::decode(session.root());
    }

private:
    detail::DecodeOptions options() const { return {&keyDecodingStrategy, &dateDecodingStrategy, &userInfo}; }
};

}  // namespace coding
