#pragma once
// What a program driven by a script asks a running local platform server about itself, through
// its admin routes (answered to loopback callers only).
#include <cstddef>
#include <optional>
#include <string>

namespace platformserver {

// How many requests to `path` the server at `baseURL` ("http://127.0.0.1:PORT") has answered, from
// its request log; nullopt when the server cannot be asked or its answer cannot be read.
std::optional<std::size_t> answeredRequestCount(const std::string& baseURL, const std::string& path);

// Whether a request to `path` whose body contains `text` is in the request log of the server at
// `baseURL`; nullopt when the server cannot be asked or its answer cannot be read.
std::optional<bool> loggedRequestWithBody(const std::string& baseURL, const std::string& path, const std::string& text);

// What became of an admin call: done; refused, the server having answered it with an error (its
// status and what it said); or unanswered, the server not reached or silent until the time-out
// (which of the two). A silent server is not a refusing one: a caller says which it was.
struct AdminOutcome {
    enum class Kind { done, refused, unanswered };
    Kind kind = Kind::done;
    std::string detail;  // empty when done
};

// Arms a fault on the server at `baseURL`: the next `count` calls to `path` answer `status` with an
// empty JSON object.
AdminOutcome armFault(const std::string& baseURL, const std::string& path, int status, int count);

}  // namespace platformserver
