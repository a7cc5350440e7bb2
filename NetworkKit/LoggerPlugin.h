#pragma once
// Writes one debug line when a request starts ("SEND ...") and one when its answer has come back
// ("RECEIVE ..."), to the logger of the current network configuration. No session of the
// programs attaches it; a session that wants the lines adds it to its event monitors.
//
// Credentials never reach the log: the Authorization header, cookies, and the values of token,
// secret, password and code fields in bodies and queries are written as "<redacted>".
#include <string>

#include "NetworkKit/NetworkEventMonitor.h"

namespace kestrova {

class LoggerPlugin final : public NetworkEventMonitor {
public:
    struct Options {
        int rawValue = 0;
        // The answer line shows the whole exchange instead of the one-line description.
        static constexpr int verbose = 2;
        // The request line shows an equivalent curl command line.
        static constexpr int formatRequestAscURL = 4;
        bool contains(int option) const { return (rawValue & option) != 0; }
    };

    LoggerPlugin() = default;
    explicit LoggerPlugin(Options options) : options_(options) {}
    const Options& options() const { return options_; }

    void requestDidResume(const http::Request& request) override;
    void requestDidFinish(const http::Request& request, const http::DataResponse& result, double duration) override;

    // The renderings, credentials redacted.
    static std::string oneLineDescription(const http::Request& request, const http::DataResponse* result = nullptr);
    static std::string curlCommand(const http::Request& request);
    static std::string debugDescription(const http::Request& request, const http::DataResponse& result,
                                        double duration);
    static std::string redactBody(const std::string& body);
    static std::string redactURL(const std::string& url);

private:
    Options options_;
};

}  // namespace kestrova
