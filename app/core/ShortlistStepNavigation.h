#pragma once
// Where the job-alert and shortlist subscription step sends the student: the shortlist-enabled
// flow, the shortlist onboarding, or the end of the criteria flow. One value for the step's model
// (shortlist) and the criteria flow that hosts the step, which know nothing of each other.
#include <variant>

namespace kestrova {

struct ShortlistStepNavigation {
    struct ShortlistEnabled {
        bool operator==(const ShortlistEnabled&) const = default;
    };
    struct ShortlistOnboarding {
        bool operator==(const ShortlistOnboarding&) const = default;
    };
    struct Finish {
        bool operator==(const Finish&) const = default;
    };
    std::variant<ShortlistEnabled, ShortlistOnboarding, Finish> value;

    static ShortlistStepNavigation shortlistEnabled() { return {ShortlistEnabled{}}; }
    static ShortlistStepNavigation shortlistOnboarding() { return {ShortlistOnboarding{}}; }
    static ShortlistStepNavigation finish() { return {Finish{}}; }
    bool operator==(const ShortlistStepNavigation&) const = default;
};

}  // namespace kestrova
