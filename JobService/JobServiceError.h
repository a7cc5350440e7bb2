#pragma once
// The job service's one failure: callers cannot tell failures apart, only monitoring can, with the
// exceptions a change needs: whether the server may still carry the change out, whether the server
// said anything about it at all, and, for an application the platform refused because one to the
// ad exists already, whose body that one is.
// A save, a dismiss or an application whose answer never came, and which no read showed made, is
// not a refusal: its outcome stays open until the server answers a send of it. Those are facts
// beside the one case, not cases of their own, so every failure still compares equal.
#include <cstddef>
#include <exception>
#include <functional>

namespace kestrova {

class JobServiceError : public std::exception {
public:
    enum class Case { unknown };

    static JobServiceError unknown() { return JobServiceError(); }
    // A change sent whose answer was lost, and which nothing read since shows made or refused.
    static JobServiceError outcomeUnknown() {
        JobServiceError error;
        error.outcomeUnknown_ = true;
        return error;
    }
    // The same, where a read of the server answered since and showed another state than the one the
    // change asked for: the read was made, and proves nothing (it may have come before the server
    // acted), yet it is not a read that found no server.
    static JobServiceError outcomeUnknownAfterRead() {
        JobServiceError error = outcomeUnknown();
        error.readAnswered_ = true;
        return error;
    }
    // A call the server said nothing about: not reached, failed (5xx) or not handled now (429). Told
    // apart so that, after a send whose answer was lost, it is not taken for a refusal.
    static JobServiceError unanswered() {
        JobServiceError error;
        error.unanswered_ = true;
        return error;
    }
    // An application she changed after an earlier send's answer was lost: the platform refused the
    // changed one, as it holds one to the ad already, and what it holds is that earlier send's body.
    static JobServiceError keptAsFirstSent() {
        JobServiceError error;
        error.keptAsFirstSent_ = true;
        return error;
    }
    // The platform refused the application, as it holds one to the ad already, and that one is none
    // of the bodies sent from here (made elsewhere, or before this program's run).
    static JobServiceError alreadyApplied() {
        JobServiceError error;
        error.alreadyApplied_ = true;
        return error;
    }
    Case value() const { return Case::unknown; }
    bool isOutcomeUnknown() const { return outcomeUnknown_; }
    // An unknown outcome whose read answered (outcomeUnknownAfterRead).
    bool isReadAnswered() const { return readAnswered_; }
    bool isUnanswered() const { return unanswered_ || outcomeUnknown_; }
    bool isKeptAsFirstSent() const { return keptAsFirstSent_; }
    bool isAlreadyApplied() const { return alreadyApplied_; }

    const char* what() const noexcept override { return "JobServiceError.unknown"; }
    bool operator==(const JobServiceError&) const { return true; }

private:
    JobServiceError() = default;
    bool outcomeUnknown_ = false;
    bool unanswered_ = false;
    bool readAnswered_ = false;
    bool keptAsFirstSent_ = false;
    bool alreadyApplied_ = false;
};

}  // namespace kestrova

template <>
struct std::hash<kestrova::JobServiceError> {
    std::size_t operator()(const kestrova::JobServiceError&) const noexcept { return 0; }
};
