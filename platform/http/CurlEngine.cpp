#include "platform/http/CurlEngine.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/DefaultHeaders.h"
#include "platform/http/Session.h"

namespace http {

std::string decodedContentCodings() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    std::string codings;
    if (info && (info->features & CURL_VERSION_LIBZ)) codings = "gzip, deflate";
    if (info && (info->features & CURL_VERSION_BROTLI)) codings += codings.empty() ? "br" : ", br";
    return codings;
}

}  // namespace http

namespace http::detail {

namespace {

struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

Error mapCurlError(CURLcode code, const char* detail) {
    std::string message = curl_easy_strerror(code);
    if (detail && *detail) message += std::string(": ") + detail;
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return Error(Error::Kind::timedOut, message);
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return Error(Error::Kind::cannotConnect, message);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return Error(Error::Kind::connectionLost, message);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return Error(Error::Kind::secureConnectionFailed, message);
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return Error(Error::Kind::invalidURL, message);
    case CURLE_TOO_MANY_REDIRECTS: return Error(Error::Kind::tooManyRedirects, message);
    case CURLE_ABORTED_BY_CALLBACK: return Error(Error::Kind::cancelled, message);
    default: return Error(Error::Kind::other, message);
    }
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// One header line for curl: "Name;" sends a header with an empty value; "Name:" would remove it.
void appendHeader(curl_slist*& list, std::string& line, std::string_view name, std::string_view value) {
    line.assign(name);
    if (value.empty()) {
        line += ';';
    } else {
        line += ": ";
        line += value;
    }
    list = curl_slist_append(list, line.c_str());
}

const std::string& advertisedCodings() {
    static const std::string codings = http::decodedContentCodings();
    return codings;
}

}  // namespace

using Clock = std::chrono::steady_clock;

// Easy handles kept for reuse: a fresh handle allocates and first-touches its buffers on every
// request, which costs more than the rest of a loopback call's client-side work.
class EasyHandles {
public:
    ~EasyHandles() {
        for (CURL* easy : spare_) curl_easy_cleanup(easy);
    }
    CURL* take() {
        {
            std::lock_guard lock(mutex_);
            if (!spare_.empty()) {
                CURL* easy = spare_.back();
                spare_.pop_back();
                return easy;
            }
        }
        return curl_easy_init();
    }
    void give(CURL* easy) {
        curl_easy_reset(easy);  // options back to their defaults; buffers kept
        {
            std::lock_guard lock(mutex_);
            if (spare_.size() < kKept) return spare_.push_back(easy);
        }
        curl_easy_cleanup(easy);
    }

private:
    static constexpr std::size_t kKept = 8;
    std::mutex mutex_;
    std::vector<CURL*> spare_;
};

struct CurlEngine::Transfer {
    std::uint64_t id = 0;
    std::shared_ptr<const Request> request;  // its body is sent from where it lies
    HTTPHeaders extraHeaders;
    Done done;
    EasyHandles* handles = nullptr;  // outlives the transfer: both belong to the engine's core
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HTTPHeaders responseHeaders;
    std::vector<std::uint8_t> responseBody;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    // The timeout is for inactivity: a transfer ends timed out only when no byte has moved
    // either way for the request's timeout interval, so a long download that keeps arriving
    // is never cut. Touched only by whoever drives the multi handle.
    Clock::duration idleLimit{};
    Clock::time_point lastActivity{};
    curl_off_t lastUploaded = 0;
    // libcurl sends a request again, on a fresh connection, when a reused connection died before
    // any byte of the answer came ("Connection died, retrying a fresh connect"). The server may
    // well have acted on the first one: only a request that is safe to repeat may go out twice.
    // Every attempt passes the pre-request callback, once its connection is made or taken from the
    // cache and before a byte of the request is written; a second attempt of any other request is
    // refused there, and the transfer ends as a lost connection, its outcome unknown to the caller.
    // A resend whose connect fails never reaches that callback: a connect that fails after an
    // attempt passed it can only be such a resend, and ends as a lost connection too.
    bool mayRepeat = false;
    int attempts = 0;
    bool repeatRefused = false;

    Transfer(std::shared_ptr<const Request> r, HTTPHeaders extra) : request(std::move(r)), extraHeaders(std::move(extra)) {}
    ~Transfer() {
        if (easy) handles->give(easy);
        if (headers) curl_slist_free_all(headers);
    }

