#include "platform/webkit/PDFText.h"

#include <fcntl.h>
#include <poll.h>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>

namespace webkit {

namespace {

// Where the child writes its lines.
constexpr int kChildChannel = 3;

// poppler tells stderr about every fault it meets in a file; a damaged file a person picked is
// an outcome the preview shows, not a message for the terminal the app runs in.
void ignorePopplerMessage(const std::string&, void*) {}

// The length of the longest start of `text` that fits in `budget` bytes and ends on a
// character's boundary.
std::size_t fittingLength(const std::string& text, std::size_t budget) {
    if (text.size() <= budget) return text.size();
    std::size_t end = budget;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

// Adds the non-blank lines of `text`, trimmed, control characters left out, while `budget`
// bytes last; a line cut short is the last one.
void appendLines(std::string_view text, std::vector<std::string>& lines, std::size_t& budget) {
    std::string line;
    auto flush = [&] {
        const auto first = line.find_first_not_of(" \t");
        if (first != std::string::npos && budget > 0) {
            const auto last = line.find_last_not_of(" \t");
            std::string trimmed = line.substr(first, last - first + 1);
            const std::size_t kept = fittingLength(trimmed, budget);
            budget = kept < trimmed.size() ? 0 : budget - kept;
            trimmed.resize(kept);
            if (!trimmed.empty()) lines.push_back(std::move(trimmed));
        }
        line.clear();
    };
    for (const char c : text) {
        if (budget == 0) return;
        if (c == '\n' || c == '\r' || c == '\f') flush();
        else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') line += c;
    }
    flush();
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// In the child: reads the pages and writes their lines to `fd`, one page at a time, so what was
// read reaches the parent even when a later page never ends.
void readPages(std::string_view bytes, int fd) {
    poppler::set_debug_error_function(ignorePopplerMessage, nullptr);
    // poppler reads the bytes in place: they outlive the document.
    const std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    if (!document || document->is_locked()) return;
    std::size_t budget = kMaximumPDFTextBytes;
    const int pages = std::min(document->pages(), kMaximumPDFPages);
    for (int index = 0; index < pages && budget > 0; ++index) {
        const std::unique_ptr<poppler::page> page(document->create_page(index));
        if (!page) continue;
        const poppler::byte_array text = page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
        std::vector<std::string> lines;
        appendLines(std::string_view(text.data(), text.size()), lines, budget);
        std::string out;
        for (const auto& line : lines) out += line + '\n';
        if (!writeAll(fd, out)) return;
    }
}

}  // namespace

std::vector<std::string> pdfTextLines(std::string_view bytes, std::chrono::milliseconds timeLimit) {
    std::vector<std::string> lines;
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return lines;
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) return lines;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return lines;
    }
    if (child == 0) {
        // The child holds nothing of the app's but the bytes: its only descriptor past the standard
        // ones is the channel; it ends with the app, and after a few seconds of processor time
        // even if the app cannot end it.
        const pid_t app = ::getppid();
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != app) ::_exit(1);
        const rlimit processorTime{5, 5};
        ::setrlimit(RLIMIT_CPU, &processorTime);
        if (::dup2(channel[1], kChildChannel) != kChildChannel) ::_exit(1);
        ::close_range(kChildChannel + 1, ~0u, 0);
        readPages(bytes, kChildChannel);
        ::_exit(0);
    }
    ::close(channel[1]);

    // The child's lines, until it ends or the time is up. It writes no more than the text's
    // bound and a line end for each line; anything past that is not read.
    const std::size_t mostExpected = 2 * kMaximumPDFTextBytes;
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    std::string received;
    bool ended = false;
    char buffer[16384];
    while (!ended && received.size() <= mostExpected) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{channel[0], POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) break;
        const ssize_t count = ::read(channel[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) ended = true;
        else received.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(channel[0]);
    if (!ended) ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }

    // The child ends every line it writes: a line it was still writing when it stopped is left out.
    const auto lastEnd = received.rfind('\n');
    received.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    std::size_t budget = kMaximumPDFTextBytes;
    appendLines(received, lines, budget);
    return lines;
}

}  // namespace webkit
