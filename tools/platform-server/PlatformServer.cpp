#include "tools/platform-server/PlatformServer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <random>
#include <csignal>
#include <iostream>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "tools/platform-server/FaultInjector.h"
#include "tools/platform-server/RequestLog.h"
#include "tools/platform-server/RouteContext.h"
#include "tools/platform-server/StateStore.h"

#ifndef KESTROVA_PLATFORM_SEED_DIR
#define KESTROVA_PLATFORM_SEED_DIR "seed"
#endif

namespace platformserver {

namespace {

constexpr const char* kCutMarker = "X-Kestrova-Fault-Cut";
// A call whose connection was cut before it was acted on: logged with no status, counted handled.
constexpr const char* kLateMarker = "X-Kestrova-Fault-Late";
// A late call with nothing to wait for: its connection is cut once it is acted on and logged.
constexpr const char* kCutOnceLoggedMarker = "X-Kestrova-Fault-Cut-Once-Logged";

// The workers, one per connection for as long as it is open, counting the connections the
// listener hands them: each accepted socket is exactly one enqueued task. A connection holds its
// worker through its whole kept-alive life (up to the keep-alive time-out), so a fixed number of
// workers would be taken by a client's idle connections, and a new one (an admin call, a second
// program, curl) would wait in the queue until one of them is dropped. A connection that finds
// no idle worker starts another; `kept` are started up front, and every worker stays for the
// next connection, so there are never more than the most connections open at once.
class ConnectionWorkers final : public httplib::TaskQueue {
public:
    ConnectionWorkers(std::size_t kept, std::atomic<std::size_t>& accepted) : accepted_(accepted) {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < kept; ++i) startWorker();
    }
    ~ConnectionWorkers() override = default;

    void enqueue(std::function<void()> fn) override {
        accepted_.fetch_add(1);
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(fn));
            if (jobs_.size() > idle_) startWorker();
        }
        ready_.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        // No worker starts once stopping: the list is complete.
        for (auto& worker : workers_) worker.join();
    }

private:
    // Under the lock.
    void startWorker() {
        ++idle_;
        workers_.emplace_back([this] { work(); });
    }

    void work() {
        std::unique_lock lock(mutex_);
        while (true) {
            ready_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
            if (jobs_.empty()) break;  // stopping, with nothing left to answer
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            --idle_;
            lock.unlock();
            job();
            lock.lock();
            ++idle_;
        }
        --idle_;
    }

    std::atomic<std::size_t>& accepted_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::list<std::thread> workers_;
    std::size_t idle_ = 0;  // workers started and not answering a connection
    bool stopping_ = false;
};

int socketPort(const sockaddr_storage& addr) {
    if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
    if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
    return -1;
}

// Calls `visit` with every connected socket of the process and its local and peer ports, until
// it returns true.
template <class Visit>
void forEachConnection(Visit visit) {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0') continue;
        sockaddr_storage local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        if (::getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localLen) != 0) continue;
        if (::getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) continue;
        if (visit(static_cast<int>(fd), socketPort(local), socketPort(peer))) break;
    }
    ::closedir(dir);
}

// The request's connection, found among the process's sockets by its two ports.
int findConnection(int localPort, int remotePort) {
    int found = -1;
    forEachConnection([&](int fd, int local, int peer) {
        if (local != localPort || peer != remotePort) return false;
        found = fd;
        return true;
    });
    return found;
}

