#pragma once
// The one table form for enumerations with raw values (integers or texts), with its two lookups;
// light enough for any header. platform/coding/RawValue.h makes such a table Codable.
//
//     enum class Trait { userId, sessionId };
//     inline constexpr std::array kTraitCases{coding::RawCase<Trait, std::string_view>{"userId", Trait::userId},
//                                             coding::RawCase<Trait, std::string_view>{"sessionId", Trait::sessionId}};
//     coding::caseForRawValue(kTraitCases, std::string_view("userId"))  // std::optional<Trait>
//     coding::rawValueOf(kTraitCases, Trait::sessionId)                 // "sessionId"
//
// Matching is exact (case-sensitive for texts). Every case has exactly one row; a test per table
// (every case round-trips) keeps it whole.
#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>

namespace coding {

template <class E, class Raw = int>
struct RawCase {
    using Enum = E;
    using RawValue = Raw;
    Raw rawValue;
    E value;
};

template <class E, class Raw, std::size_t N>
constexpr std::optional<E> caseForRawValue(const std::array<RawCase<E, Raw>, N>& table, const Raw& raw) {
    for (const auto& entry : table)
        if (entry.rawValue == raw) return entry.value;
    return std::nullopt;
}

// The raw value of a case; a case missing from the table is a programming error (std::logic_error).
template <class E, class Raw, std::size_t N>
constexpr Raw rawValueOf(const std::array<RawCase<E, Raw>, N>& table, E value) {
    for (const auto& entry : table)
        if (entry.value == value) return entry.rawValue;
    throw std::logic_error("coding: enumeration case without a raw value");
}

}  // namespace coding
