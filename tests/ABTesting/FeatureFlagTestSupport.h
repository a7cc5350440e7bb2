#pragma once
// The live feature-flag client over the real pipeline against the local platform server, with
// its timer on a virtual-time scheduler, an analytics client that keeps what it is given, and a
// network client that tells the test when the client has handled each answer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <future>
#include <thread>
#include <ctime>
#include <map>
#include <ostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "NetworkKit/Network.h"
#include "clients/Configuration/Constant.h"
#include "clients/Configuration/DeploymentSettings.h"
#include "ABTesting/ABTesting.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/TestScheduler.h"
#include "platform/http/CookieStore.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/VirtualMainQueue.h"

namespace kestrova {
// Readable failures for event comparisons.
inline void PrintTo(const TrackingEvent& event, std::ostream* out) {
    *out << event.debugDescription() << " needContext=" << event.needContext << " needSchoolId=" << event.needSchoolId;
}
}  // namespace kestrova

namespace featureflagtest {

using namespace kestrova;
using nlohmann::json;

class RecordingAnalytics final : public NoAnalytics {
public:
    void track(const TrackingEvent& event) override {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }

    std::vector<TrackingEvent> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<TrackingEvent> events_;
};

// Counts, per route path, the requests whose outcome the client has fully handled (a cancelled
// request is never counted), and wakes the main queue so a test can wait on it.
class RequestWatch : public std::enable_shared_from_this<RequestWatch> {
public:
    Network wrap(Network inner) {
        Network network;
        std::weak_ptr<RequestWatch> weak = weak_from_this();
        network.requestRoute = [inner, weak](const Route& route) {
            auto upstream = inner.requestRoute(route);
            const std::string path = route.path();
            if (auto self = weak.lock()) self->started(path);
            return Network::ResponsePublisher([upstream, weak, path](auto downstream) {
                upstream.subscribe(std::make_shared<Relay>(downstream, [weak, path] {
                    if (auto self = weak.lock()) self->handled(path);
                }));
            });
        };
        return network;
    }

    // Requests whose outcome the client has handled.
    std::size_t count(const std::string& path) const { return lookup(counts_, path); }
    // Requests the client has sent, counted at once on the sending thread.
    std::size_t startedCount(const std::string& path) const { return lookup(starts_, path); }

private:
    using Subscriber = reactive::Subscriber<Response, NetworkError>;
    // Passes everything on and reports once the downstream has taken the completion.
    class Relay final : public Subscriber {
    public:
        Relay(reactive::SubscriberPtr<Response, NetworkError> downstream, std::function<void()> done)
            : downstream_(std::move(downstream)), done_(std::move(done)) {}
        void receiveSubscription(reactive::SubscriptionPtr subscription) override {
            downstream_->receiveSubscription(std::move(subscription));
        }
        void receive(Response value) override { downstream_->receive(std::move(value)); }
        void receiveCompletion(reactive::Completion<NetworkError> completion) override {
            downstream_->receiveCompletion(std::move(completion));
            done_();
        }

    private:
        reactive::SubscriberPtr<Response, NetworkError> downstream_;
        std::function<void()> done_;
    };

    std::size_t lookup(const std::map<std::string, std::size_t>& counts, const std::string& path) const {
        std::lock_guard lock(mutex_);
        auto found = counts.find(path);
        return found == counts.end() ? 0 : found->second;
    }
    void started(const std::string& path) {
        std::lock_guard lock(mutex_);
        ++starts_[path];
    }
    void handled(const std::string& path) {
        {
            std::lock_guard lock(mutex_);
            ++counts_[path];
        }
        dispatch::DispatchQueue::main().async([] {});
    }

