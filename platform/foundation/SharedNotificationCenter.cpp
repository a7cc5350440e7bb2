#include "platform/foundation/SharedNotificationCenter.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/foundation/Paths.h"
#include "platform/foundation/WakefulWait.h"

namespace foundation {

namespace {

namespace fs = std::filesystem;

bool isFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// The folder of the names' files; created on demand. Empty when it cannot be.
fs::path notificationsFolder() {
    std::error_code error;
    const fs::path folder = kestrovaHome() / "notifications";
    fs::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "kestrova: notifications folder %s: %s\n", folder.c_str(), error.message().c_str());
        return {};
    }
    return folder;
}

// What the watching thread and the deliveries share: the callback stays reachable while a
// delivery is queued, and goes quiet when the observation ends.
struct Delivery {
    dispatch::DispatchQueue queue;
    std::function<void()> callback;
    std::atomic<bool> ended{false};
    std::atomic<bool> queued{false};

    Delivery(dispatch::DispatchQueue q, std::function<void()> c) : queue(std::move(q)), callback(std::move(c)) {}

    static void tell(const std::shared_ptr<Delivery>& delivery) {
        // One delivery waiting is enough: a later post asks to look again at what it will read.
        if (delivery->queued.exchange(true)) return;
        delivery->queue.async([delivery] {
            delivery->queued = false;
            if (!delivery->ended) delivery->callback();
        });
    }
};

class InotifyObservation final : public SharedNotificationCenter::Observation {
public:
    InotifyObservation(int inotify, int wake, std::string name, std::shared_ptr<Delivery> delivery)
        : inotify_(inotify), wake_(wake), delivery_(std::move(delivery)) {
        thread_ = std::thread([inotify = inotify_, wake = wake_, name = std::move(name), delivery = delivery_] {
            watch(inotify, wake, name, delivery);
        });
    }
    ~InotifyObservation() override {
        delivery_->ended = true;
        const std::uint64_t one = 1;
        if (::write(wake_, &one, sizeof one) < 0) {
            // The eventfd cannot be full: a failed write leaves nothing else to do.
        }
        if (thread_.joinable()) thread_.join();
        ::close(inotify_);
        ::close(wake_);
    }
    InotifyObservation(const InotifyObservation&) = delete;
    InotifyObservation& operator=(const InotifyObservation&) = delete;

private:
    static void watch(int inotify, int wake, const std::string& name, const std::shared_ptr<Delivery>& delivery) {
        alignas(inotify_event) char buffer[4096];
        while (waitReadableUnlessWoken(wake, inotify)) {
            const ssize_t length = ::read(inotify, buffer, sizeof buffer);
            if (length < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                return;
            }
            bool posted = false;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // The kernel's queue overflowed: any name may have been posted.
                if (event->mask & IN_Q_OVERFLOW) posted = true;
                if (event->len > 0 && name == event->name) posted = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
            if (posted) Delivery::tell(delivery);
        }
    }

    int inotify_;
    int wake_;
    std::shared_ptr<Delivery> delivery_;
    std::thread thread_;
};

}  // namespace

void SharedNotificationCenter::post(std::string_view name) {
    if (!isFileName(name)) return;
    const fs::path folder = notificationsFolder();
    if (folder.empty()) return;
    const fs::path file = folder / std::string(name);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "kestrova: notification %s: %s\n", file.c_str(), std::strerror(errno));
        return;
    }
    // The close after a write is what observers wake on.
    if (::write(fd, "\n", 1) != 1) std::fprintf(stderr, "kestrova: notification %s: %s\n", file.c_str(), std::strerror(errno));
    ::close(fd);
}

std::unique_ptr<SharedNotificationCenter::Observation> SharedNotificationCenter::observe(std::string_view name,
                                                                                         dispatch::DispatchQueue queue,
                                                                                         std::function<void()> callback) {
    if (!isFileName(name)) return nullptr;
    const fs::path folder = notificationsFolder();
    if (folder.empty()) return nullptr;
    const int inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotify < 0) {
        std::fprintf(stderr, "kestrova: cannot watch %s: %s\n", folder.c_str(), std::strerror(errno));
        return nullptr;
    }
    // Set up before observe() returns: a post made after it is seen.
    if (::inotify_add_watch(inotify, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        std::fprintf(stderr, "kestrova: cannot watch %s: %s\n", folder.c_str(), std::strerror(errno));
        ::close(inotify);
        return nullptr;
    }
    const int wake = ::eventfd(0, EFD_CLOEXEC);
    if (wake < 0) {
        std::fprintf(stderr, "kestrova: cannot watch %s: %s\n", folder.c_str(), std::strerror(errno));
        ::close(inotify);
        return nullptr;
    }
    return std::make_unique<InotifyObservation>(inotify, wake, std::string(name),
                                                std::make_shared<Delivery>(std::move(queue), std::move(callback)));
}

}  // namespace foundation
