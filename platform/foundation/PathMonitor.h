#pragma once
// Watches whether the machine has a usable network path. The reports come from a PathSource:
// the machine's own (rtnetlink) or one a test drives by hand.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/Scheduler.h"

namespace foundation {

enum class PathStatus { satisfied, unsatisfied, requiresConnection, unknown };

struct NetworkPath {
    PathStatus status = PathStatus::unsatisfied;
    // The usable interfaces, sorted by name: up, running, not loopback, with a routable address.
    std::vector<std::string> interfaces;
    bool operator==(const NetworkPath&) const = default;
};

class PathSource {
public:
    virtual ~PathSource() = default;
    // Reports the current path at once, then each change, from any thread, until stop().
    virtual void start(std::function<void(NetworkPath)> onPath) = 0;
    virtual void stop() = 0;
};

// The machine's network state: a thread listening to link, address and route changes over
// rtnetlink, reporting a new path whenever the usable interfaces change.
std::shared_ptr<PathSource> makeSystemPathSource();

// A source driven by hand: send() reports a path while started; start() reports the path last
// sent (if any) first, as a real source reports the current path.
class ManualPathSource final : public PathSource {
public:
    void start(std::function<void(NetworkPath)> onPath) override;
    void stop() override;
    void send(NetworkPath path);
    bool isStarted() const;

private:
    mutable std::mutex mutex_;
    std::function<void(NetworkPath)> onPath_;
    std::optional<NetworkPath> current_;
};

class PathMonitor {
public:
    explicit PathMonitor(std::shared_ptr<PathSource> source = makeSystemPathSource());
    ~PathMonitor();
    PathMonitor(const PathMonitor&) = delete;
    PathMonitor& operator=(const PathMonitor&) = delete;

    // Set before start(); called on the scheduler given to start().
    void setPathUpdateHandler(std::function<void(const NetworkPath&)> handler);
    // Starting twice is ignored; a cancelled monitor does not start again.
    void start(dispatch::AnyScheduler scheduler);
    // Stops the reports: none reaches the handler once cancel() has returned.
    void cancel();
    std::optional<NetworkPath> currentPath() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::shared_ptr<PathSource> source_;
};

}  // namespace foundation
