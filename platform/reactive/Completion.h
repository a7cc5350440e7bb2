#pragma once
#include <optional>
#include <stdexcept>
#include <utility>

namespace reactive {

// Converts to the `finished` completion of any failure type: `subject.send(reactive::finished)`.
struct FinishedTag {};
inline constexpr FinishedTag finished{};

// How a publisher ended: finished normally, or failed with one Failure.
template <class Failure>
class Completion {
public:
    Completion(FinishedTag) {}  // NOLINT: implicit on purpose
    static Completion finished() { return Completion(FinishedTag{}); }
    static Completion failure(Failure error) { return Completion(std::move(error)); }

    bool isFinished() const { return !error_.has_value(); }
    bool isFailure() const { return error_.has_value(); }
    const Failure& error() const {
        if (!error_) throw std::logic_error("Completion::error() on a finished completion");
        return *error_;
    }

    friend bool operator==(const Completion& a, const Completion& b) { return a.error_ == b.error_; }

private:
    explicit Completion(Failure error) : error_(std::move(error)) {}
    std::optional<Failure> error_;
};

}  // namespace reactive