// Starts an answer and closes the connection before it ends, so the client sees the peer go
// away mid-answer (a connection that died before any byte could be silently retried).
void cutConnection(const httplib::Request& req) {
    int fd = findConnection(req.local_port, req.remote_port);
    if (fd < 0) return;
    static const char partial[] = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 64\r\n\r\n{\"cut";
    [[maybe_unused]] auto written = ::send(fd, partial, sizeof partial - 1, MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_RDWR);
}

// Closes a call's connection without a byte of its answer, as a server going down does.
void dropConnection(const httplib::Request& req) {
    if (const int fd = findConnection(req.local_port, req.remote_port); fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

// Ends every connection accepted on the port, so that workers waiting on an idle kept-alive
// connection give up at once instead of after the keep-alive timeout.
void shutDownConnections(int serverPort) {
    forEachConnection([&](int fd, int local, int) {
        if (local == serverPort) ::shutdown(fd, SHUT_RDWR);
        return false;
    });
}

bool isAdminPath(const std::string& path) { return path.rfind("/_admin", 0) == 0; }

// Where a faulted request with a body is routed, so that the body is read before the answer.
constexpr const char* kFaultPath = "/_fault/answer";

// The methods whose body the server reads before routing to a handler.
bool carriesBody(const std::string& method) {
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

}  // namespace

class PlatformServer::Impl {
public:
    explicit Impl(ServerOptions opts)
        : options(std::move(opts)),
          state(options.dataDirectory.empty() ? std::filesystem::path(KESTROVA_PLATFORM_SEED_DIR)
                                              : options.dataDirectory,
                options.accessTokenLifetime,
                options.stateDirectory.empty()
                    ? nullptr
                    : std::make_unique<StateStore>(options.stateDirectory, options.resetState)),
          log(options.logFile, options.requestLogLimit),
          context{http, state, faults, log, [this] { return accepted.load(); }, std::make_shared<IdempotentCalls>(state), {}} {
        configure();
    }

    void configure() {
        const std::size_t threads = options.workerThreads;
        http.new_task_queue = [this, threads] { return new ConnectionWorkers(threads, accepted); };
        // A production-like peer: persistent connections without a request cap, no Nagle delay.
        http.set_keep_alive_max_count(1000000);
        http.set_keep_alive_timeout(120);
        http.set_tcp_nodelay(true);
        http.set_read_timeout(60);
        http.set_write_timeout(60);
        http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            return preRoute(req, res);
        });
        http.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            record(req, res);
        });
        auto answerFaultedRequest = [this](const httplib::Request& req, httplib::Response& res) {
            answerFaulted(req, res);
        };
        http.Post(kFaultPath, answerFaultedRequest);
        http.Put(kFaultPath, answerFaultedRequest);
        http.Patch(kFaultPath, answerFaultedRequest);
        http.Delete(kFaultPath, answerFaultedRequest);
        context.beforeActing = [this](const httplib::Request& req, httplib::Response& res) {
            return actLate(req, res);
        };
        registerOAuthRoutes(context);
        registerAuthorizeRoutes(context);
        registerWebSessionRoutes(context);
        registerConfigRoutes(context);
        registerConnectionInfoRoutes(context);
        registerJobRoutes(context);
        registerProfileRoutes(context);
        registerLogRoutes(context);
        registerTrackingRoutes(context);
        registerAccountRoutes(context);
        registerEventRoutes(context);
        registerPlaceRoutes(context);
        registerCompanySuggestRoutes(context);
        registerFeatureFlagRoutes(context);
        registerWebSiteRoutes(context);
        registerCompanyRoutes(context);
        registerAdminRoutes(context);
    }

    httplib::Server::HandlerResponse preRoute(const httplib::Request& req, httplib::Response& res) {
        using HR = httplib::Server::HandlerResponse;
        // A POST, PUT or PATCH with neither a body nor a length (a bare `curl -X POST`) would be read
        // until the connection's read time-out, then refused with an empty 400 that a silent curl
        // does not show, and a control that seemed to work (an expiry, a fault) taken for done.
        // Refused at once, saying why.
        if (req.method != "DELETE" && carriesBody(req.method) && !req.has_header("Content-Length") &&
            !req.has_header("Transfer-Encoding")) {
            sendJson(res, 400,
                     {{"error", req.method + " " + req.path + " was not read: a " + req.method +
                                    " needs a body or Content-Length: 0 (curl -d '')"}});
            return HR::Handled;
        }
        if (isAdminPath(req.path)) {
            if (!isLoopback(req.remote_addr)) {
                sendJson(res, 403, {{"error", "admin paths answer loopback callers only"}});
                return HR::Handled;
            }
            return HR::Unhandled;
        }
        const auto arrivedAt = std::chrono::steady_clock::now();
        // The request takes its fault before its arrival is told: a test that waits for the
        // arrival and then sends the next request must not see that one take the fault instead.
        auto fault = faults.take(req.path);
        {
            std::lock_guard lock(arrivalMutex);
            ++arrivals[req.path];
            arrivalTimes[&req] = arrivedAt;
            const auto serial = ++arrivalSerial;
            arrivalSerials[&req] = serial;
            // Counted from this arrival: the hold's count becomes the total to wait for. A call that
            // acts late, held until requests to another path, acts only once those that came after
            // it are answered: what it does must not show in their answers, however long they take
            // (a read made once it was cut finds it not done). Held until its own path, it goes on
            // as they arrive: a repeat of a keyed call waits for the first.
            if (fault && fault->holdUntil) {
                if (waitsForAnswers(*fault, req.path)) answerWatches[&req] = {fault->holdUntil->path, serial, 0};
                else fault->holdUntil->count += arrivals[fault->holdUntil->path];
                ++held[fault->holdUntil->path];
            }
        }
        arrived.notify_all();
        if (answerJitter.count() > 0) {
            thread_local std::mt19937 random{std::random_device{}()};
            std::uniform_int_distribution<long> spread(0, static_cast<long>(answerJitter.count()));
            faults.wait(std::chrono::milliseconds(spread(random)));
        }
        if (!fault) return HR::Unhandled;
        if (fault->actsAfterCut) {
            // Routed as usual: the cut and the wait come just before the handler acts.
            std::lock_guard lock(faultedMutex);
            late[&req] = std::move(*fault);
            return HR::Unhandled;
        }
        const bool answers = fault->cutConnection || fault->status || fault->body || fault->contentType ||
                             !fault->headers.empty();
        if (answers && carriesBody(req.method)) {
            // The body is read only after this handler: answering here would log the request
            // without it and leave it unread on a kept-alive connection, where it would be taken
            // for the next request. Route it to the fault handler, which runs once the body is in.
            std::lock_guard lock(faultedMutex);
            faulted[&req] = {std::move(*fault), req.path};
            const_cast<httplib::Request&>(req).path = kFaultPath;
            return HR::Unhandled;
        }
        return applyFault(req, res, *fault);
    }

    void answerFaulted(const httplib::Request& req, httplib::Response& res) {
        std::optional<Faulted> entry;
        {
            std::lock_guard lock(faultedMutex);
            auto found = faulted.find(&req);
            if (found != faulted.end()) {
                entry = std::move(found->second);
                faulted.erase(found);
            }
        }
        if (!entry) return sendJson(res, 404, {{"error", "not found"}});
        const_cast<httplib::Request&>(req).path = entry->path;
        applyFault(req, res, entry->fault);
    }

    httplib::Server::HandlerResponse applyFault(const httplib::Request& req, httplib::Response& res,
                                                const Fault& fault) {
        using HR = httplib::Server::HandlerResponse;
        const bool released = !fault.holdUntil || holdUntilReached(req, fault);
        if (!released || (fault.delay.count() > 0 && !faults.wait(fault.delay))) {
            // The server stops while it holds the call: its connection closes with no answer.
            res.set_header(kCutMarker, "1");
            log.record(entryFor(req, 0));
            dropConnection(req);
            return HR::Handled;
        }
        if (fault.cutConnection) {
            // Logged before the cut: the client may look at the log as soon as it sees the failure.
            res.set_header(kCutMarker, "1");
            log.record(entryFor(req, 0));
            cutConnection(req);
            return HR::Handled;
        }
        if (!fault.status && !fault.body && !fault.contentType && fault.headers.empty()) return HR::Unhandled;
        res.status = fault.status.value_or(200);
        for (const auto& [name, value] : fault.headers) res.set_header(name, value);
        res.set_content(fault.body.value_or(""), fault.contentType.value_or(kJsonMediaType).c_str());
        if (fault.body.value_or("").empty() && !fault.contentType) res.headers.erase("Content-Type");
        if (fault.trickle.count() > 0 && !res.body.empty()) {
            auto body = std::make_shared<std::string>(std::move(res.body));
            res.body.clear();
            const std::string type = res.get_header_value("Content-Type");
            res.set_content_provider(body->size(), type.c_str(),
                                     [this, body, gap = fault.trickle](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0 && !faults.wait(gap)) return false;
                                         return sink.write(body->data() + offset, 1);
                                     });
        }
        return HR::Handled;
    }

    // A call armed to act late: its client is cut off, then it waits before it is acted on.
    bool actLate(const httplib::Request& req, httplib::Response& res) {
        std::optional<Fault> fault;
        {
            std::lock_guard lock(faultedMutex);
            auto found = late.find(&req);
            if (found == late.end()) return true;
            fault = std::move(found->second);
            late.erase(found);
        }
        res.set_header(kLateMarker, "1");
        if (!fault->holdUntil && fault->delay.count() == 0) {
            // Nothing to wait for: the call is acted on, stored and logged before its client is cut
            // off (in record), so whatever the client sends once it sees the cut finds this call
            // done. Cut first, the client's next try could be acted on before this one on a busy
            // machine, an order no client could cause with one connection.
            res.set_header(kCutOnceLoggedMarker, "1");
            return true;
        }
        cutConnection(req);
        if (fault->holdUntil && !holdUntilReached(req, *fault)) return false;
        return fault->delay.count() == 0 || faults.wait(fault->delay);
    }

    static bool waitsForAnswers(const Fault& fault, const std::string& path) {
        return fault.actsAfterCut && fault.holdUntil && fault.holdUntil->path != path;
    }

    // Waits until the hold's total of arrivals, or of answers to requests after the call, is
    // reached; false when the server stops first.
    bool holdUntilReached(const httplib::Request& req, const Fault& fault) {
        const Fault::Hold& hold = *fault.holdUntil;
        std::unique_lock lock(arrivalMutex);
        if (!waitsForAnswers(fault, req.path)) {
            arrived.wait(lock, [&] { return stopping || arrivals[hold.path] >= hold.count; });
            return !stopping;
        }
        arrived.wait(lock, [&] { return stopping || answerWatches[&req].answered >= hold.count; });
        answerWatches.erase(&req);
        return !stopping;
    }

    void record(const httplib::Request& req, const httplib::Response& res) {
        {
            // A late fault taken by a call that is no gateway method was never used.
            std::lock_guard lock(faultedMutex);
            late.erase(&req);
        }
        // What the request changed is stored before its answer leaves.
        try {
            std::lock_guard lock(state.mutex());
            state.persistChanges();
        } catch (const std::exception& e) {
            std::cerr << "kestrova-platform: cannot store the state: " << e.what() << "\n";
        }
        std::uint64_t serial = 0;
        {
            std::lock_guard lock(arrivalMutex);
            if (auto found = arrivalSerials.find(&req); found != arrivalSerials.end()) {
                serial = found->second;
                arrivalSerials.erase(found);
            }
            // A call that took a hold and ended before it waited (refused before acting).
            answerWatches.erase(&req);
        }
        if (isAdminPath(req.path) || res.has_header(kCutMarker)) return;
        log.record(entryFor(req, res.has_header(kLateMarker) ? 0 : res.status == -1 ? 200 : res.status));
        {
            std::lock_guard lock(arrivalMutex);
            ++answers[req.path];
            for (auto& [call, watch] : answerWatches) {
                if (watch.path == req.path && serial > watch.after) ++watch.answered;
            }
        }
        arrived.notify_all();
        // Runs before the answer is written: what is written after the cut goes nowhere.
        if (res.has_header(kCutOnceLoggedMarker)) cutConnection(req);
    }

    LoggedRequest entryFor(const httplib::Request& req, int status) {
        LoggedRequest entry;
        entry.answeredAt = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(arrivalMutex);
            if (auto found = arrivalTimes.find(&req); found != arrivalTimes.end()) {
                entry.arrivedAt = found->second;
                arrivalTimes.erase(found);
            }
        }
        entry.method = req.method;
        entry.path = req.path;
        for (const auto& [k, v] : req.params) entry.query.emplace(k, v);
        for (const auto& [k, v] : req.headers) {
            if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT") continue;
            entry.headers.emplace_back(k, v);
        }
        entry.body = req.body;
        entry.status = status;
        return entry;
    }

    ServerOptions options;
    // KESTROVA_PLATFORM_ANSWER_JITTER_MS (scripts/stress-tests --jitter): each answer, the admin paths
    // aside, is held a random time up to this first, as a slow network or a busy machine would, so
    // tests show where they wait on the wrong thing. Unset: none.
    const std::chrono::milliseconds answerJitter{[] {
        const char* text = std::getenv("KESTROVA_PLATFORM_ANSWER_JITTER_MS");
        return text ? std::max(0L, std::atol(text)) : 0L;
    }()};
    PlatformState state;
    FaultInjector faults;
    RequestLog log;
    RoutedServer http;
    std::atomic<std::size_t> accepted{0};
    RouteContext context;
    struct Faulted {
        Fault fault;
        std::string path;
    };
    std::mutex faultedMutex;
    std::map<const httplib::Request*, Faulted> faulted;  // by the request in flight
    std::map<const httplib::Request*, Fault> late;       // calls to act on late, by the request in flight
    std::mutex arrivalMutex;
    std::condition_variable arrived;
    std::map<std::string, std::size_t> arrivals;
    std::map<std::string, std::size_t> held;  // calls that took a hold, by the path they wait on
    bool stopping = false;  // wakes the held calls
    std::map<const httplib::Request*, std::chrono::steady_clock::time_point> arrivalTimes;  // by the request in flight
    // The order in which the requests in flight arrived; for each late call held until answers, how
    // many requests to its path that arrived after it have been answered.
    std::uint64_t arrivalSerial = 0;
    std::map<const httplib::Request*, std::uint64_t> arrivalSerials;
    struct AnswerWatch {
        std::string path;
        std::uint64_t after = 0;
        std::size_t answered = 0;
    };
    std::map<const httplib::Request*, AnswerWatch> answerWatches;
    std::map<std::string, std::size_t> answers;  // handled, state changed, answer about to leave
    std::thread thread;
    std::atomic<bool> listenEnded{false};
    int port = 0;
    bool stopped = false;
};

