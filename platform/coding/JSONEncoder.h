#pragma once
// Encodes records as compact JSON text.
//
//     coding::JSONEncoder encoder;
//     encoder.keyEncodingStrategy = coding::KeyEncodingStrategy::convertToSnakeCase();
//     encoder.dateEncodingStrategy = coding::DateEncodingStrategy::iso8601();
//     std::string body = encoder.encodeToString(form);    // throws coding::EncodingError
//
// A configured encoder may be shared by threads once it is no longer changed.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/coding/Encoder.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"

namespace coding {

struct KeyEncodingStrategy {
    enum class Kind { useDefaultKeys, convertToSnakeCase, custom };
    Kind kind = Kind::useDefaultKeys;
    // custom: the wire member name for a record's key.
    std::function<std::string(std::string_view key)> custom;

    static KeyEncodingStrategy useDefaultKeys() { return {}; }
    // See convertToSnakeCase in KeyConversion.h: appVersion is written app_version.
    static KeyEncodingStrategy convertToSnakeCase() { return {Kind::convertToSnakeCase, {}}; }
    static KeyEncodingStrategy customKeys(std::function<std::string(std::string_view)> convert) {
        return {Kind::custom, std::move(convert)};
    }
};

struct DateEncodingStrategy {
    enum class Kind { deferredToDate, secondsSince1970, millisecondsSince1970, iso8601, custom };
    Kind kind = Kind::deferredToDate;
    std::function<void(const foundation::Date&, Encoder&)> custom;

    // A number of seconds since 2001-01-01T00:00:00Z (the platform's default).
    static DateEncodingStrategy deferredToDate() { return {}; }
    static DateEncodingStrategy secondsSince1970() { return {Kind::secondsSince1970, {}}; }
    static DateEncodingStrategy millisecondsSince1970() { return {Kind::millisecondsSince1970, {}}; }
    // UTC internet date-time without fractional seconds (the fraction is dropped): 2023-04-05T06:07:08Z.
    static DateEncodingStrategy iso8601() { return {Kind::iso8601, {}}; }
    static DateEncodingStrategy customDate(std::function<void(const foundation::Date&, Encoder&)> encode) {
        return {Kind::custom, std::move(encode)};
    }
};

namespace detail {
struct EncodeOptions {
    const KeyEncodingStrategy* keys;
    const DateEncodingStrategy* dates;
    const UserInfo* userInfo;
};

class EncodeSession {
public:
    explicit EncodeSession(const EncodeOptions& options);
    ~EncodeSession();
    EncodeSession(const EncodeSession&) = delete;
    EncodeSession& operator=(const EncodeSession&) = delete;
    Encoder root();
    // The text; EncodingError::invalidValue when the top-level value wrote nothing.
    std::string finish(const std::string& topLevelType);

private:
    std::unique_ptr<EncodeState> state_;
};
}  // namespace detail

class JSONEncoder {
public:
    KeyEncodingStrategy keyEncodingStrategy;
    DateEncodingStrategy dateEncodingStrategy;
    UserInfo userInfo;

    template <class T>
    std::string encodeToString(const T& value) const {
        detail::EncodeSession session(options());
        Encoder root = session.root();
        Codable<T>::encode(value, root);
        return session.finish(typeName<T>());
    }

    template <class T>
    foundation::Data encode(const T& value) const {
        return foundation::Data::fromString(encodeToString(value));
    }

private:
    detail::EncodeOptions options() const { return {&keyEncodingStrategy, &dateEncodingStrategy, &userInfo}; }
};

}  // namespace coding
