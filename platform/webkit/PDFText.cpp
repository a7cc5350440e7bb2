#include "platform/webkit/PDFText.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include "platform/webkit/PDFTextLines.h"

extern char** environ;

namespace webkit {

namespace {

// A descriptor closed when it goes out of scope.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int value) : fd(value) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The file, in memory, as the reader's standard input.
int inputFile(std::string_view bytes) {
    Descriptor file(::memfd_create("kestrova-pdf", MFD_CLOEXEC));
    if (file.fd < 0 || !writeAll(file.fd, bytes) || ::lseek(file.fd, 0, SEEK_SET) != 0) return -1;
    const int fd = file.fd;
    file.fd = -1;
    return fd;
}

// Starts the reader with `input` as its standard input and `output` as its standard output, and
// nothing else of the app's: what it or its libraries might say would land in the app's terminal.
pid_t startReader(int input, int output, std::chrono::seconds processorTime) {
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) return -1;
    ::posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    std::string program = KESTROVA_PDF_TEXT_PROGRAM;
    std::string seconds = std::to_string(std::max<std::chrono::seconds::rep>(processorTime.count(), 1));
    std::string parent = std::to_string(::getpid());
    char* argv[] = {program.data(), seconds.data(), parent.data(), nullptr};
    pid_t child = -1;
    const int started = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? child : -1;
}

}  // namespace

void PDFReading::stop() {
    std::unique_lock lock(mutex_);
    stopped_ = true;
    // Taken while the reader is being started: a process started is known here, or none starts.
    if (reader_ > 0) ::kill(reader_, SIGKILL);
    ended_.wait(lock, [this] { return !running_; });
}

bool PDFReading::begin() {
    std::lock_guard lock(mutex_);
    running_ = !stopped_;
    return running_;
}

void PDFReading::end() {
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    ended_.notify_all();
}

void PDFReading::letGo() {
    std::lock_guard lock(mutex_);
    reader_ = -1;
}

PDFText readPDFText(std::string_view bytes, std::chrono::seconds processorTime, PDFReading* reading) {
    PDFText text;
    if (bytes.empty()) return text;
    // Past here, a reading that does not run to its end leaves the file's text unread.
    text.cut = true;
    if (reading && !reading->begin()) return text;
    // Ends the reading however this returns.
    const std::unique_ptr<PDFReading, void (*)(PDFReading*)> running(reading, [](PDFReading* r) { r->end(); });
    const Descriptor input(inputFile(bytes));
    if (input.fd < 0) return text;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return text;
    Descriptor output(ends[0]);
    Descriptor childEnd(ends[1]);
    const auto start = [&] { return startReader(input.fd, childEnd.fd, processorTime); };
    const pid_t child = reading ? reading->startUnlessStopped(start) : start();
    childEnd.close();
    if (child < 0) return text;
    // The reader's lines, until it ends; a reader stuck without working never meets its
    // processor limit, so the app waits for it no longer than kMaximumPDFWaitingTime. It writes
    // no more than the text's bound and a line end for each line; anything past that is not read.
    const std::size_t mostExpected = 2 * kMaximumPDFTextBytes;
    const auto deadline = std::chrono::steady_clock::now() + kMaximumPDFWaitingTime;
    std::string received;
    bool ended = false;
    char buffer[16384];
    while (!ended && received.size() <= mostExpected) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{output.fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) break;
        const ssize_t count = ::read(output.fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) ended = true;
        else received.append(buffer, static_cast<std::size_t>(count));
    }
    output.close();
    if (reading) reading->letGo();
    if (!ended) ::kill(child, SIGKILL);
    int status = 0;
    pid_t reaped = -1;
    while ((reaped = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {}
    // Only a reader that went through every page and said so read the whole file.
    text.cut = !ended || reaped != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0;

    // The reader ends every line it writes: a line it was still writing when it stopped is left out.
    const auto lastEnd = received.rfind('\n');
    received.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    std::size_t budget = kMaximumPDFTextBytes;
    pdf_lines::append(received, text.lines, budget);
    return text;
}

}  // namespace webkit