PlatformServer::PlatformServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

PlatformServer::~PlatformServer() { stop(); }

int PlatformServer::start() {
    // A client that goes away mid-answer must not take the process down with it.
    std::signal(SIGPIPE, SIG_IGN);
    int port = impl_->options.port == 0 ? impl_->http.bind_to_any_port("127.0.0.1")
                                        : (impl_->http.bind_to_port("127.0.0.1", impl_->options.port)
                                               ? impl_->options.port
                                               : -1);
    if (port <= 0) throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(impl_->options.port));
    impl_->port = port;
    impl_->thread = std::thread([this] {
        impl_->http.listen_after_bind();
        impl_->listenEnded = true;
    });
    // stop() only takes effect once the listener runs, so return only then.
    while (!impl_->http.is_running() && !impl_->listenEnded) std::this_thread::yield();
    return port;
}

void PlatformServer::stop() {
    if (impl_->stopped) return;
    impl_->stopped = true;
    // As a server going down does: it stops listening first, then ends the calls it holds, so a
    // client whose call was cut finds nothing to connect to, as it would after a real stop.
    impl_->http.stop();
    impl_->faults.stopWaiting();
    impl_->context.idempotentCalls->stopWaiting();
    {
        std::lock_guard lock(impl_->arrivalMutex);
        impl_->stopping = true;
    }
    impl_->arrived.notify_all();
    if (impl_->port > 0) shutDownConnections(impl_->port);
    if (impl_->thread.joinable() && impl_->thread.get_id() != std::this_thread::get_id()) impl_->thread.join();
}

