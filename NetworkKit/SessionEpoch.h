#pragma once
// Which student the request pipeline works for. Every change of hands of the session (a logout,
// another sign-in) ends the current epoch; what the pipeline does on the student's behalf without
// being asked (a token refresh) belongs to the epoch it started in, and once that epoch has ended it
// writes nothing: no token, no web session, no notification.
//
// The app ends the epoch before it clears the stored token: a write made under `whileCurrent` then
// either lands before the clear, which removes it, or is not made at all.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kestrova {

class SessionEpoch {
public:
    using Value = std::uint64_t;

    // Told after each end, outside every lock of the epoch.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void sessionEpochEnded() = 0;
    };

    // The process's epoch: the live network follows it and the app's session ends it.
    static const std::shared_ptr<SessionEpoch>& shared();

    Value current() const;
    // Starts a new epoch, once any write running under `whileCurrent` has landed, then tells the
    // listeners that are still alive.
    void end();
    // Runs `write` only while `epoch` is the current one, and no end starts before it returns.
    // False when the epoch had ended and nothing ran. `write` must not end the epoch.
    bool whileCurrent(Value epoch, const std::function<void()>& write);
    // Held weakly.
    void addListener(std::weak_ptr<Listener> listener);

private:
    mutable std::mutex writeMutex_;  // the epoch's value, and the writes made under it
    Value value_ = 0;
    std::mutex listenersMutex_;
    std::vector<std::weak_ptr<Listener>> listeners_;
};

}  // namespace kestrova
