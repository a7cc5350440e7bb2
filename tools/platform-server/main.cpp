// kestrova-platform: runs the local platform server until SIGINT, SIGTERM or SIGHUP.
//   --port N     listen on 127.0.0.1:N (0, the default, picks a free port)
//   --log FILE   append one JSON line per request
//   --data DIR   read the seed files from DIR
//   --state DIR  keep the state (accounts, sign-ins, saves, applications, uploads) in DIR and
//                find it there on the next start; without it the state lives in memory only
//   --reset      with --state: start again from the seeds, dropping what DIR kept
//   --request-log-limit N   keep the latest N requests in the request log (10000)
#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/platform-server/PlatformServer.h"

namespace {
int usage() {
    std::cerr << "usage: kestrova-platform [--port N] [--log FILE] [--data DIR] [--state DIR [--reset]]"
                 " [--request-log-limit N]\n";
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    platformserver::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--reset") {
            options.resetState = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        if (arg == "--port") {
            char* end = nullptr;
            long port = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) return usage();
            options.port = static_cast<int>(port);
        } else if (arg == "--log") {
            options.logFile = argv[++i];
        } else if (arg == "--data") {
            options.dataDirectory = argv[++i];
        } else if (arg == "--state") {
            options.stateDirectory = argv[++i];
            if (options.stateDirectory.empty()) return usage();
        } else if (arg == "--request-log-limit") {
            char* end = nullptr;
            long limit = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || limit < 1) return usage();
            options.requestLogLimit = static_cast<std::size_t>(limit);
        } else {
            return usage();
        }
    }
    if (options.resetState && options.stateDirectory.empty()) {
        std::cerr << "kestrova-platform: --reset needs --state DIR\n";
        return usage();
    }
    try {
        // Blocked before the workers start, so the signals reach only the sigwait below. A closed
        // terminal (SIGHUP) stops a server started at it as SIGTERM does, its state closed, not
        // dropped by the default action mid-request; ./run starts it in a session of its own,
        // which no terminal's signal reaches.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        platformserver::PlatformServer server(options);
        const int port = server.start();
        std::cout << "listening on http://127.0.0.1:" << port << std::endl;
        int received = 0;
        sigwait(&set, &received);
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << "kestrova-platform: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
