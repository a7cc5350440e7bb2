#include "platform/foundation/SharedNotificationCenter.h"
#include "platform/foundation/SharedNotificationProblems.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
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

struct SharedProblemReport {
    std::mutex mutex;
    std::function<void(const std::string&)> report;
};

SharedProblemReport& sharedProblemReport() {
    static SharedProblemReport instance;
    return instance;
}

constexpr const char* kFolderName = "notifications";

fs::path notificationsFolderPath() { return kestrovaHome() / kFolderName; }

// The folder of the names' files, created on demand; empty, with the reason, when it cannot be.
fs::path notificationsFolder(std::string& problem) {
    std::error_code error;
    const fs::path folder = notificationsFolderPath();
    fs::create_directories(folder, error);
    if (!error && !fs::is_directory(folder, error)) error = std::make_error_code(std::errc::not_a_directory);
    if (error) {
        problem = error.message();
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

    static void problem(const std::shared_ptr<Delivery>& delivery, const std::string& text) {
        if (!delivery->ended) reportSharedNotificationProblem(text);
    }

    static void tell(const std::shared_ptr<Delivery>& delivery) {
        // One delivery waiting is enough: a later post asks to look again at what it will read.
        if (delivery->queued.exchange(true)) return;
        delivery->queue.async([delivery] {
            delivery->queued = false;
            if (!delivery->ended) delivery->callback();
        });
    }
};

// Watches the folder for the name's file, and KESTROVA_HOME for the folder itself: a folder that is
// removed, moved away or replaced (by a file, by another folder) is made again and watched again, so
// one observation lasts as long as its owner keeps it, whatever happens to the folder meanwhile.
class InotifyObservation final : public SharedNotificationCenter::Observation {
public:
    InotifyObservation(int inotify, int wake, std::string name, std::shared_ptr<Delivery> delivery)
        : inotify_(inotify), wake_(wake), delivery_(std::move(delivery)) {
        Watch watch(inotify_, std::move(name), delivery_);
        // Armed before observe() returns: a post made after it is seen.
        watch.arm();
        thread_ = std::thread([wake = wake_, watch = std::move(watch)]() mutable { watch.run(wake); });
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
    struct Watch {
        Watch(int fd, std::string watched, std::shared_ptr<Delivery> to)
            : inotify(fd), name(std::move(watched)), delivery(std::move(to)) {}

        int inotify;
        std::string name;
        std::shared_ptr<Delivery> delivery;
        int homeWatch = -1;
        int folderWatch = -1;
        std::string reported;  // the problem last reported, so that one that lasts is said once

        // Makes the folder when it is missing and watches it; true when it is watched.
        bool arm() {
            std::string problem;
            const fs::path folder = notificationsFolder(problem);
            // The home is watched even when the folder cannot be made: its coming back is heard there.
            const fs::path home = notificationsFolderPath().parent_path();
            homeWatch = ::inotify_add_watch(inotify, home.c_str(),
                                            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                                IN_MOVE_SELF | IN_ONLYDIR);
            if (homeWatch < 0) problem = std::string("cannot watch its home: ") + std::strerror(errno);
            if (!folder.empty()) {
                folderWatch = ::inotify_add_watch(inotify, folder.c_str(),
                                                  IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
                if (folderWatch < 0) problem = std::strerror(errno);
            }
            if (folderWatch >= 0 && homeWatch >= 0) {
                if (!reported.empty()) Delivery::problem(delivery, "notifications folder watched again");
                reported.clear();
                return true;
            }
            if (problem != reported) {
                reported = problem;
                Delivery::problem(delivery, "notifications folder not watched: " + problem);
            }
            return false;
        }

        void run(int wake) {
            alignas(inotify_event) char buffer[4096];
            while (waitReadableUnlessWoken(wake, inotify)) {
                const ssize_t length = ::read(inotify, buffer, sizeof buffer);
                if (length < 0) {
                    if (errno == EINTR || errno == EAGAIN) continue;
                    return;
                }
                bool posted = false;
                bool rearm = false;
                for (ssize_t at = 0; at < length;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                    // The kernel's queue overflowed: any name may have been posted, the folder may have gone.
                    if (event->mask & IN_Q_OVERFLOW) {
                        posted = rearm = true;
                        continue;
                    }
                    const bool gone = event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED);
                    if (event->wd == folderWatch) {
                        if (gone) rearm = true;
                        if (event->len > 0 && name == event->name) posted = true;
                    } else if (event->wd == homeWatch) {
                        if (gone || (event->len > 0 && std::string_view(event->name) == kFolderName)) rearm = true;
                    }
                }
                if (rearm) {
                    // Both watched afresh: a watch left on a folder moved away would hear another's posts.
                    if (folderWatch >= 0) ::inotify_rm_watch(inotify, folderWatch);
                    if (homeWatch >= 0) ::inotify_rm_watch(inotify, homeWatch);
                    folderWatch = homeWatch = -1;
                    // A post made while the folder was not watched went unheard, and left its file.
                    std::error_code error;
                    if (arm() && fs::exists(notificationsFolderPath() / name, error)) posted = true;
                }
                if (posted) Delivery::tell(delivery);
            }
        }
    };

    int inotify_;
    int wake_;
    std::shared_ptr<Delivery> delivery_;
    std::thread thread_;
};

}  // namespace

void setSharedNotificationProblemReport(std::function<void(const std::string& problem)> report) {
    auto& shared = sharedProblemReport();
    std::lock_guard lock(shared.mutex);
    shared.report = std::move(report);
}

void reportSharedNotificationProblem(const std::string& problem) {
    std::function<void(const std::string&)> report;
    {
        auto& shared = sharedProblemReport();
        std::lock_guard lock(shared.mutex);
        report = shared.report;
    }
    if (report) return report(problem);
    std::fprintf(stderr, "kestrova: %s\n", problem.c_str());
}

void SharedNotificationCenter::post(std::string_view name) {
    if (!isFileName(name)) return;
    std::string problem;
    const fs::path folder = notificationsFolder(problem);
    if (folder.empty()) {
        std::fprintf(stderr, "kestrova: notifications folder %s: %s\n", notificationsFolderPath().c_str(), problem.c_str());
        return;
    }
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
    auto delivery = std::make_shared<Delivery>(std::move(queue), std::move(callback));
    const int inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotify < 0) {
        Delivery::problem(delivery, std::string("notifications folder not watched: ") + std::strerror(errno));
        return nullptr;
    }
    const int wake = ::eventfd(0, EFD_CLOEXEC);
    if (wake < 0) {
        Delivery::problem(delivery, std::string("notifications folder not watched: ") + std::strerror(errno));
        ::close(inotify);
        return nullptr;
    }
    return std::make_unique<InotifyObservation>(inotify, wake, std::string(name), std::move(delivery));
}

}  // namespace foundation
