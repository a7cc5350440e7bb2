#pragma once
#include "platform/reactive/AnyPublisher.h"

namespace reactive {

// Fails each subscriber at once with the given error: `Fail<Feed, JobServiceError>(JobServiceError::unknown)`.
template <class Output, class Failure>
class Fail : public AnyPublisher<Output, Failure> {
public:
    explicit Fail(Failure error)
        : AnyPublisher<Output, Failure>(
              detail::sequencePublisher<Output, Failure>({}, true, Completion<Failure>::failure(std::move(error)))) {}
};

}  // namespace reactive
