#pragma once
// What a program driven by a script asks a running local platform server about itself, through
// its admin routes (answered to loopback callers only).
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platformserver {

// How many requests to `path` the server at `baseURL` ("http://127.0.0.1:PORT") has answered, from
// its request log; nullopt when the server cannot be asked or its answer cannot be read.
std::optional<std::size_t> answeredRequestCount(const std::string& baseURL, const std::string& path);

// Whether a request to `path` whose body contains `text` is in the request log of the server at
// `baseURL`; nullopt when the server cannot be asked or its answer cannot be read.
std::optional<bool> loggedRequestWithBody(const std::string& baseURL, const std::string& path, const std::string& text);

// A route of the server at `baseURL`: its method and the pattern of the paths it serves (a regular
// expression over the whole path), as GET /_admin/routes lists them; nullopt when the server cannot
// be asked or its answer cannot be read.
struct ServedRoute {
    std::string method;
    std::string pattern;
};
std::optional<std::vector<ServedRoute>> servedRoutes(const std::string& baseURL);

// What became of an admin call: done; refused, the server having answered it with an error (its
// status and what it said); or unanswered, the server not reached or silent until the time-out
// (which of the two). A silent server is not a refusing one: a caller says which it was.
struct AdminOutcome {
    enum class Kind { done, refused, unanswered };
    Kind kind = Kind::done;
    std::string detail;  // empty when done
};

// What an armed fault does to each of the next `count` calls to its path: answers `status` with an
// empty JSON object; cuts the connection mid-answer, the server never acting on the call; or cuts
// it at once, as a client's time-out would, and acts on the call `delaySeconds` later all the same
// (a gateway method's call), its answer going nowhere.
struct FaultToArm {
    enum class Kind { status, cut, actAfterCut };
    Kind kind = Kind::status;
    int status = 500;
    double delaySeconds = 0;
    int count = 1;
};
AdminOutcome armFault(const std::string& baseURL, const std::string& path, const FaultToArm& fault);
// The next `count` calls to `path` answer `status` with an empty JSON object.
AdminOutcome armFault(const std::string& baseURL, const std::string& path, int status, int count);

}  // namespace platformserver
