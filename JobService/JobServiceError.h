#pragma once
// The job service's one failure: callers cannot tell failures apart, only monitoring can, with one
// exception a change needs: whether the server may still carry the change out. A save, a dismiss
// or an application whose answer never came and whose read-back did not show it made is not a
// refusal: its outcome stays open until a later read shows it. That is a fact beside the one case,
// not a case of its own, so every failure still compares equal.
#include <cstddef>
#include <exception>
#include <functional>

namespace kestrova {

class JobServiceError : public std::exception {
public:
    enum class Case { unknown };

    static JobServiceError unknown() { return JobServiceError(false); }
    // A change sent whose answer was lost, and which the server did not hold yet when read back.
    static JobServiceError outcomeUnknown() { return JobServiceError(true); }
    // An application sent again with another content after its first send's answer was lost: the
    // platform holds the first send's, which an application cannot be changed from. Not sent.
    static JobServiceError keptAsFirstSent() {
        JobServiceError error(false);
        error.keptAsFirstSent_ = true;
        return error;
    }
    Case value() const { return Case::unknown; }
    bool isOutcomeUnknown() const { return outcomeUnknown_; }
    bool isKeptAsFirstSent() const { return keptAsFirstSent_; }

    const char* what() const noexcept override { return "JobServiceError.unknown"; }
    bool operator==(const JobServiceError&) const { return true; }

private:
    explicit JobServiceError(bool outcomeUnknown) : outcomeUnknown_(outcomeUnknown) {}
    bool outcomeUnknown_ = false;
    bool keptAsFirstSent_ = false;
};

}  // namespace kestrova

template <>
struct std::hash<kestrova::JobServiceError> {
    std::size_t operator()(const kestrova::JobServiceError&) const noexcept { return 0; }
};
