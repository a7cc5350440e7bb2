/*
 * Keeps a counter that says which session is current and tells listeners when it moves on. One
 * mutex guards the counter and the writes tied to it, another the listener list, and end() never
 * holds both.
 */
#include "NetworkKit/SessionEpoch.h"

#include <algorithm>

namespace kestrova {

const std::shared_ptr<SessionEpoch>& SessionEpoch::shared() {
    static const std::shared_ptr<SessionEpoch> epoch = std::make_shared<SessionEpoch>();
    return epoch;
}

SessionEpoch::Value SessionEpoch::current() const {
    std::lock_guard lock(writeMutex_);
    return value_;
}

void SessionEpoch::end() {
    {
        std::lock_guard lock(writeMutex_);
        ++value_;
    }
    // Strong references are collected first so that the callbacks run without the list's lock; a
    // listener may then call addListener without deadlock.
    std::vector<std::shared_ptr<Listener>> alive;
    {
        std::lock_guard lock(listenersMutex_);
        std::erase_if(listeners_, [](const auto& listener) { return listener.expired(); });
        for (const auto& listener : listeners_) {
            if (auto strong = listener.lock()) alive.push_back(std::move(strong));
        }
    }
    for (const auto& listener : alive) listener->sessionEpochEnded();
}

bool SessionEpoch::whileCurrent(Value epoch, const std::function<void()>& write) {
    // Held while `write` runs, so `write` must not call current() either: the mutex is not
    // recursive.
    std::lock_guard lock(writeMutex_);
    if (epoch != value_) return false;
    write();
    return true;
}

void SessionEpoch::addListener(std::weak_ptr<Listener> listener) {
    std::lock_guard lock(listenersMutex_);
    std::erase_if(listeners_, [](const auto& kept) { return kept.expired(); });
    listeners_.push_back(std::move(listener));
}

}  // namespace kestrova
