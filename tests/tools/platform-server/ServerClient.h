/*
 * Each request ends in toAnswer, which copies httplib's result into a plain Answer, so a test can
 * compare status, body and headers directly. A request that got no response becomes status 0 with
 * an empty body. Token requests pass their body through withClient first, which adds the client's
 * credentials.
 */
#pragma once
// A plain HTTP client for talking to the server in its own tests, independent of the app's
// HTTP layer.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/support/PlatformServerFixture.h"

namespace platformserver::test {

struct Answer {
    int status = 0;
    std::string body;
    httplib::Headers headers;
    // Parsing does not throw: a body that is not JSON gives a discarded value, on which contains()
    // is false.
    nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
    std::string header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

class ServerClient {
public:
    // The port is read once, here, so a restarted server needs a new client.
    explicit ServerClient(testsupport::LocalPlatform& platform) : client_("127.0.0.1", platform.server().port()) {
        client_.set_read_timeout(10);
        client_.set_tcp_nodelay(true);
    }

    Answer post(const std::string& path, const nlohmann::json& body, httplib::Headers headers = {}) {
        return post(path, body.dump(), "application/json", std::move(headers));
    }
    Answer post(const std::string& path, const std::string& body, const std::string& type,
                httplib::Headers headers = {}) {
        return toAnswer(client_.Post(path, headers, body, type));
    }
    Answer get(const std::string& path, httplib::Headers headers = {}) {
        return toAnswer(client_.Get(path, headers));
    }
    httplib::Client& raw() { return client_; }

private:
    static Answer toAnswer(const httplib::Result& r) {
        if (!r) return {};
        return {r->status, r->body, r->headers};
    }
    httplib::Client client_;
};

inline const nlohmann::json kStagingClient = {{"client_id", "5f0c2d1e-8a3b-4c7d-9e2f-1a6b3c8d4e70"},
                                              {"client_secret", "Qx7mR2vK9pL4sT8wN3bY6cH1dF5gJ0aZ"}};

inline nlohmann::json withClient(nlohmann::json body) {
    // update() overwrites keys already present; the body is a copy, so the caller's stays as it
    // was.
    body.update(kStagingClient);
    return body;
}

}  // namespace platformserver::test
