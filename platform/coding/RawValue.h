#pragma once
// Enumerations that travel as a raw value (an integer or a text), through one table per enumeration:
//
//     enum class ApplyType { unspecified, twoClicksApply, fastApply, external };
//     inline constexpr std::array kApplyTypeCases{
//         coding::RawCase<ApplyType>{0, ApplyType::unspecified}, coding::RawCase<ApplyType>{1, ApplyType::twoClicksApply},
//         coding::RawCase<ApplyType>{2, ApplyType::fastApply}, coding::RawCase<ApplyType>{3, ApplyType::external}};
//     template <> struct coding::Codable<ApplyType> : coding::RawValueCodable<kApplyTypeCases> {};
//
//     coding::caseForRawValue(kApplyTypeCases, 2)   // std::optional<ApplyType>
//     coding::rawValueOf(kApplyTypeCases, ApplyType::fastApply)  // 2
//
// The table and its lookups are in RawCase.h, for headers that need no coding. Text raw values
// use std::string_view as the raw type. A raw value without a case fails with
// dataCorrupted "Cannot initialize ApplyType from invalid Int value 7".
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"
#include "platform/coding/RawCase.h"

namespace coding {

namespace detail {
// What a raw value is read as: text raw values as std::string, numbers as themselves.
template <class Raw>
using RawWireType = std::conditional_t<std::is_same_v<Raw, std::string_view>, std::string, Raw>;

template <class Raw>
std::string rawValueText(const Raw& raw) {
    if constexpr (std::is_arithmetic_v<Raw>) return std::to_string(raw);
    else return std::string(raw);
}
}  // namespace detail

// Decodes an enumeration from its raw value with any lookup (Raw -> std::optional<E>).
template <class E, class Raw, class Lookup>
E decodeRawValue(const Decoder& decoder, Lookup&& lookup) {
    using Wire = detail::RawWireType<Raw>;
    auto single = decoder.singleValueContainer();
    Wire raw = single.decode<Wire>();
    if (std::optional<E> value = lookup(Raw(raw))) return *value;
    throw single.dataCorruptedError("Cannot initialize " + typeName<E>() + " from invalid " + typeName<Wire>() +
                                    " value " + detail::rawValueText(raw));
}

template <class Raw>
void encodeRawValue(Encoder& encoder, const Raw& raw) {
    encoder.singleValueContainer().encode(detail::RawWireType<Raw>(raw));
}

// Codable through a table of RawCase values with static storage.
template <const auto& Table>
struct RawValueCodable {
    using Entry = typename std::remove_cvref_t<decltype(Table)>::value_type;
    using E = typename Entry::Enum;
    using Raw = typename Entry::RawValue;

    static E decode(const Decoder& decoder) {
        return decodeRawValue<E, Raw>(decoder, [](const Raw& raw) { return caseForRawValue(Table, raw); });
    }
    static void encode(const E& value, Encoder& encoder) { encodeRawValue(encoder, rawValueOf(Table, value)); }
};

}  // namespace coding
