// The built-in Codable types: JSON scalars and the foundation value types.
#include <cxxabi.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "platform/coding/DecodeState.h"
#include "platform/coding/EncodeState.h"
#include "platform/coding/ISO8601.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"

namespace coding {

using detail::DecodeAccess;
using detail::EncodeAccess;
using detail::JsonKind;
using detail::Node;

namespace detail {

// Works on the demangled text from left to right: each "::" removes the qualifier just copied to
// the result, so only the last part of each name remains. For a::B<c::D>, the first "::" drops a,
// the second drops c but stops at "<", which leaves B<D>.
std::string unqualifiedTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, so it has to be released with free, not delete.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    // When demangling fails, the mangled name is used, so the caller still gets some text.
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Drop every qualifier, template arguments included: a::B<c::D> -> B<D>.
    const std::string anonymous = "(anonymous namespace)::";
    // Erased before the scan, whose branch for functions would otherwise read the closing
    // parenthesis of this marker as the end of a parameter list.
    for (std::size_t at; (at = name.find(anonymous)) != std::string::npos;) name.erase(at, anonymous.size());
    std::string result;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 2, "::") == 0) {
            auto popIdentifier = [&] {
                while (!result.empty() && (std::isalnum(static_cast<unsigned char>(result.back())) || result.back() == '_'))
                    result.pop_back();
            };
            popIdentifier();
            // A type local to a function: f(int)::Local.
            if (!result.empty() && result.back() == ')') {
                // Removes the parameter list backwards, counting parentheses so that nested ones
                // go too. With f(int) in the result, ")" makes the depth 1 and "(" brings it back
                // to 0, leaving f for the next popIdentifier to take.
                int depth = 0;
                do {
                    depth += result.back() == ')' ? 1 : result.back() == '(' ? -1 : 0;
                    result.pop_back();
                } while (!result.empty() && depth > 0);
                popIdentifier();
            }
            // Steps over the second colon; the loop's own increment passes the first.
            ++i;
            continue;
        }
        result += name[i];
    }
    return result;
}

}  // namespace detail

