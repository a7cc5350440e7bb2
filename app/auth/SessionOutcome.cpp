#include "app/auth/SessionOutcome.h"

#include <atomic>
#include <memory>

namespace kestrova {

reactive::AnyPublisher<SessionOutcome, reactive::Never> oneOutcome(
    const reactive::AnyPublisher<SessionOutcome, RetrieveSessionError>& check) {
    auto seen = std::make_shared<std::atomic<bool>>(false);
    return check.materialize()
        .compactMap([seen](const reactive::Event<SessionOutcome, RetrieveSessionError>& event)
                        -> std::optional<SessionOutcome> {
            if (event.isValue()) {
                seen->store(true);
                return event.value();
            }
            if (event.isFailure()) {
                seen->store(true);
                return SessionOutcome{SessionOutcome::Kind::failure, {}, {}, {}, event.error()};
            }
            if (seen->load()) return std::nullopt;
            return SessionOutcome{SessionOutcome::Kind::noValue, {}, {}, {}, {}};
        })
        .eraseToAnyPublisher();
}

}  // namespace kestrova
