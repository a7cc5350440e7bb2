#pragma once
// Runs tasks against the in-process platform server and waits for their one completion.
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/http/Session.h"
#include "tests/support/PlatformServerFixture.h"

namespace http::test {

inline constexpr const char* kConfigPath = "/kestrova.mobile.v1/MobileService/Config";
inline constexpr const char* kProtectedPath = "/kestrova.mobile.v1/MobileService/ListSavedActiveJobAdsIds";
inline constexpr const char* kJsonpb = "application/vnd.kestrova.v1+jsonpb";

inline Request post(const std::string& url, std::string body, HTTPHeaders headers = {}) {
    Request r(*foundation::URL::fromString(url));
    r.method = "POST";
    r.body = foundation::Data::fromString(body);
    r.headers = std::move(headers);
    if (!r.headers.contains("Content-Type")) r.headers.set("Content-Type", "application/json");
    return r;
}

inline Request configRequest(testsupport::LocalPlatform& platform, HTTPHeaders headers = {}) {
    return post(platform.url(kConfigPath), R"({"os":2,"app_version":"4.2.0"})", std::move(headers));
}

class HttpTest : public testsupport::PlatformServerTest {
protected:
    dispatch::DispatchQueue deliverQueue{"test.http.deliver"};

    // Starts the task and waits (with a deadline, never a sleep) for its completion.
    DataResponse run(Session& session, Request request, Validation validation = Validation::standard()) {
        auto task = start(session, std::move(request), validation);
        return wait();
    }
    std::shared_ptr<DataTask> start(Session& session, Request request, Validation validation = Validation::standard()) {
        promise_ = std::promise<DataResponse>();
        future_ = promise_.get_future();
        auto task = session.dataTask(std::move(request), validation, deliverQueue,
                                     [this](DataResponse r) { promise_.set_value(std::move(r)); });
        task->resume();
        return task;
    }
    DataResponse wait() {
        if (future_.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "no completion within the deadline";
            return {};
        }
        return future_.get();
    }

private:
    std::promise<DataResponse> promise_;
    std::future<DataResponse> future_;
};

inline std::string text(const DataResponse& r) { return r.response ? r.response->body.toString() : std::string(); }

}  // namespace http::test