namespace {

// to_chars without a precision gives the shortest text that reads back as the same double, and
// that always fits in 64 characters.
std::string numberText(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Reads the number by the kind the node was parsed as, so a large integer appears in the error
// text with all its digits instead of being rounded through double. A node that is not a number
// gives empty text.
std::string numberText(const Node& node) {
    auto element = detail::element(node);
    switch (node.kind) {
        case JsonKind::signedInteger: return std::to_string(element.get_int64().value_unsafe());
        case JsonKind::unsignedInteger: return std::to_string(element.get_uint64().value_unsafe());
        case JsonKind::floating: return numberText(element.get_double().value_unsafe());
        default: return {};
    }
}

// Fetches the number again from the decoder's node, so callers pass only the type name and build
// no text unless they fail.
[[noreturn]] void throwDoesNotFit(const Decoder& decoder, const char* type) {
    detail::throwDataCorrupted(DecodeAccess::path(decoder),
                               "Parsed JSON number <" + numberText(DecodeAccess::node(decoder)) + "> does not fit in " +
                                   std::string(type) + ".");
}

// The node of a scalar: null is "value not found", any other kind than `expected` a type mismatch.
// The type's name is a constant: its text is only built for an error.
[[gnu::always_inline]] inline const Node& expectKind(const Decoder& decoder, const char* type, bool isNumber,
                                                     JsonKind expected) {
    const Node& node = DecodeAccess::node(decoder);
    if (node.kind == JsonKind::null) {
        detail::throwValueNotFound(DecodeAccess::path(decoder), type, detail::NullContext::singleValue);
    }
    // All three number kinds pass when isNumber is set, and `expected` is then ignored: which of
    // them fits is left to the caller. Null has already been thrown above, so it never shows up as
    // a type mismatch.
    bool numeric = node.kind == JsonKind::signedInteger || node.kind == JsonKind::unsignedInteger ||
                   node.kind == JsonKind::floating;
    if (isNumber ? !numeric : node.kind != expected) detail::throwTypeMismatch(DecodeAccess::path(decoder), type, node.kind);
    return node;
}

// Accepts integers as well as fractions. Integers beyond 2^53 are rounded to the nearest double
// instead of being refused: 9007199254740993 becomes 9007199254740992.
double decodeNumber(const Decoder& decoder, const char* type) {
    const Node& node = expectKind(decoder, type, true, JsonKind::floating);
    auto element = detail::element(node);
    switch (node.kind) {
        case JsonKind::signedInteger: return static_cast<double>(element.get_int64().value_unsafe());
        case JsonKind::unsignedInteger: return static_cast<double>(element.get_uint64().value_unsafe());
        default: return element.get_double().value_unsafe();
    }
}

// A view into the document, valid for the run: values parsed from text need no copy of it.
std::string_view decodeText(const Decoder& decoder, const char* type) {
    // This check must come before the unchecked read below, since value_unsafe does not report a
    // wrong kind.
    const Node& node = expectKind(decoder, type, false, JsonKind::string);
    return detail::element(node).get_string().value_unsafe();
}

constexpr const char* kDouble = "Double";
constexpr const char* kFloat = "Float";
constexpr const char* kString = "String";
constexpr const char* kBool = "Bool";

void writeNumber(Encoder& encoder, double value, const char* type) {
    // JSON has no text for these values, while to_chars would write "inf" or "nan", so they are
    // refused before anything is written. The error names them after the type: negative infinity
    // as a Double becomes "-Double.infinity".
    if (!std::isfinite(value)) {
        std::string name = std::isnan(value) ? std::string(type) + ".nan"
                                             : std::string(value < 0 ? "-" : "") + type + ".infinity";
        throw EncodingError::invalidValue(
            name, {detail::materialise(EncodeAccess::path(encoder)), "Unable to encode " + name + " directly in JSON."});
    }
    char buffer[64];
    // The shortest form drops a zero fraction, so 1.0 is written as 1. decodeNumber takes integer
    // kinds too, so such text still decodes as a Double.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    EncodeAccess::writeScalar(encoder, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

}  // namespace

// ---- Integers -----------------------------------------------------------------------------------------

namespace detail {

// Flattened: the library's accessors are otherwise called out of line for every number.
[[gnu::flatten]] std::int64_t decodeSignedInteger(const Decoder& decoder, std::int64_t min, std::int64_t max,
                                                  const char* type) {
    const Node& node = expectKind(decoder, type, true, JsonKind::signedInteger);
    auto element = detail::element(node);
    std::int64_t value;
    switch (node.kind) {
        case JsonKind::signedInteger: value = element.get_int64().value_unsafe(); break;
        case JsonKind::unsignedInteger: throwDoesNotFit(decoder, type);  // above Int64.max
        default: {
            // A number written with a fraction or exponent counts when it is a whole number in range.
            double d = element.get_double().value_unsafe();
            // Both bounds are exact doubles and the upper one is excluded, because 2^63 is one
            // more than Int64.max and casting it would be undefined. The negated form also refuses
            // NaN. So 1e3 gives 1000, while 1.5 fails because its truncation is 1.
            if (!(d >= -0x1p63 && d < 0x1p63) || std::trunc(d) != d) throwDoesNotFit(decoder, type);
            value = static_cast<std::int64_t>(d);
        }
    }
    // Applies the range of the caller's narrower type: 300 is a valid Int64 but is refused for
    // Int8, whose max is 127. This is what makes the cast in Codable.h lossless.
    if (value < min || value > max) throwDoesNotFit(decoder, type);
    return value;
}

// Mirrors the signed version, with zero as the fixed lower bound, so only a maximum is passed.
[[gnu::flatten]] std::uint64_t decodeUnsignedInteger(const Decoder& decoder, std::uint64_t max, const char* type) {
    const Node& node = expectKind(decoder, type, true, JsonKind::unsignedInteger);
    auto element = detail::element(node);
    std::uint64_t value;
    switch (node.kind) {
        case JsonKind::unsignedInteger: value = element.get_uint64().value_unsafe(); break;
        case JsonKind::signedInteger: {
            std::int64_t signedValue = element.get_int64().value_unsafe();
            // Tested before the cast, which would turn -1 into 18446744073709551615. A small
            // positive number can also arrive as the signed kind and goes on from here.
            if (signedValue < 0) throwDoesNotFit(decoder, type);
            value = static_cast<std::uint64_t>(signedValue);
            break;
        }
        default: {
            double d = element.get_double().value_unsafe();
            // The limit of 2^64 is excluded for the same reason as 2^63 in the signed version. A
            // written -0.0 passes and gives 0, while -0.5 fails the lower bound.
            if (!(d >= 0 && d < 0x1p64) || std::trunc(d) != d) throwDoesNotFit(decoder, type);
            value = static_cast<std::uint64_t>(d);
        }
    }
    if (value > max) throwDoesNotFit(decoder, type);
    return value;
}

void encodeSignedInteger(std::int64_t value, Encoder& encoder) {
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room and its error code is not looked at.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    EncodeAccess::writeScalar(encoder, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

void encodeUnsignedInteger(std::uint64_t value, Encoder& encoder) {
    // UInt64.max also has 20 digits, so this buffer suffices as well.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    EncodeAccess::writeScalar(encoder, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

}  // namespace detail

// ---- Bool, floating point, String ---------------------------------------------------------------------

bool Codable<bool>::decode(const Decoder& decoder) {
    // Only JSON true and false are taken; the numbers 0 and 1 are type mismatches.
    const Node& node = expectKind(decoder, kBool, false, JsonKind::boolean);
    return detail::element(node).get_bool().value_unsafe();
}

void Codable<bool>::encode(const bool& value, Encoder& encoder) {
    EncodeAccess::writeScalar(encoder, value ? "true" : "false");
}

double Codable<double>::decode(const Decoder& decoder) { return decodeNumber(decoder, kDouble); }

void Codable<double>::encode(const double& value, Encoder& encoder) { writeNumber(encoder, value, "Double"); }

float Codable<float>::decode(const Decoder& decoder) {
    double value = decodeNumber(decoder, kFloat);
    // Compared as a double before narrowing, since casting a value beyond Float's range is
    // undefined. Only the magnitude is limited: digits beyond Float's precision are rounded away,
    // and a tiny value such as 1e-60 becomes 0.
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) throwDoesNotFit(decoder, kFloat);
    return static_cast<float>(value);
}

void Codable<float>::encode(const float& value, Encoder& encoder) {
    if (!std::isfinite(value)) {
        // Called only to throw with the name Float. Finite values must not take this path, because
        // widening changes the shortest text: 0.1f would be written as 0.10000000149011612.
        writeNumber(encoder, static_cast<double>(value), "Float");
        return;
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);  // shortest form of the float itself
    EncodeAccess::writeScalar(encoder, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

std::string Codable<std::string>::decode(const Decoder& decoder) { return std::string(decodeText(decoder, kString)); }

void Codable<std::string>::encode(const std::string& value, Encoder& encoder) {
    EncodeAccess::writeString(encoder, value);
}

void Codable<std::string_view>::encode(const std::string_view& value, Encoder& encoder) {
    EncodeAccess::writeString(encoder, value);
}

// ---- Date ----------------------------------------------------------------------------------------------

foundation::Date Codable<foundation::Date>::decode(const Decoder& decoder) {
    // The strategy decides which JSON kind is expected. The number and text readers are given
    // Double or String as the type name, so a wrong kind is reported under that name and not as
    // Date.
    const DateDecodingStrategy& strategy = *DecodeAccess::state(decoder)->options.dates;
    switch (strategy.kind) {
        case DateDecodingStrategy::Kind::deferredToDate:
            // The number is taken as seconds since the reference date, matching what the deferred
            // case of encode writes.
            return foundation::Date{decodeNumber(decoder, kDouble)};
        case DateDecodingStrategy::Kind::secondsSince1970:
            return foundation::Date::fromTimeIntervalSince1970(decodeNumber(decoder, kDouble));
        case DateDecodingStrategy::Kind::millisecondsSince1970:
            // Divided as a double, so parts of a second survive: 1500 gives 1.5 seconds.
            return foundation::Date::fromTimeIntervalSince1970(decodeNumber(decoder, kDouble) / 1000.0);
        case DateDecodingStrategy::Kind::iso8601: {
            std::optional<std::int64_t> seconds = detail::parseInternetDateTime(decodeText(decoder, kString));
            if (!seconds) {
                detail::throwDataCorrupted(DecodeAccess::path(decoder), "Expected date string to be ISO8601-formatted.");
            }
            return foundation::Date::fromTimeIntervalSince1970(static_cast<double>(*seconds));
        }
        case DateDecodingStrategy::Kind::custom:
            // The callback gets the decoder itself, with no kind check made first, so null and any
            // other JSON kind reach it.
            return strategy.custom(decoder);
    }
    // Reached only when the kind matches none of the cases above.
    return {};
}

void Codable<foundation::Date>::encode(const foundation::Date& value, Encoder& encoder) {
    const DateEncodingStrategy& strategy = *EncodeAccess::state(encoder).options.dates;
    switch (strategy.kind) {
        case DateEncodingStrategy::Kind::deferredToDate:
            // The three numeric strategies go through writeNumber, so a date holding infinity or
            // NaN throws under the name Double.
            writeNumber(encoder, value.timeIntervalSinceReferenceDate, "Double");
            return;
        case DateEncodingStrategy::Kind::secondsSince1970:
            writeNumber(encoder, value.timeIntervalSince1970(), "Double");
            return;
        case DateEncodingStrategy::Kind::millisecondsSince1970:
            writeNumber(encoder, value.timeIntervalSince1970() * 1000.0, "Double");
            return;
        case DateEncodingStrategy::Kind::iso8601: {
            // Rounds towards the earlier second on both sides of 1970: 1.9 becomes 1 and -0.5
            // becomes -1, where a plain cast would give 0. The fraction is not written.
            double seconds = std::floor(value.timeIntervalSince1970());
            std::optional<std::string> text;
            // Keeps the cast to an integer defined. Infinity and NaN fail these comparisons too,
            // so the text stays empty and they end in the error below, like a year the formatter
            // refuses.
            if (seconds >= -1e15 && seconds <= 1e15) text = detail::formatInternetDateTime(static_cast<std::int64_t>(seconds));
            if (!text) {
                throw EncodingError::invalidValue(
                    numberText(value.timeIntervalSinceReferenceDate),
                    {detail::materialise(EncodeAccess::path(encoder)), "Date is outside the years an ISO 8601 text can hold."});
            }
            EncodeAccess::writeString(encoder, *text);
            return;
        }
        case DateEncodingStrategy::Kind::custom:
            // The callback writes the value itself; nothing is added after it.
            strategy.custom(value, encoder);
            return;
    }
}

// ---- Data, URL, UUID -----------------------------------------------------------------------------------

foundation::Data Codable<foundation::Data>::decode(const Decoder& decoder) {
    std::optional<foundation::Data> data = foundation::Data::fromBase64(decodeText(decoder, kString));
    if (!data) detail::throwDataCorrupted(DecodeAccess::path(decoder), "Encountered Data is not valid Base64.");
    // The move is needed because *data refers into the optional, and returning it plainly would
    // copy the bytes.
    return std::move(*data);
}

void Codable<foundation::Data>::encode(const foundation::Data& value, Encoder& encoder) {
    EncodeAccess::writeString(encoder, value.base64EncodedString());
}

// Two failures are kept apart: JSON that is not a string is a type mismatch or a missing value,
// while a string that does not parse as a URL is corrupted data.
foundation::URL Codable<foundation::URL>::decode(const Decoder& decoder) {
    std::optional<foundation::URL> url = foundation::URL::fromString(decodeText(decoder, kString));
    if (!url) detail::throwDataCorrupted(DecodeAccess::path(decoder), "Invalid URL string.");
    return std::move(*url);
}

void Codable<foundation::URL>::encode(const foundation::URL& value, Encoder& encoder) {
    EncodeAccess::writeString(encoder, value.absoluteString());
}

foundation::UUID Codable<foundation::UUID>::decode(const Decoder& decoder) {
    // Text that does not parse ends in the corrupted-data error below, so no default UUID takes
    // its place.
    std::optional<foundation::UUID> uuid = foundation::UUID::fromString(decodeText(decoder, kString));
    if (!uuid) detail::throwDataCorrupted(DecodeAccess::path(decoder), "Attempted to decode UUID from invalid UUID string.");
    return *uuid;
}

void Codable<foundation::UUID>::encode(const foundation::UUID& value, Encoder& encoder) {
    EncodeAccess::writeString(encoder, value.uuidString());
}

}  // namespace coding
