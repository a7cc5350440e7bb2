#pragma once
// How a type takes part in coding.
//
// THE ONE EXTENSION POINT is the trait `coding::Codable<T>`. Its primary template forwards to members
// of T, so a record only writes:
//
//     struct Location {
//         std::string country; std::optional<std::string> city;
//         static Location decode(const coding::Decoder& decoder);      // makes it decodable
//         void encode(coding::Encoder& encoder) const;                  // makes it encodable
//     };
//
// Types that cannot have members (enumerations, foreign types) specialise the trait instead:
//
//     template <> struct coding::Codable<kestrova::Status> : coding::RawValueCodable<kestrova::kStatusCases> {};
//
// with static `T decode(const Decoder&)` and/or `static void encode(const T&, Encoder&)`.
// Built in: bool, every integer type (not char), float, double, std::string, std::vector<T>,
// std::optional<T> (null <-> no value), std::map<std::string, T> (keys never converted),
// foundation::Date (by the date strategy), foundation::Data (Base64), foundation::URL, foundation::UUID.
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace foundation {
struct Date;
class Data;
class URL;
struct UUID;
}  // namespace foundation

namespace coding {

class Decoder;
class Encoder;

template <class T, class Enable = void>
struct Codable {
    static T decode(const Decoder& decoder)
        requires requires { { T::decode(decoder) } -> std::convertible_to<T>; }
    {
        return T::decode(decoder);
    }
    static void encode(const T& value, Encoder& encoder)
        requires requires { value.encode(encoder); }
    {
        value.encode(encoder);
    }
};

template <class T>
concept Decodable = requires(const Decoder& decoder) {
    { Codable<T>::decode(decoder) } -> std::convertible_to<T>;
};

template <class T>
concept Encodable = requires(const T& value, Encoder& encoder) { Codable<T>::encode(value, encoder); };

// ---- Type names for error texts -------------------------------------------------------------------

namespace detail {
// The unqualified, demangled name of a type: kestrova::JobAd::ApplyType -> "ApplyType".
std::string unqualifiedTypeName(const std::type_info& type);
}  // namespace detail

// The name error texts give a type. Defaults to the unqualified C++ name; specialise to change it.
// int reports itself as "Int" and unsigned as "UInt" (the platform's word for its default integer);
// other integer types by width ("Int8", "Int16", "Int64", "UInt8", ...).
template <class T>
struct TypeName {
    static std::string name() { return detail::unqualifiedTypeName(typeid(T)); }
};

template <class T>
std::string typeName() {
    return TypeName<T>::name();
}

template <> struct TypeName<bool> { static std::string name() { return "Bool"; } };
template <> struct TypeName<double> { static std::string name() { return "Double"; } };
template <> struct TypeName<float> { static std::string name() { return "Float"; } };
template <> struct TypeName<std::string> { static std::string name() { return "String"; } };
template <> struct TypeName<foundation::Date> { static std::string name() { return "Date"; } };
template <> struct TypeName<foundation::Data> { static std::string name() { return "Data"; } };
template <> struct TypeName<foundation::URL> { static std::string name() { return "URL"; } };
template <> struct TypeName<foundation::UUID> { static std::string name() { return "UUID"; } };

namespace detail {
// The name of an integer type as a constant, so that decoding one builds no text unless it fails.
template <class T>
constexpr const char* integerTypeName() {
    if constexpr (std::is_same_v<T, int>) return "Int";
    else if constexpr (std::is_same_v<T, unsigned>) return "UInt";
    else if constexpr (std::is_signed_v<T>) {
        if constexpr (sizeof(T) == 1) return "Int8";
        else if constexpr (sizeof(T) == 2) return "Int16";
        else if constexpr (sizeof(T) == 4) return "Int32";
        else return "Int64";
    } else {
        if constexpr (sizeof(T) == 1) return "UInt8";
        else if constexpr (sizeof(T) == 2) return "UInt16";
        else if constexpr (sizeof(T) == 4) return "UInt32";
        else return "UInt64";
    }
}
}  // namespace detail

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
struct TypeName<T> {
    static std::string name() { return detail::integerTypeName<T>(); }
};
template <class T> struct TypeName<std::vector<T>> {
    static std::string name() { return "Array<" + typeName<T>() + ">"; }
};
template <class T> struct TypeName<std::optional<T>> {
    static std::string name() { return "Optional<" + typeName<T>() + ">"; }
};
template <class T> struct TypeName<std::map<std::string, T>> {
    static std::string name() { return "Dictionary<String, " + typeName<T>() + ">"; }
};

// ---- Built-in types (defined in the coding library and in Decoder.h / Encoder.h) -------------------

namespace detail {
std::int64_t decodeSignedInteger(const Decoder& decoder, std::int64_t min, std::int64_t max, const char* type);
std::uint64_t decodeUnsignedInteger(const Decoder& decoder, std::uint64_t max, const char* type);
void encodeSignedInteger(std::int64_t value, Encoder& encoder);
void encodeUnsignedInteger(std::uint64_t value, Encoder& encoder);
}  // namespace detail

template <class T>
struct Codable<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>>> {
    static T decode(const Decoder& decoder) {
        if constexpr (std::is_signed_v<T>) {
            return static_cast<T>(detail::decodeSignedInteger(
                decoder, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), detail::integerTypeName<T>()));
        } else {
            return static_cast<T>(
                detail::decodeUnsignedInteger(decoder, std::numeric_limits<T>::max(), detail::integerTypeName<T>()));
        }
    }
    static void encode(const T& value, Encoder& encoder) {
        if constexpr (std::is_signed_v<T>) detail::encodeSignedInteger(value, encoder);
        else detail::encodeUnsignedInteger(value, encoder);
    }
};

