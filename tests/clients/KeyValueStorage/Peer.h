#pragma once
// Runs the peer program with its standard input and output on pipes.
#include <optional>
#include <string>
#include <vector>
#include <sys/types.h>

namespace testsupport {

class Peer {
public:
    explicit Peer(std::vector<std::string> arguments);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    void writeLine(const std::string& line);
    // The next line of the peer's output; nothing at its end.
    std::optional<std::string> readLine();
    // Waits for the peer to end; its exit code, or -signal when a signal ended it.
    int wait();
    void kill(int signal);

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffered_;
    std::optional<int> status_;
};

}  // namespace testsupport
