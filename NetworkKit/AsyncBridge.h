#pragma once
// Waits for a publisher's first value: returns it, throws the publisher's failure, or throws
// AsyncError when it finished without a value. Blocks the calling thread, so never call it on
// the thread that has to deliver the value.
#include <exception>

#include "platform/reactive/AnyPublisher.h"

namespace kestrova {

class AsyncError : public std::exception {
public:
    enum class Code { finishedWithoutValue };
    explicit AsyncError(Code code = Code::finishedWithoutValue) : code_(code) {}
    Code code() const { return code_; }
    const char* what() const noexcept override { return "AsyncError.finishedWithoutValue"; }
    bool operator==(const AsyncError&) const = default;

private:
    Code code_;
};

template <class Output, class Failure>
Output async(const reactive::AnyPublisher<Output, Failure>& publisher) {
    auto future = publisher.async();
    try {
        return future.get();
    } catch (const reactive::PublisherFailure<Failure>& failure) {
        throw failure.error;
    } catch (const reactive::FinishedWithoutValue&) {
        throw AsyncError(AsyncError::Code::finishedWithoutValue);
    }
}

}  // namespace kestrova