int PlatformServer::port() const { return impl_->port; }
std::string PlatformServer::baseURL() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }
void PlatformServer::injectFault(Fault fault) { impl_->faults.arm(std::move(fault)); }
void PlatformServer::clearFaults() { impl_->faults.clear(); }
std::size_t PlatformServer::connectionsAccepted() const { return impl_->accepted.load(); }
std::vector<LoggedRequest> PlatformServer::requests() const { return impl_->log.entries(); }

std::vector<LoggedRequest> PlatformServer::requests(const std::string& path) const {
    std::vector<LoggedRequest> out;
    for (auto& r : impl_->log.entries()) {
        if (r.path == path) out.push_back(std::move(r));
    }
    return out;
}

void PlatformServer::clearRequestLog() { impl_->log.clear(); }

bool PlatformServer::waitForAnswers(const std::string& path, std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(impl_->arrivalMutex);
    return impl_->arrived.wait_for(lock, timeout, [&] { return impl_->answers[path] >= count; });
}

std::size_t PlatformServer::answers(const std::string& path) const {
    std::lock_guard lock(impl_->arrivalMutex);
    const auto found = impl_->answers.find(path);
    return found == impl_->answers.end() ? 0 : found->second;
}

bool PlatformServer::waitForArrivals(const std::string& path, std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(impl_->arrivalMutex);
    return impl_->arrived.wait_for(lock, timeout, [&] { return impl_->arrivals[path] >= count; });
}

