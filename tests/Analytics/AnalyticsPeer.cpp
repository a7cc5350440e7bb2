// The other program of the queue tests: tracks COUNT events named "killed" into FOLDER's queue
// on a real serial queue, writes "ready" on its standard output once that queue has run the
// work, then waits to be killed. Exit 2 on bad arguments.
//   analytics-peer FOLDER COUNT
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <memory>

#include "Analytics/Analytics.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/QueueScheduler.h"

namespace {

using namespace kestrova;

// Never asked: the flush threshold is out of reach.
class NoUpload final : public TrackingRequesterType {
public:
    std::shared_ptr<URLSessionDataTaskType> send(const std::vector<AnalyticsEventPayload>&, Completion) override {
        return nullptr;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const int count = std::atoi(argv[2]);
    dispatch::DispatchQueue queue("test.analytics.peer");
    Analytics::Dependencies d;
    d.requester = std::make_shared<NoUpload>();
    d.configuration.flushThreshold = 1'000'000;
    d.executor = std::make_shared<SerialExecutor>(dispatch::AnyScheduler(std::make_shared<dispatch::QueueScheduler>(queue)));
    d.directory = argv[1];
    d.device.identifierForVendor = [] { return foundation::UUID::random(); };
    d.bundle.infoDictionary = [] { return std::optional<foundation::PropertyListDictionary>(); };
    const auto client = std::make_unique<Analytics>(std::move(d));
    for (int i = 0; i < count; ++i) client->track(TrackingEvent{"v1", "killed", "mobile", {}, true, true});
    std::promise<void> drained;
    queue.async([&drained] { drained.set_value(); });
    drained.get_future().wait();
    if (::write(STDOUT_FILENO, "ready\n", 6) != 6) return 3;
    for (;;) ::pause();
}
