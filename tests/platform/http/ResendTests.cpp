// A kept-alive connection that dies once the server has read a request: libcurl would send the
// request again on a fresh connection by itself. Played by a bare loopback server, as the local
// platform cannot close a connection after its handler ran.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/http/Session.h"
#include "tests/platform/http/HttpTestSupport.h"

namespace http::test {
namespace {

// Answers every request "ok" on kept-alive connections, except the second request of the first
// connection: that one is read whole, counted, and its connection closed without a byte of answer.
// Any later connection is answered normally; with `stopsListening`, the server stops listening
// before it closes that connection, as a server that goes down does, so no later one is made.
class DyingConnectionServer {
public:
    explicit DyingConnectionServer(bool stopsListening = false) : stopsListening_(stopsListening) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 8) != 0) {
            ADD_FAILURE() << "no loopback port";
            return;
        }
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~DyingConnectionServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        if (acceptor_.joinable()) acceptor_.join();
        std::lock_guard lock(mutex_);
        for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
        for (auto& worker : workers_) worker.join();
        for (int fd : open_) ::close(fd);
        ::close(listener_);
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // The request lines received, in order ("POST /two"), counted once each was read whole.
    std::vector<std::string> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    void acceptLoop() {
        for (int index = 0; !stopping_; ++index) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            std::lock_guard lock(mutex_);
            open_.push_back(fd);
            workers_.emplace_back([this, fd, first = index == 0] { serve(fd, first); });
        }
    }

    void serve(int fd, bool first) {
        std::string pending;
        for (int request = 0;; ++request) {
            const auto line = readRequest(fd, pending);
            if (line.empty()) return;
            {
                std::lock_guard lock(mutex_);
                received_.push_back(line);
            }
            if (first && request == 1) {
                // A listening socket shut down refuses the connects that follow at once.
                if (stopsListening_) ::shutdown(listener_, SHUT_RDWR);
                ::shutdown(fd, SHUT_RDWR);
                return;
            }
            static const char answer[] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok";
            if (::send(fd, answer, sizeof answer - 1, MSG_NOSIGNAL) < 0) return;
        }
    }

    // The request line of the next whole request (headers and body read), or "" when the
    // connection ended first.
    static std::string readRequest(int fd, std::string& pending) {
        std::size_t headersEnd;
        while ((headersEnd = pending.find("\r\n\r\n")) == std::string::npos) {
            if (!readMore(fd, pending)) return {};
        }
        std::size_t bodyLength = 0;
        const std::string headers = pending.substr(0, headersEnd);
        if (auto at = headers.find("Content-Length:"); at != std::string::npos) {
            bodyLength = std::strtoul(headers.c_str() + at + 15, nullptr, 10);
        }
        while (pending.size() < headersEnd + 4 + bodyLength) {
            if (!readMore(fd, pending)) return {};
        }
        std::string line = pending.substr(0, pending.find(" HTTP/"));
        pending.erase(0, headersEnd + 4 + bodyLength);
        return line;
    }
    static bool readMore(int fd, std::string& pending) {
        char buffer[4096];
        const auto got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) return false;
        pending.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    const bool stopsListening_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<int> open_;
    std::vector<std::thread> workers_;
    std::vector<std::string> received_;
};

Request withMethod(const std::string& url, const std::string& method) {
    if (method == "GET") return Request(*foundation::URL::fromString(url));
    Request request = post(url, "{}");
    request.method = method;
    return request;
}

// A request that may have changed something reaches the server once and ends as a lost connection;
// one that is safe to repeat is still sent again and answered.
TEST_F(HttpTest, ARequestOnAConnectionThatDiesIsSentAgainOnlyWhenItIsSafeToRepeat) {
    struct Case {
        const char* method;
        bool repeated;
    };
    for (const Case& c : {Case{"POST", false}, Case{"PUT", false}, Case{"DELETE", false}, Case{"GET", true}}) {
        SCOPED_TRACE(c.method);
        DyingConnectionServer server;
        Session session({});
        const auto warm = run(session, withMethod(server.url("/one"), c.method));
        ASSERT_FALSE(warm.error) << warm.error->what();

        const auto result = run(session, withMethod(server.url("/two"), c.method));
        const std::string two = std::string(c.method) + " /two";
        const auto received = server.received();
        const auto times = std::count(received.begin(), received.end(), two);
        if (c.repeated) {
            EXPECT_EQ(times, 2);
            ASSERT_FALSE(result.error) << result.error->what();
            EXPECT_EQ(text(result), "ok");
        } else {
            EXPECT_EQ(times, 1) << "the transport sent the request again";
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->kind(), Error::Kind::connectionLost) << result.error->what();
        }
        // The next request takes a fresh connection and is answered.
        const auto after = run(session, withMethod(server.url("/three"), c.method));
        EXPECT_FALSE(after.error) << after.error->what();
    }
}

// The same connection dies while the server goes away: libcurl's own resend finds nothing listening.
// A request that may have changed something was still sent once, and its answer is lost, not a
// call that never left (which a caller would take for refused); a read that finds no server is one.
TEST_F(HttpTest, ARequestWhoseConnectionDiesAsTheServerGoesIsLostOnlyWhenItMayHaveChangedSomething) {
    struct Case {
        const char* method;
        Error::Kind ends;
    };
    for (const Case& c : {Case{"POST", Error::Kind::connectionLost}, Case{"PUT", Error::Kind::connectionLost},
                          Case{"PATCH", Error::Kind::connectionLost}, Case{"DELETE", Error::Kind::connectionLost},
                          Case{"GET", Error::Kind::cannotConnect}}) {
        SCOPED_TRACE(c.method);
        DyingConnectionServer server(true);
        Session session({});
        const auto warm = run(session, withMethod(server.url("/one"), c.method));
        ASSERT_FALSE(warm.error) << warm.error->what();

        const auto result = run(session, withMethod(server.url("/two"), c.method));
        const auto received = server.received();
        EXPECT_EQ(std::count(received.begin(), received.end(), std::string(c.method) + " /two"), 1);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->kind(), c.ends) << result.error->what();
        // Nothing listens any more: a request made afresh cannot connect.
        const auto after = run(session, withMethod(server.url("/three"), c.method));
        ASSERT_TRUE(after.error);
        EXPECT_EQ(after.error->kind(), Error::Kind::cannotConnect) << after.error->what();
    }
}

}  // namespace
}  // namespace http::test
