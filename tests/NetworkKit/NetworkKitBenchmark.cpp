// One RPC round trip through the whole request pipeline (session, interceptor, JSON encoding,
// validation and decoding, delivery on the response queue) against a bare libcurl POST of the
// same body and headers on a kept-alive connection to the same local server; and how many TCP
// connections 100 sequential pipeline calls make the server accept.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "NetworkKit/ConfigRecords.h"
#include "NetworkKit/Route.h"
#include "platform/http/Session.h"
#include "tests/support/NetworkServerFixture.h"

namespace {

using namespace kestrova;
using Clock = std::chrono::steady_clock;

constexpr const char* kConfigPath = "/kestrova.mobile.v1/MobileService/Config";

testsupport::LocalPlatform& platform() {
    static testsupport::LocalPlatform instance{testsupport::serverOptions()};
    return instance;
}

Network makeNetwork() {
    platform();  // running first, so the client's bases point at it
    NetworkSessionOptions options;
    options.cookieStore = http::CookieStore::sharedForGroup(Constant::appGroupIdentifier);
    options.keychain = KeychainClient::mock(false, std::nullopt);
    options.preferredLanguages = {"fr-FR", "en"};
    return Network::make(std::move(options));
}

// One Config call through the pipeline, waited for on this thread.
void pipelineCall(const Network& network) {
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::optional<std::string> failure;
    };
    auto state = std::make_shared<State>();
    auto subscription = network.apiRequest<ConfigResponse>(Route::config(ConfigForm("4.2.0")))
                            .sink(
                                [state](reactive::Completion<NetworkError> completion) {
                                    std::lock_guard lock(state->mutex);
                                    if (completion.isFailure()) state->failure = completion.error().what();
                                    state->finished = true;
                                    state->done.notify_all();
                                },
                                [](ConfigResponse) {});
    std::unique_lock lock(state->mutex);
    if (!state->done.wait_for(lock, std::chrono::seconds(10), [&] { return state->finished; }))
        throw std::runtime_error("the pipeline call did not finish");
    if (state->failure) throw std::runtime_error("the pipeline call failed: " + *state->failure);
}

// The same request as the pipeline's, sent with libcurl alone on one kept-alive connection.
class BareCurl {
public:
    explicit BareCurl(const platformserver::LoggedRequest& model) : body_(model.body), easy_(curl_easy_init()) {
        for (const auto& [name, value] : model.headers) {
            if (name == "Host" || name == "Content-Length") continue;
            headers_ = curl_slist_append(headers_, (name + ": " + value).c_str());
        }
        const std::string url = platform().url(kConfigPath);
        curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy_, CURLOPT_PROXY, "");
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_TCP_NODELAY, 1L);
        curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body_.data());
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &BareCurl::onBody);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &answer_);
    }
    ~BareCurl() {
        curl_easy_cleanup(easy_);
        curl_slist_free_all(headers_);
    }
    BareCurl(const BareCurl&) = delete;
    BareCurl& operator=(const BareCurl&) = delete;

    void post() {
        answer_.clear();
        long status = 0;
        if (curl_easy_perform(easy_) != CURLE_OK ||
            curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
            throw std::runtime_error("the bare POST failed");
        benchmark::DoNotOptimize(answer_);
    }

private:
    static size_t onBody(char* data, size_t size, size_t count, void* answer) {
        static_cast<std::string*>(answer)->append(data, size * count);
        return size * count;
    }

    std::string body_;
    CURL* easy_;
    curl_slist* headers_ = nullptr;
    std::string answer_;
};

// The HTTP layer alone (its queues and engine, no interceptor, coding or publishers), sending
// the pipeline's request: where the pipeline's cost lies between the two.
class SessionOnly {
public:
    explicit SessionOnly(const platformserver::LoggedRequest& model)
        : request_(*foundation::URL::fromString(platform().url(kConfigPath))) {
        request_.method = "POST";
        for (const auto& [name, value] : model.headers) {
            if (name != "Host" && name != "Content-Length") request_.headers.add(name, value);
        }
        request_.body = foundation::Data::fromString(model.body);
    }