    mutable std::mutex mutex_;
    std::map<std::string, std::size_t> counts_;
    std::map<std::string, std::size_t> starts_;
};

inline constexpr const char* kTogglePath = "/proxy";
inline constexpr const char* kMetricsRoutePath = "proxy/client/metrics";
inline constexpr const char* kMetricsServerPath = "/proxy/client/metrics";

inline const foundation::UUID kVendorId = *foundation::UUID::fromString("3F2504E0-4F89-41D3-9A0C-0305E82C3301");

// The staging client key as the deployment settings make it.
inline std::string stagingClientKey() {
    return "development." + DeploymentSettings::shared().text("featureFlags.staging.keyPart") + "-ios";
}

// "2024-03-05T10:00:00Z" -> seconds since 1970; nothing for any other shape.
inline std::optional<std::int64_t> internetDateTime(const json& value) {
    if (!value.is_string() || value.get<std::string>().size() != 20) return std::nullopt;
    std::tm tm{};
    char zone = 0;
    if (std::sscanf(value.get<std::string>().c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &tm.tm_year, &tm.tm_mon,
                    &tm.tm_mday, &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &zone) != 7 ||
        zone != 'Z')
        return std::nullopt;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    return static_cast<std::int64_t>(timegm(&tm));
}

// A loopback peer that takes one request as raw bytes and answers it with an empty toggle list:
// the request line and header lines exactly as they went out (the platform server's parser
// drops headers without a value).
class RawRequestCapture {
public:
    RawRequestCapture() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on loopback");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~RawRequestCapture() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::future<std::string> request() { return received_.get_future(); }

private:
    void serve() {
        std::string text;
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection >= 0) {
            char buffer[4096];
            while (text.find("\r\n\r\n") == std::string::npos) {
                const auto n = ::recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                text.append(buffer, static_cast<std::size_t>(n));
            }
            const std::string body = R"({"toggles":[]})";
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                      "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
            [[maybe_unused]] auto sent = ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(connection);
        }
        received_.set_value(text);
    }

    int listener_ = -1;
    int port_ = 0;
    std::promise<std::string> received_;
    std::thread thread_;
};

class FeatureFlagTest : public ::testing::Test {
protected:
    dispatch::VirtualMainQueue mainQueue;
    testsupport::LocalPlatform platform;
    dispatch::TestSchedulerPair timer = dispatch::makeTestScheduler();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<RequestWatch> watch = std::make_shared<RequestWatch>();

    Network makeNetwork() {
        NetworkSessionOptions options;
        options.cookieStore = http::CookieStore::sharedForGroup(Constant::appGroupIdentifier);
        options.keychain = KeychainClient::mock(false, std::nullopt);
        return watch->wrap(Network::make(std::move(options)));
    }

    ABTesting makeClient(ABTestingConfiguration configuration = ABTestingConfiguration::staging) {
        DeviceClient device;
        device.identifierForVendor = [] { return kVendorId; };
        return ABTesting::live(makeNetwork(), configuration, analytics, timer.any, device);
    }

    platformserver::PlatformServer& server() { return platform.server(); }

    // Waits until the client has handled `count` answers of the route path in all.
    void waitHandled(const std::string& routePath, std::size_t count) {
        // A deadline, not a pause: generous for a loaded two-core machine running other programs.
        ASSERT_TRUE(mainQueue.runUntil([&] { return watch->count(routePath) >= count; }, 60))
            << "only " << watch->count(routePath) << " of " << count << " answers to " << routePath;
    }

    // The proxy's definitions for this test (see the server's README).
    void defineToggles(const json& toggles) {
        httplib::Client admin("127.0.0.1", server().port());
        auto res = admin.Put("/_admin/feature-flags", json{{"toggles", toggles}}.dump(), "application/json");
        ASSERT_TRUE(res && res->status == 200);
    }

    // The next toggle request answers this body instead.
    void answerNextFetch(const std::string& body, int status = 200) {
        platformserver::Fault fault;
        fault.path = kTogglePath;
        fault.status = status;
        fault.body = body;
        fault.contentType = "application/json";
        server().injectFault(fault);
    }

    std::vector<json> metricsBodies() {
        std::vector<json> bodies;
        for (const auto& request : server().requests(kMetricsServerPath)) bodies.push_back(json::parse(request.body));
        return bodies;
    }
};

}  // namespace featureflagtest
