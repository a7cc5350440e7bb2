#pragma once
// A process-wide broadcast of named notifications. Delivery is synchronous, on the posting
// thread, to the observers registered when the post starts, in registration order.
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/Notification.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"

namespace foundation {

namespace detail {
struct NotificationCenterState;
struct NotificationObserverEntry;
}  // namespace detail

// Keeps an observer registered; removes it when destroyed or on remove(). Once removal returns,
// the callback does not run again and is not running on another thread (a callback that removes
// its own observer finishes normally).
class NotificationObserverToken {
public:
    NotificationObserverToken() = default;
    NotificationObserverToken(NotificationObserverToken&&) noexcept = default;
    NotificationObserverToken& operator=(NotificationObserverToken&& other) noexcept;
    NotificationObserverToken(const NotificationObserverToken&) = delete;
    NotificationObserverToken& operator=(const NotificationObserverToken&) = delete;
    ~NotificationObserverToken();

    void remove();
    bool isActive() const { return entry_ != nullptr; }

private:
    friend class NotificationCenter;
    NotificationObserverToken(std::weak_ptr<detail::NotificationCenterState> center,
                              std::shared_ptr<detail::NotificationObserverEntry> entry)
        : center_(std::move(center)), entry_(std::move(entry)) {}

    std::weak_ptr<detail::NotificationCenterState> center_;
    std::shared_ptr<detail::NotificationObserverEntry> entry_;
};

class NotificationCenter {
public:
    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process's default centre (`default` is a C++ keyword).
    static NotificationCenter& defaultCenter();

    void post(const Notification& notification);
    void post(Notification::Name name, std::shared_ptr<void> object = nullptr, NotificationUserInfo userInfo = {});

    // name nullopt observes every name; a non-null object observes only posts from that sender.
    [[nodiscard]] NotificationObserverToken addObserver(std::optional<Notification::Name> name,
                                                        std::function<void(const Notification&)> callback,
                                                        const void* object = nullptr);

    // Each subscription observes until cancelled; values arrive on the posting thread, one at a
    // time: a post from another thread while one is being delivered is handed to the delivering
    // thread, which sends it next, so the subscriber never sees overlapping calls.
    reactive::AnyPublisher<Notification, reactive::Never> publisher(std::optional<Notification::Name> name,
                                                                    const void* object = nullptr);

private:
    static NotificationObserverToken addObserverTo(const std::shared_ptr<detail::NotificationCenterState>& state,
                                                   std::optional<Notification::Name> name,
                                                   std::function<void(const Notification&)> callback,
                                                   const void* object);

    std::shared_ptr<detail::NotificationCenterState> state_;
};

}  // namespace foundation
