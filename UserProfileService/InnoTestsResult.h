/*
 * Models what is known about each of two tests. A decoded response yields a result value, which
 * can be wrapped in a state that holds either that result or one of two markers without data. Both
 * states travel together in one pair, so one test can be disabled while the other has a result.
 * The error type carries only a kind, and equality and hashing both rest on it.
 */
#pragma once
// Results of the two branded online tests, the state each test is shown in, and the form that
// opens a test's page.
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "models/ProtobufTimestamp/ProtobufTimestamp.h"
#include "platform/coding/Codable.h"
#include "platform/foundation/URL.h"

namespace kestrova {

struct ProfessionalValuesResult {
    std::string name;
    std::int64_t value = 0;
    static ProfessionalValuesResult decode(const coding::Decoder& decoder);
    bool operator==(const ProfessionalValuesResult&) const = default;
};

struct OrlennaResult {
    std::vector<ProfessionalValuesResult> professionalValuesResults;
    ProtobufTimestamp createTime;
    foundation::URL resultUri;
    static OrlennaResult decode(const coding::Decoder& decoder);
    bool operator==(const OrlennaResult&) const = default;
};

struct TavinResult {
    std::string name;
    std::string description;
    ProtobufTimestamp createTime;
    foundation::URL resultUri;
    static TavinResult decode(const coding::Decoder& decoder);
    bool operator==(const TavinResult&) const = default;
};

struct GetOrlennaResultResponse {
    OrlennaResult result;
    static GetOrlennaResultResponse decode(const coding::Decoder& decoder);
};

struct GetTavinResultResponse {
    TavinResult result;
    static GetTavinResultResponse decode(const coding::Decoder& decoder);
};

// result, disabled (not offered), empty (offered, nothing fetched).
template <class Result>
class InnoTestState {
public:
    // The markers are separate empty types so that the variant can tell them apart; two values of
    // the same marker are always equal.
    struct Disabled {
        bool operator==(const Disabled&) const = default;
    };
    struct Empty {
        bool operator==(const Empty&) const = default;
    };
    static InnoTestState result(Result value) { return InnoTestState(std::move(value)); }
    static InnoTestState disabled() { return InnoTestState(Disabled{}); }
    static InnoTestState empty() { return InnoTestState(Empty{}); }

    // Null when the state is disabled or empty. The pointer refers into this object, so it must
    // not outlive the state or be kept across an assignment to it.
    const Result* resultValue() const { return std::get_if<Result>(&state_); }
    bool isDisabled() const { return std::holds_alternative<Disabled>(state_); }
    bool isEmpty() const { return std::holds_alternative<Empty>(state_); }
    // Compares the alternative held first and the result only when both hold one, so empty and
    // disabled are never equal.
    bool operator==(const InnoTestState&) const = default;

private:
    // Private, so a new state has to come from one of the three factories; there is no default
    // state.
    explicit InnoTestState(std::variant<Result, Disabled, Empty> state) : state_(std::move(state)) {}
    std::variant<Result, Disabled, Empty> state_;
};

using OrlennaState = InnoTestState<OrlennaResult>;
using TavinState = InnoTestState<TavinResult>;

// Both members must be given on construction, as neither has a default constructor.
struct InnoTestsResult {
    OrlennaState orlennaState;
    TavinState tavinState;
};

class GetInnoTestsError : public std::exception {
public:
    enum class Kind { empty, unknown };
    explicit GetInnoTestsError(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }
    bool operator==(const GetInnoTestsError& other) const { return kind_ == other.kind_; }
    // The text is the same for both kinds; callers that need to tell them apart must use kind().
    const char* what() const noexcept override { return "GetInnoTestsError"; }

private:
    Kind kind_;
};

// Written into the page's query, keys as they are.
struct InnoToolsForm {
    std::string token;
    bool webview = true;
    std::string redirect;
    void encode(coding::Encoder& encoder) const;
};

}  // namespace kestrova

template <>
struct std::hash<kestrova::GetInnoTestsError> {
    // Hashes the same field that operator== compares, so equal errors hash alike: empty gives 0
    // and unknown gives 1.
    std::size_t operator()(const kestrova::GetInnoTestsError& e) const noexcept { return static_cast<std::size_t>(e.kind()); }
};