    void post() {
        struct State {
            std::mutex mutex;
            std::condition_variable done;
            bool finished = false;
            bool failed = false;
        };
        auto state = std::make_shared<State>();
        auto task = session_.dataTask(request_, http::Validation::standard(), deliverQueue_,
                                      [state](http::DataResponse answer) {
                                          std::lock_guard lock(state->mutex);
                                          state->failed = answer.error.has_value();
                                          state->finished = true;
                                          state->done.notify_all();
                                      });
        task->resume();
        std::unique_lock lock(state->mutex);
        if (!state->done.wait_for(lock, std::chrono::seconds(10), [&] { return state->finished; }) || state->failed)
            throw std::runtime_error("the session call failed");
    }

private:
    http::Session session_{http::SessionConfiguration{}};
    // Concurrent, as the pipeline's response queue is.
    dispatch::DispatchQueue deliverQueue_{"bench.session.deliver", dispatch::DispatchQueue::Attributes::concurrent};
    http::Request request_;
};

// A warmed pipeline client, and a bare client and a session copying its request.
struct Clients {
    Network network = makeNetwork();
    std::unique_ptr<BareCurl> bare;
    std::unique_ptr<SessionOnly> session;
    Clients() {
        pipelineCall(network);
        const auto model = platform().server().requests(kConfigPath).back();
        bare = std::make_unique<BareCurl>(model);
        bare->post();
        session = std::make_unique<SessionOnly>(model);
        session->post();
        platform().server().clearRequestLog();
    }
};

Clients& clients() {
    static Clients instance;
    return instance;
}

double microseconds(Clock::duration duration) { return std::chrono::duration<double, std::micro>(duration).count(); }

void BM_PipelineRoundTrip(benchmark::State& state) {
    auto& network = clients().network;
    for (auto _ : state) pipelineCall(network);
    platform().server().clearRequestLog();
}
BENCHMARK(BM_PipelineRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareCurlPost(benchmark::State& state) {
    auto& bare = *clients().bare;
    for (auto _ : state) bare.post();
    platform().server().clearRequestLog();
}
BENCHMARK(BM_BareCurlPost)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SessionRoundTrip(benchmark::State& state) {
    auto& session = *clients().session;
    for (auto _ : state) session.post();
    platform().server().clearRequestLog();
}
BENCHMARK(BM_SessionRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

double median(std::vector<double> samples) {
    if (samples.empty()) return 0;
    const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

// Both in turn in each iteration, so the ratio compares calls made under the same conditions.
// The medians beside the means stand up better on a busy machine, where a few calls that wait
// for a core weigh heavily in a mean.
template <class Call>
void againstBareCurl(benchmark::State& state, const char* name, Call call) {
    auto& c = clients();
    Clock::duration measured{}, bare{};
    std::vector<double> measuredSamples, bareSamples;
    for (auto _ : state) {
        const auto start = Clock::now();
        call(c);
        const auto middle = Clock::now();
        c.bare->post();
        const auto end = Clock::now();
        measured += middle - start;
        bare += end - middle;
        measuredSamples.push_back(microseconds(middle - start));
        bareSamples.push_back(microseconds(end - middle));
    }
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters[std::string(name) + "_us"] = microseconds(measured) / iterations;
    state.counters["bare_curl_us"] = microseconds(bare) / iterations;
    state.counters["ratio"] = microseconds(measured) / std::max(microseconds(bare), 1e-9);
    const double measuredMedian = median(std::move(measuredSamples));
    const double bareMedian = median(std::move(bareSamples));
    state.counters[std::string(name) + "_median_us"] = measuredMedian;
    state.counters["bare_curl_median_us"] = bareMedian;
    state.counters["median_ratio"] = measuredMedian / std::max(bareMedian, 1e-9);
    platform().server().clearRequestLog();
}

// Target: ratio <= 1.5.
void BM_PipelineOverBareCurl(benchmark::State& state) {
    againstBareCurl(state, "pipeline", [](Clients& c) { pipelineCall(c.network); });
}
BENCHMARK(BM_PipelineOverBareCurl)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Target: ratio <= 1.2.
void BM_SessionOverBareCurl(benchmark::State& state) {
    againstBareCurl(state, "session", [](Clients& c) { c.session->post(); });
}
BENCHMARK(BM_SessionOverBareCurl)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A fresh client each time; the counter is the most connections any run of 100 calls needed.
// Target: 1.
void BM_ConnectionsFor100SequentialCalls(benchmark::State& state) {
    std::size_t most = 0;
    for (auto _ : state) {
        const Network network = makeNetwork();
        const std::size_t before = platform().server().connectionsAccepted();
        for (int i = 0; i < 100; ++i) pipelineCall(network);
        most = std::max(most, platform().server().connectionsAccepted() - before);
    }
    state.counters["connections"] = static_cast<double>(most);
    platform().server().clearRequestLog();
}
BENCHMARK(BM_ConnectionsFor100SequentialCalls)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