bool PlatformServer::waitForHeld(const std::string& holdPath, std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(impl_->arrivalMutex);
    return impl_->arrived.wait_for(lock, timeout, [&] { return impl_->held[holdPath] >= count; });
}

void PlatformServer::countArrival(const std::string& path) {
    {
        std::lock_guard lock(impl_->arrivalMutex);
        ++impl_->arrivals[path];
        // No answer is coming: for a call waiting for answers the arrival is the answer.
        for (auto& [call, watch] : impl_->answerWatches) {
            if (watch.path == path) ++watch.answered;
        }
    }
    impl_->arrived.notify_all();
}

void PlatformServer::advanceClock(std::chrono::seconds seconds) {
    std::lock_guard lock(impl_->state.mutex());
    impl_->state.advanceClock(seconds);
}

void PlatformServer::setAccessTokenLifetime(std::chrono::seconds lifetime) {
    std::lock_guard lock(impl_->state.mutex());
    impl_->state.setAccessTokenLifetime(lifetime);
}

void PlatformServer::expireSessions() {
    std::lock_guard lock(impl_->state.mutex());
    impl_->state.expireSessions();
}

std::string PlatformServer::issueAuthorizationCode(const std::string& email) {
    std::lock_guard lock(impl_->state.mutex());
    Account* account = impl_->state.accountByEmail(email);
    if (!account) throw std::invalid_argument("unknown account " + email);
    return impl_->state.issueCode(account->id);
}

PlatformServer::TokenPair PlatformServer::issueTokens(const std::string& email) {
    std::lock_guard lock(impl_->state.mutex());
    Account* account = impl_->state.accountByEmail(email);
    if (!account) throw std::invalid_argument("unknown account " + email);
    auto t = impl_->state.issueTokens(account->id);
    return {t.accessToken, t.refreshToken, t.expiresIn};
}

std::vector<std::string> PlatformServer::pushTokens() const {
    std::lock_guard lock(impl_->state.mutex());
    return impl_->state.pushTokens();
}

}  // namespace platformserver