    Clock::time_point idleDeadline() const { return lastActivity + idleLimit; }

    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        t->lastActivity = Clock::now();
        const std::string_view line(data, size * count);
        if (line.substr(0, 5) == "HTTP/") {
            t->responseHeaders = HTTPHeaders();  // a new (final or interim) answer starts
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            t->responseHeaders.add(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
        }
        return size * count;
    }
    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        t->lastActivity = Clock::now();
        // Room is kept after the bytes so a JSON parser that reads past the end (simdjson wants 64
        // bytes) can parse the body where it lies instead of copying it first.
        constexpr std::size_t kSpareAfterBody = 64;
        auto& body = t->responseBody;
        const std::size_t needed = body.size() + size * count + kSpareAfterBody;
        if (body.capacity() < needed) body.reserve(std::max(needed, 2 * body.capacity()));
        body.insert(body.end(), data, data + size * count);
        return size * count;
    }
    // Counts request body bytes going out as activity too.
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
        auto* t = static_cast<Transfer*>(self);
        if (uploaded != t->lastUploaded) {
            t->lastUploaded = uploaded;
            t->lastActivity = Clock::now();
        }
        return 0;
    }

    static int onRequestAttempt(void* self, char*, char*, int, int) {
        auto* t = static_cast<Transfer*>(self);
        if (++t->attempts > 1 && !t->mayRepeat) {
            t->repeatRefused = true;
            return CURL_PREREQFUNC_ABORT;
        }
        return CURL_PREREQFUNC_OK;
    }

    void configure(EasyHandles& from) {
        handles = &from;
        easy = from.take();
        const Request& request = *this->request;
        curl_easy_setopt(easy, CURLOPT_URL, request.url.absoluteString().c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
        curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        // Decodes whatever content coding libcurl supports. A request that names its own codings
        // (its own header or a session default) is sent with them; any other advertises what is
        // decoded, as the platform's session does, so that servers compress their answers.
        const bool ownCodings =
            request.headers.contains("Accept-Encoding") || extraHeaders.contains("Accept-Encoding");
        const std::string& advertised = advertisedCodings();
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING,
                         ownCodings ? "" : advertised.empty() ? nullptr : advertised.c_str());
        const long timeoutMs = static_cast<long>(std::max(1.0, request.timeoutInterval * 1000.0));
        idleLimit = std::chrono::milliseconds(timeoutMs);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        // Redirects are followed by the session, one transfer per request, so a second call of
        // the pre-request callback is always libcurl's own resend.
        mayRepeat = request.method == "GET" || request.method == "HEAD" || request.method == "OPTIONS";
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::onRequestAttempt);
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);

        const std::string& method = request.method;
        const foundation::Data& body = request.body;
        if (method == "GET" && body.empty()) {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            if (!body.empty() || method == "POST" || method == "PUT" || method == "PATCH") {
                // Never a null pointer: that would make libcurl read the body from stdin.
                static const char none = 0;
                const void* bytes = body.empty() ? static_cast<const void*>(&none) : body.data();
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, bytes);
            }
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        }

        std::string line;
        for (const auto& [name, value] : request.headers) appendHeader(headers, line, name, value);
        for (const auto& [name, value] : extraHeaders) appendHeader(headers, line, name, value);
        // Only the request's own headers go out: "Name:" takes back what libcurl would add.
        headers = curl_slist_append(headers, "Expect:");
        for (const char* added : {"Content-Type:", "Accept:"}) {
            const std::string_view name(added, std::strlen(added) - 1);
            if (!request.headers.contains(name) && !extraHeaders.contains(name)) {
                headers = curl_slist_append(headers, added);
            }
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    }

    CurlResult result(CURLcode code) {
        if (repeatRefused) {
            return {std::nullopt,
                    Error(Error::Kind::connectionLost,
                          "The connection was lost before an answer came; the request is not sent again"),
                    false};
        }
        if (code != CURLE_OK) {
            Error error = mapCurlError(code, errorBuffer);
            if (!mayRepeat && attempts > 0 && error.kind() == Error::Kind::cannotConnect) {
                return {std::nullopt,
                        Error(Error::Kind::connectionLost,
                              "The connection was lost before an answer came and could not be made again: " +
                                  std::string(error.what())),
                        false};
            }
            return {std::nullopt, std::move(error), false};
        }
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        return {Response{static_cast<int>(status), std::move(responseHeaders),
                         foundation::Data(std::move(responseBody)), request->url},
                std::nullopt, false};
    }
};

// The multi handle and active_ are used under mutex_, except while the worker polls (start()
// then leaves them to it) or while it is parked or reporting (start() then drives them itself).
// Done callbacks are called with the mutex released: they may start or cancel transfers.
struct CurlEngine::Core {
    EasyHandles handles_;  // declared first, gone last: transfers give their handles back to it
    CURLM* multi = curl_multi_init();
    std::mutex mutex_;
    std::condition_variable idle_;
    bool workerIdle_ = false;  // parked on idle_ with no transfer running
    bool reporting_ = false;   // calling Done callbacks; the multi handle is free
    bool stopping_ = false;
    std::uint64_t nextId_ = 1;
    std::vector<std::unique_ptr<Transfer>> toAdd_;
    std::vector<std::uint64_t> toCancel_;
    std::map<std::uint64_t, std::unique_ptr<Transfer>> active_;

