#pragma once
// The local platform server: one HTTP listener on 127.0.0.1 that plays the account service,
// the API gateway and the web site's mobile API from seeded data. Tests start it in-process
// on an ephemeral port; the kestrova-platform program starts it from the command line.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platformserver {

struct ServerOptions {
    int port = 0;  // 0: any free port
    // Folder holding the seed files (accounts.json, config.json); empty: the folder shipped with the sources.
    std::filesystem::path dataDirectory;
    // When set, one JSON line per request is appended to this file.
    std::filesystem::path logFile;
    // When set, the state (accounts, tokens, saves, applications, uploads, sign-ups) is kept in a
    // database in this folder and read back by the next server started on it; empty: the state
    // starts from the seeds and lives in memory. A folder that cannot be used is an error.
    std::filesystem::path stateDirectory;
    // Start the state folder from the seeds again, dropping what it kept.
    bool resetState = false;
    // The request log keeps the latest requests only, so a server left running does not grow
    // without end; the counts of answered requests per path are kept whole.
    std::size_t requestLogLimit = 10000;
    std::chrono::seconds accessTokenLifetime{3600};
    // Workers started up front; a connection that finds every worker taken by an open connection
    // starts one more, so kept-alive connections never keep a new caller waiting.
    std::size_t workerThreads = 32;
};

struct LoggedRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int status = 0;  // 0 when the connection was cut before an answer
    // When its headers were read and when its answer was ready (or the connection cut): which
    // requests a client had in flight together.
    std::chrono::steady_clock::time_point arrivedAt{};
    std::chrono::steady_clock::time_point answeredAt{};

    // First header of that name, compared without regard to case.
    std::optional<std::string> header(const std::string& name) const;
};

// What the next calls to a path answer instead of the normal route. Unset parts keep the
// normal behaviour: a fault with only a delay answers normally, late.
struct Fault {
    std::string path;
    int count = 1;
    int skip = 0;  // calls to the path answered normally before the fault takes effect
    std::optional<int> status{};
    std::optional<std::string> body{};
    std::optional<std::string> contentType{};
    std::vector<std::pair<std::string, std::string>> headers{};  // added to the answer (Location, Set-Cookie)
    std::chrono::milliseconds delay{0};
    bool cutConnection = false;  // close the connection without answering
    // When set, the answer's body goes out one byte at a time, this far apart (a slow peer).
    std::chrono::milliseconds trickle{0};
    // When set, the call waits until this many more requests to `path` have arrived after it (an
    // answer that lands only once the client has moved on), then answers as the rest says.
    struct Hold {
        std::string path;
        std::size_t count = 1;
    };
    std::optional<Hold> holdUntil{};
    // When set, the call acts late: its connection is cut at once (the client gives up, as at its
    // time-out), then the call waits as `delay` and `holdUntil` say and is handled all the same, its
    // changes kept and its answer sent nowhere; a repeat of a keyed call, answered as the first
    // was, is cut off the same. A gateway method's call only; the answering parts above are not used.
    bool actsAfterCut = false;
};


class PlatformServer {
public:
    explicit PlatformServer(ServerOptions options = {});
    ~PlatformServer();
    PlatformServer(const PlatformServer&) = delete;
    PlatformServer& operator=(const PlatformServer&) = delete;

    // Binds 127.0.0.1 and serves on background threads; returns the bound port. Throws on failure.
    int start();
    // Stops listening, wakes delayed answers and joins the workers. Idempotent.
    void stop();

    int port() const;
    // "http://127.0.0.1:PORT"
    std::string baseURL() const;

    // Fault injection and observation, the same as the /_admin paths offer.
    void injectFault(Fault fault);
    void clearFaults();
    std::size_t connectionsAccepted() const;
    std::vector<LoggedRequest> requests() const;
    std::vector<LoggedRequest> requests(const std::string& path) const;
    void clearRequestLog();
    // Waits until `count` requests to the path have arrived (counted when their headers are
    // read and their fault is chosen, before any delay or answer); false when the timeout passes
    // first.
    bool waitForArrivals(const std::string& path, std::size_t count, std::chrono::milliseconds timeout);
    // Waits until `count` requests to the path have been handled (what they change is in the
    // server's state; a cut connection does not count); false when the timeout passes first.
    bool waitForAnswers(const std::string& path, std::size_t count, std::chrono::milliseconds timeout);
    // How many requests to the path have been handled since the start, as waitForAnswers counts
    // them (a clear of the request log leaves the count whole): the base a wait adds to.
    std::size_t answers(const std::string& path) const;
    // Waits until `count` calls have taken a fault held until `holdPath` (counted as they arrive,
    // before they start waiting); false when the timeout passes first.
    bool waitForHeld(const std::string& holdPath, std::size_t count, std::chrono::milliseconds timeout);
    // Counts one arrival on the path as a request to it would, without sending one: the calls
    // held until it so far go on, and a test decides the moment an answer lands.
    void countArrival(const std::string& path);
    // Moves the server's clock forward, so issued tokens expire without waiting.
    void advanceClock(std::chrono::seconds seconds);
    void setAccessTokenLifetime(std::chrono::seconds lifetime);
    // Forgets every web session, so the next protected call answers 401.
    void expireSessions();

    // OAuth helpers standing for the browser sign-in: an authorization code for the account
    // with that e-mail, or a token pair issued at once. Throw std::invalid_argument for an
    // unknown e-mail.
    std::string issueAuthorizationCode(const std::string& email);
    struct TokenPair {
        std::string accessToken;
        std::string refreshToken;
        std::int64_t expiresIn = 0;
    };
    TokenPair issueTokens(const std::string& email);
    // The push tokens registered through SavePushToken, in arrival order.
    std::vector<std::string> pushTokens() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platformserver
