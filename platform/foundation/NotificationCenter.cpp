/*
 * Delivers notifications synchronously to observers kept in a shared list. A post copies the
 * matching entries under the centre's mutex, then calls them with no lock held, counting each call
 * in its entry. Removal unlinks the entry, marks it inactive and waits for calls on other threads
 * to finish. The centre's mutex and an entry's mutex are taken one after the other, not nested.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace foundation {

namespace detail {

// Shared by the list, the token and posts under way, so it outlives its removal while a callback
// runs. The mutex guards active and inFlight; the other fields are set before the entry is listed
// and then only read.
struct NotificationObserverEntry {
    std::optional<Notification::Name> name;
    const void* object = nullptr;
    std::function<void(const Notification&)> callback;

    std::mutex mutex;
    std::condition_variable idle;
    bool active = true;
    int inFlight = 0;
};

struct NotificationCenterState {
    std::mutex mutex;
    std::vector<std::shared_ptr<NotificationObserverEntry>> observers;
};

}  // namespace detail

namespace {

// Entries whose callback runs on this thread now, so removing one from inside its own
// callback does not wait for itself.
thread_local std::vector<const detail::NotificationObserverEntry*> deliveringOnThisThread;

void deactivate(detail::NotificationObserverEntry& entry) {
    // Counts this thread's own nested calls of the entry. If a callback posts again and the inner
    // call removes the observer, own and inFlight are both 2 and the wait ends at once; waiting
    // for 0 would block forever.
    const auto own = static_cast<int>(
        std::count(deliveringOnThisThread.begin(), deliveringOnThisThread.end(), &entry));
    std::unique_lock lock(entry.mutex);
    entry.active = false;
    entry.idle.wait(lock, [&] { return entry.inFlight <= own; });
}

}  // namespace

NotificationObserverToken& NotificationObserverToken::operator=(NotificationObserverToken&& other) noexcept {
    if (this != &other) {
        remove();
        center_ = std::move(other.center_);
        entry_ = std::move(other.entry_);
    }
    return *this;
}

NotificationObserverToken::~NotificationObserverToken() { remove(); }

void NotificationObserverToken::remove() {
    if (!entry_) return;
    // Emptying the token first makes a second remove() a no-op, and the local reference keeps the
    // callback from being destroyed under the centre's mutex.
    auto entry = std::move(entry_);
    entry_.reset();
    if (auto center = center_.lock()) {
        std::lock_guard lock(center->mutex);
        auto& list = center->observers;
        list.erase(std::remove(list.begin(), list.end(), entry), list.end());
    }
    // Unlinking alone is not enough, since a post may already hold this entry among its copied
    // targets.
    deactivate(*entry);
}

NotificationCenter::NotificationCenter() : state_(std::make_shared<detail::NotificationCenterState>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter();  // never destroyed: outlives every static token
    return *center;
}

void NotificationCenter::post(Notification::Name name, std::shared_ptr<void> object, NotificationUserInfo userInfo) {
    post(Notification{std::move(name), std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<detail::NotificationObserverEntry>> targets;
    {
        std::lock_guard lock(state_->mutex);
        for (const auto& entry : state_->observers) {
            if (entry->name && *entry->name != notification.name) continue;
            // A post without a sender compares as null here, so it skips observers that asked for
            // a particular object.
            if (entry->object && entry->object != notification.object.get()) continue;
            targets.push_back(entry);
        }
    }
    for (const auto& entry : targets) {
        {
            std::lock_guard lock(entry->mutex);
            if (!entry->active) continue;
            ++entry->inFlight;
        }
        deliveringOnThisThread.push_back(entry.get());
        // The destructor undoes the count even when the callback throws; otherwise a later removal
        // could wait forever. Nested deliveries end in reverse order, so pop_back takes off this
        // call's entry.
        struct Done {
            detail::NotificationObserverEntry& entry;
            ~Done() {
                deliveringOnThisThread.pop_back();
                std::lock_guard lock(entry.mutex);
                --entry.inFlight;
                entry.idle.notify_all();
            }
        } done{*entry};
        entry->callback(notification);
    }
}

NotificationObserverToken NotificationCenter::addObserver(std::optional<Notification::Name> name,
                                                          std::function<void(const Notification&)> callback,
                                                          const void* object) {
    return addObserverTo(state_, std::move(name), std::move(callback), object);
}

NotificationObserverToken NotificationCenter::addObserverTo(const std::shared_ptr<detail::NotificationCenterState>& state,
                                                            std::optional<Notification::Name> name,
                                                            std::function<void(const Notification&)> callback,
                                                            const void* object) {
    auto entry = std::make_shared<detail::NotificationObserverEntry>();
    entry->name = std::move(name);
    entry->object = object;
    entry->callback = std::move(callback);
    {
        std::lock_guard lock(state->mutex);
        state->observers.push_back(entry);
    }
    return NotificationObserverToken(state, std::move(entry));
}

}  // namespace foundation
