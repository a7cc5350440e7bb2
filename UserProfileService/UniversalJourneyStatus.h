/*
 * Maps the student's chosen goal between an enumerator and the long name used for it in coded
 * data. One table feeds the text lookup, the reverse lookup and the Codable specialization, so the
 * three cannot drift apart. One form wraps the value for sending and the other for reading, and
 * the error type separates notFilled from unknown.
 */
#pragma once
// The goal the student chose for the app, its forms and the error of reading it.
#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/coding/Codable.h"
#include "platform/coding/RawValue.h"

namespace kestrova {

enum class UniversalJourneyStatus { knowYourSelf, exploreMarket, createOpportunities };

// Each enumerator needs its row: one added to the enum alone would have no text to match or to
// write. The table must stay a compile-time constant because it is also a template argument below.
inline constexpr std::array kUniversalJourneyStatusCases{
    coding::RawCase<UniversalJourneyStatus, std::string_view>{"UNIVERSAL_JOURNEY_STATUS_KNOW_YOURSELF",
                                                              UniversalJourneyStatus::knowYourSelf},
    coding::RawCase<UniversalJourneyStatus, std::string_view>{"UNIVERSAL_JOURNEY_STATUS_EXPLORE_MARKET",
                                                              UniversalJourneyStatus::exploreMarket},
    coding::RawCase<UniversalJourneyStatus, std::string_view>{"UNIVERSAL_JOURNEY_STATUS_CREATE_OPPORTUNITIES",
                                                              UniversalJourneyStatus::createOpportunities},
};

// Exact, case-sensitive match.
inline std::optional<UniversalJourneyStatus> universalJourneyStatus(std::string_view rawValue) {
    // Text outside the table, such as "EXPLORE_MARKET" without its prefix, gives an empty
    // optional.
    return coding::caseForRawValue(kUniversalJourneyStatusCases, rawValue);
}
inline std::string_view rawValue(UniversalJourneyStatus status) {
    return coding::rawValueOf(kUniversalJourneyStatusCases, status);
}

struct SetUniversalJourneyStatusForm {
    UniversalJourneyStatus status;
    void encode(coding::Encoder& encoder) const;
};

struct GetUniversalJourneyStatusResponse {
    UniversalJourneyStatus status;
    static GetUniversalJourneyStatusResponse decode(const coding::Decoder& decoder);
};

class GetUniversalJourneyStatusError : public std::exception {
public:
    enum class Kind { notFilled, unknown };
    static GetUniversalJourneyStatusError notFilled() { return GetUniversalJourneyStatusError(Kind::notFilled); }
    static GetUniversalJourneyStatusError unknown() { return GetUniversalJourneyStatusError(Kind::unknown); }
    Kind kind() const { return kind_; }
    bool operator==(const GetUniversalJourneyStatusError& other) const { return kind_ == other.kind_; }
    // Both results are string literals, so the pointer stays valid even after the error object is
    // gone.
    const char* what() const noexcept override {
        return kind_ == Kind::notFilled ? "GetUniversalJourneyStatusError.notFilled"
                                        : "GetUniversalJourneyStatusError.unknown";
    }

private:
    explicit GetUniversalJourneyStatusError(Kind kind) : kind_(kind) {}
    Kind kind_;
};

}  // namespace kestrova

template <>
struct coding::Codable<kestrova::UniversalJourneyStatus> : coding::RawValueCodable<kestrova::kUniversalJourneyStatusCases> {};

// Equality looks at the kind alone and so does the hash: equal errors hash alike, notFilled to 0
// and unknown to 1.
template <>
struct std::hash<kestrova::GetUniversalJourneyStatusError> {
    std::size_t operator()(const kestrova::GetUniversalJourneyStatusError& e) const noexcept { return static_cast<std::size_t>(e.kind()); }
};