    ~Core() {
        toAdd_.clear();
        active_.clear();
        curl_multi_cleanup(multi);
    }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        idle_.notify_one();
        curl_multi_wakeup(multi);
    }

    std::uint64_t start(std::shared_ptr<const Request> request, HTTPHeaders extraHeaders, Done done) {
        auto transfer = std::make_unique<Transfer>(std::move(request), std::move(extraHeaders));
        transfer->done = std::move(done);
        transfer->configure(handles_);  // the easy handle is the caller's until it is added
        transfer->lastActivity = Clock::now();
        std::unique_lock lock(mutex_);
        const std::uint64_t id = nextId_++;
        transfer->id = id;
        if (stopping_) {
            lock.unlock();
            transfer->done({std::nullopt, Error(Error::Kind::cancelled, "the session is gone"), false});
            return id;
        }
        if (workerIdle_ || reporting_) {
            // The worker is not using the multi handle: the request goes out from here, and the
            // worker's wake-up (or return) overlaps the server's work instead of coming before
            // the send. What finishes is left for the worker to report.
            const bool wake = workerIdle_;
            workerIdle_ = false;
            curl_multi_add_handle(multi, transfer->easy);
            active_.emplace(id, std::move(transfer));
            int running = 0;
            curl_multi_perform(multi, &running);
            lock.unlock();
            if (wake) idle_.notify_one();
            return id;
        }
        // The worker is running or polling: it sees toAdd_ before it parks again.
        toAdd_.push_back(std::move(transfer));
        lock.unlock();
        curl_multi_wakeup(multi);
        return id;
    }

    void cancel(std::uint64_t id) {
        {
            std::lock_guard lock(mutex_);
            toCancel_.push_back(id);
        }
        idle_.notify_one();
        curl_multi_wakeup(multi);
    }

    void run() {
        std::vector<std::pair<std::unique_ptr<Transfer>, CurlResult>> ended;
        auto end = [&](std::map<std::uint64_t, std::unique_ptr<Transfer>>::iterator it, CurlResult result) {
            std::unique_ptr<Transfer> transfer = std::move(it->second);
            active_.erase(it);
            curl_multi_remove_handle(multi, transfer->easy);
            ended.emplace_back(std::move(transfer), std::move(result));
        };
        auto report = [&](std::unique_lock<std::mutex>& lock) {
            if (ended.size() == 1 && active_.empty() && toAdd_.empty()) ended.front().second.engineQuiet = true;
            reporting_ = true;
            lock.unlock();
            for (auto& [transfer, result] : ended) {
                // The result owns its data: the answer goes on its way before the handle is freed.
                Done done = std::move(transfer->done);
                done(std::move(result));
                transfer.reset();
            }
            ended.clear();
            lock.lock();
            reporting_ = false;
        };
        std::unique_lock lock(mutex_);
        while (true) {
            std::vector<std::unique_ptr<Transfer>> adds;
            std::vector<std::uint64_t> cancels;
            adds.swap(toAdd_);
            cancels.swap(toCancel_);
            for (auto& t : adds) {
                curl_multi_add_handle(multi, t->easy);
                const auto id = t->id;
                active_.emplace(id, std::move(t));
            }
            for (auto id : cancels) {
                if (auto it = active_.find(id); it != active_.end()) {
                    end(it, {std::nullopt, Error(Error::Kind::cancelled, "cancelled"), false});
                }
            }
            if (stopping_) break;
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
                const CURLcode code = msg->data.result;
                if (auto it = active_.find(t->id); it != active_.end()) end(it, t->result(code));
            }
            const auto now = Clock::now();
            auto nextDeadline = now + std::chrono::seconds(1);
            for (auto it = active_.begin(); it != active_.end();) {
                auto current = it++;
                const auto deadline = current->second->idleDeadline();
                if (deadline <= now) {
                    const auto limit =
                        std::chrono::duration_cast<std::chrono::milliseconds>(current->second->idleLimit);
                    end(current, {std::nullopt,
                                  Error(Error::Kind::timedOut,
                                        "The request timed out: no data for " + std::to_string(limit.count()) + " ms"),
                                  false});
                } else {
                    nextDeadline = std::min(nextDeadline, deadline);
                }
            }
            if (!ended.empty()) {
                report(lock);
                continue;
            }
            if (active_.empty() && toAdd_.empty() && toCancel_.empty()) {
                workerIdle_ = true;
                idle_.wait(lock, [&] { return !workerIdle_ || stopping_ || !toAdd_.empty() || !toCancel_.empty(); });
                workerIdle_ = false;
                continue;
            }
            lock.unlock();
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextDeadline - now);
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::max<std::int64_t>(1, wait.count())), nullptr);
            lock.lock();
        }
        while (!active_.empty()) {
            end(active_.begin(), {std::nullopt, Error(Error::Kind::cancelled, "the session is gone"), false});
        }
        report(lock);
    }
};

CurlEngine::CurlEngine() {
    static GlobalInit init;
    core_ = std::make_shared<Core>();
    thread_ = std::thread([core = core_] { core->run(); });
}

CurlEngine::~CurlEngine() {
    core_->stop();
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();  // the worker holds the core until it returns
    } else {
        thread_.join();
    }
}

std::uint64_t CurlEngine::start(std::shared_ptr<const Request> request, HTTPHeaders extraHeaders, Done done) {
    return core_->start(std::move(request), std::move(extraHeaders), std::move(done));
}

void CurlEngine::cancel(std::uint64_t id) { core_->cancel(id); }

}  // namespace http::detail
