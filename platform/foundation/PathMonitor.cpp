/*
 * Turns kernel network events into path reports and hands them to a handler on a chosen scheduler.
 * The system source runs a thread that treats netlink messages only as a hint to read the
 * interfaces again, and reports when the result differs from the last one. PathMonitor forwards
 * what its source reports through the scheduler, holding its state weakly so that queued work does
 * not keep it alive. Callbacks run with no mutex of these classes held, so they can call back in.
 */
#include "platform/foundation/PathMonitor.h"
#include "platform/foundation/WakefulWait.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace foundation {

namespace {

bool routable(const sockaddr* address) {
    if (!address) return false;
    // IPv4 counts without a further test, while IPv6 must be more than link-local, which an
    // interface can have without any network beyond its own link.
    if (address->sa_family == AF_INET) return true;
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        return !IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
    }
    return false;
}

NetworkPath readSystemPath() {
    NetworkPath path;
    ifaddrs* list = nullptr;
    // On failure the default path is returned, which is unsatisfied with no interfaces.
    if (::getifaddrs(&list) != 0) return path;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        const unsigned flags = it->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        if (!routable(it->ifa_addr)) continue;
        path.interfaces.emplace_back(it->ifa_name);
    }
    ::freeifaddrs(list);
    // getifaddrs gives one entry per address, so an interface with an IPv4 and a global IPv6
    // address is listed twice. Sorting puts the duplicates side by side for unique, and keeps a
    // mere change of order from looking like a new path.
    std::sort(path.interfaces.begin(), path.interfaces.end());
    path.interfaces.erase(std::unique(path.interfaces.begin(), path.interfaces.end()), path.interfaces.end());
    path.status = path.interfaces.empty() ? PathStatus::unsatisfied : PathStatus::satisfied;
    return path;
}

// The listening thread's descriptors, closed when both the source and the thread are done
// with them (the thread may outlive stop() when stop() is called from a report).
struct NetlinkLoop {
    int socket = -1;
    int wake = -1;
    ~NetlinkLoop() {
        if (socket >= 0) ::close(socket);
        if (wake >= 0) ::close(wake);
    }

    void run(const std::function<void(NetworkPath)>& onPath) const {
        NetworkPath last = readSystemPath();
        onPath(last);
        char buffer[16384];
        while (waitReadableUnlessWoken(wake, socket)) {
            // Drain the burst of messages one change produces, then look at the result once.
            while (::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
            }
            NetworkPath now = readSystemPath();
            // Many messages leave the usable interfaces as they were, such as a new route on a
            // listed interface; those are not reported.
            if (now != last) {
                last = now;
                onPath(now);
            }
        }
    }
};

class SystemPathSource final : public PathSource {
public:
    ~SystemPathSource() override { stop(); }

    void start(std::function<void(NetworkPath)> onPath) override {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) return;
        auto loop = std::make_shared<NetlinkLoop>();
        loop->wake = ::eventfd(0, EFD_CLOEXEC);
        loop->socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (loop->socket >= 0) {
            sockaddr_nl address{};
            address.nl_family = AF_NETLINK;
            address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE |
                                RTMGRP_IPV6_ROUTE;
            // Binding comes before the thread first reads the path, so a change in between waits
            // in the socket and causes another read.
            if (::bind(loop->socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(loop->socket);
                loop->socket = -1;  // no change reports; the current path is still reported once
            }
        }
        loop_ = loop;
        // The thread shares ownership of the loop, so the descriptors stay open until run()
        // returns, even after stop() has dropped its reference.
        thread_ = std::thread([loop, onPath = std::move(onPath)] { loop->run(onPath); });
    }

    void stop() override {
        // The thread is moved out and joined after the mutex is released; a report that calls
        // stop() during the join then finds nothing joinable and returns instead of deadlocking.
        std::thread thread;
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable()) return;
            const std::uint64_t one = 1;
            if (loop_->wake >= 0 && ::write(loop_->wake, &one, sizeof one) < 0) {
                // Nothing else wakes the thread; it ends with the process.
            }
            thread = std::move(thread_);
            loop_.reset();
        }
        // A report that calls stop() is running on this very thread, which cannot join itself, so
        // it is detached and ends once the report returns and the loop sees the wake.
        if (thread.get_id() == std::this_thread::get_id()) thread.detach();
        else thread.join();
    }

private:
    std::mutex mutex_;
    std::thread thread_;
    std::shared_ptr<NetlinkLoop> loop_;
};

}  // namespace

std::shared_ptr<PathSource> makeSystemPathSource() { return std::make_shared<SystemPathSource>(); }

void ManualPathSource::start(std::function<void(NetworkPath)> onPath) {
    std::optional<NetworkPath> current;
    {
        std::lock_guard lock(mutex_);
        onPath_ = onPath;
        current = current_;
    }
    // Called outside the lock, because the callback may call send() or stop(), which take the same
    // mutex.
    if (current) onPath(*current);
}

void ManualPathSource::stop() {
    std::lock_guard lock(mutex_);
    onPath_ = nullptr;
}

void ManualPathSource::send(NetworkPath path) {
    std::function<void(NetworkPath)> onPath;
    {
        std::lock_guard lock(mutex_);
        // Kept even while stopped, so the next start() can report it.
        current_ = path;
        onPath = onPath_;
    }
    if (onPath) onPath(std::move(path));
}

bool ManualPathSource::isStarted() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(onPath_);
}

// Owned by the monitor and referenced weakly by the scheduled work. The mutex guards handler,
// current and started; cancelled is atomic so that it can be checked without the lock.
struct PathMonitor::State {
    std::mutex mutex;
    std::function<void(const NetworkPath&)> handler;
    std::optional<NetworkPath> current;
    bool started = false;
    std::atomic<bool> cancelled{false};
};

PathMonitor::PathMonitor(std::shared_ptr<PathSource> source)
    : state_(std::make_shared<State>()), source_(std::move(source)) {}

PathMonitor::~PathMonitor() { cancel(); }

void PathMonitor::setPathUpdateHandler(std::function<void(const NetworkPath&)> handler) {
    std::lock_guard lock(state_->mutex);
    state_->handler = std::move(handler);
}

void PathMonitor::start(dispatch::AnyScheduler scheduler) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->started || state_->cancelled) return;
        state_->started = true;
    }
    std::weak_ptr<State> weak = state_;
    source_->start([weak, scheduler](NetworkPath path) {
        scheduler.schedule([weak, path = std::move(path)] {
            auto state = weak.lock();
            // Checked when the work runs, not when it is queued, so reports still waiting at
            // cancel() are dropped.
            if (!state || state->cancelled) return;
            std::function<void(const NetworkPath&)> handler;
            {
                std::lock_guard lock(state->mutex);
                state->current = path;
                handler = state->handler;
            }
            if (handler) handler(path);
        });
    });
}

void PathMonitor::cancel() {
    // The exchange lets only the first call go on, so the destructor's cancel() after an explicit
    // one does nothing.
    if (state_->cancelled.exchange(true)) return;
    bool started;
    {
        std::lock_guard lock(state_->mutex);
        started = state_->started;
    }
    if (started) source_->stop();
}

// Empty until the first report has run on the scheduler, not merely until start() returns.
std::optional<NetworkPath> PathMonitor::currentPath() const {
    std::lock_guard lock(state_->mutex);
    return state_->current;
}

}  // namespace foundation