template <> struct Codable<bool> {
    static bool decode(const Decoder& decoder);
    static void encode(const bool& value, Encoder& encoder);
};
template <> struct Codable<double> {
    static double decode(const Decoder& decoder);  // accepts JSON integers too
    static void encode(const double& value, Encoder& encoder);  // non-finite: EncodingError::invalidValue
};
template <> struct Codable<float> {
    static float decode(const Decoder& decoder);  // out of Float's range: dataCorrupted
    static void encode(const float& value, Encoder& encoder);
};
template <> struct Codable<std::string> {
    static std::string decode(const Decoder& decoder);
    static void encode(const std::string& value, Encoder& encoder);
};
template <> struct Codable<foundation::Date> {
    static foundation::Date decode(const Decoder& decoder);  // by the decoder's date strategy
    static void encode(const foundation::Date& value, Encoder& encoder);  // by the encoder's date strategy
};
template <> struct Codable<foundation::Data> {
    static foundation::Data decode(const Decoder& decoder);  // a Base64 string
    static void encode(const foundation::Data& value, Encoder& encoder);
};
template <> struct Codable<foundation::URL> {
    static foundation::URL decode(const Decoder& decoder);  // dataCorrupted "Invalid URL string."
    static void encode(const foundation::URL& value, Encoder& encoder);  // its absoluteString
};
template <> struct Codable<foundation::UUID> {
    static foundation::UUID decode(const Decoder& decoder);  // 36-character form, either case
    static void encode(const foundation::UUID& value, Encoder& encoder);  // upper case
};

// Text that is only written: string literals and views.
template <> struct Codable<std::string_view> {
    static void encode(const std::string_view& value, Encoder& encoder);
};
template <std::size_t N> struct Codable<char[N]> {
    static void encode(const char (&value)[N], Encoder& encoder) {
        Codable<std::string_view>::encode(std::string_view(value, N > 0 && value[N - 1] == '\0' ? N - 1 : N), encoder);
    }
};

template <class T> struct Codable<std::vector<T>> {
    static std::vector<T> decode(const Decoder& decoder);  // a JSON array, every element required
    static void encode(const std::vector<T>& value, Encoder& encoder);
};
template <class T> struct Codable<std::optional<T>> {
    static std::optional<T> decode(const Decoder& decoder);  // null gives no value
    static void encode(const std::optional<T>& value, Encoder& encoder);  // no value writes null
};
template <class T> struct Codable<std::map<std::string, T>> {
    static std::map<std::string, T> decode(const Decoder& decoder);  // keys as written, never converted
    static void encode(const std::map<std::string, T>& value, Encoder& encoder);
};

namespace detail {
// Values that decode from one JSON scalar: a null in their place is "value not found" before
// their own decoding runs (user types see the null themselves, so a lenient wrapper can take it).
template <class T>
inline constexpr bool kIsScalar =
    std::is_arithmetic_v<T> || std::is_same_v<T, std::string> || std::is_same_v<T, foundation::Date> ||
    std::is_same_v<T, foundation::Data> || std::is_same_v<T, foundation::URL> || std::is_same_v<T, foundation::UUID>;
}  // namespace detail

}  // namespace coding
