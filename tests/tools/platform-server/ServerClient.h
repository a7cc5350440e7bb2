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
    nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
    std::string header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

class ServerClient {
public:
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

inline const nlohmann::json kStagingClient = {{"client_id", "3f9a1c27-8b4e-4d61-a0c5-7e2b9d146a83"},
                                              {"client_secret", "S7g2Kq9Xw4Lm8Rt1Vb6Nz3Pd5Hf0Jc2Y"}};

inline nlohmann::json withClient(nlohmann::json body) {
    body.update(kStagingClient);
    return body;
}

}  // namespace platformserver::test
