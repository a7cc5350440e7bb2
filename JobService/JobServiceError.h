#pragma once
// The job service's one failure: callers cannot tell failures apart, only monitoring can.
#include <cstddef>
#include <exception>
#include <functional>

namespace kestrova {

class JobServiceError : public std::exception {
public:
    enum class Case { unknown };

    static JobServiceError unknown() { return JobServiceError(); }
    Case value() const { return Case::unknown; }

    const char* what() const noexcept override { return "JobServiceError.unknown"; }
    bool operator==(const JobServiceError&) const { return true; }
};

}  // namespace kestrova

template <>
struct std::hash<kestrova::JobServiceError> {
    std::size_t operator()(const kestrova::JobServiceError&) const noexcept { return 0; }
};
