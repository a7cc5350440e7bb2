#pragma once
#include <functional>

#include "platform/reactive/AnyPublisher.h"

namespace reactive {

// Calls the factory anew for every subscription and subscribes to what it returns, so the work
// of an otherwise eager publisher (a Future) runs once per subscriber:
//     Deferred([=] { return Future<Token, KeychainError>(...); })
template <class Output, class Failure>
class Deferred : public AnyPublisher<Output, Failure> {
public:
    template <class Fn>
    explicit Deferred(Fn makePublisher)
        : AnyPublisher<Output, Failure>([makePublisher = std::move(makePublisher)](SubscriberPtr<Output, Failure> s) mutable {
              AnyPublisher<Output, Failure> publisher = makePublisher();
              publisher.subscribe(std::move(s));
          }) {}
};

template <class Fn>
Deferred(Fn) -> Deferred<OutputOf<detail::ResultOf<Fn>>, FailureOf<detail::ResultOf<Fn>>>;

}  // namespace reactive
