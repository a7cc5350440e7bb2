// kestrova-pdf-text PROCESSOR-SECONDS PARENT-PID: reads a PDF from its standard input and writes
// the lines of text its pages show to its standard output, each ended by a line feed, each as soon
// as its page gives it, so what was read reaches the web view even when a later page never ends.
// It runs alone so that the system can end it: at its processor time, or when the app that
// started it ends. It exits with 0 when it read every page, with kPDFReaderStoppedAtBound when a
// bound on pages or text left some out.
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/webkit/PDFText.h"
#include "platform/webkit/PDFTextLines.h"

namespace {

// poppler tells stderr about every fault it meets in a file; a damaged file a person picked is
// an outcome the preview shows, not a message for the terminal the app runs in.
void ignorePopplerMessage(const std::string&, void*) {}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The whole input, or nothing when it is larger than poppler takes.
bool readAll(int fd, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) return true;
        if (bytes.size() + static_cast<std::size_t>(count) > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const long seconds = std::strtol(argv[1], nullptr, 10);
    const long parent = std::strtol(argv[2], nullptr, 10);
    if (seconds <= 0 || parent <= 0) return 2;
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != static_cast<pid_t>(parent)) return 1;
    const rlimit limit{static_cast<rlim_t>(seconds), static_cast<rlim_t>(seconds)};
    if (::setrlimit(RLIMIT_CPU, &limit) != 0) return 1;

    std::string bytes;
    if (!readAll(STDIN_FILENO, bytes) || bytes.empty()) return 0;
    poppler::set_debug_error_function(ignorePopplerMessage, nullptr);
    // poppler reads the bytes in place: they outlive the document.
    const std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    if (!document || document->is_locked()) return 0;
    std::size_t budget = webkit::kMaximumPDFTextBytes;
    const int pages = std::min(document->pages(), webkit::kMaximumPDFPages);
    int index = 0;
    for (; index < pages && budget > 0; ++index) {
        const std::unique_ptr<poppler::page> page(document->create_page(index));
        if (!page) continue;
        const poppler::byte_array text = page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
        std::vector<std::string> lines;
        webkit::pdf_lines::append(std::string_view(text.data(), text.size()), lines, budget);
        // Line by line: the limit may end the program between two writes, and what was written
        // stays the web view's.
        for (auto& line : lines) {
            line += '\n';
            if (!writeAll(STDOUT_FILENO, line)) return 1;
        }
    }
    const bool everything = index == document->pages() && budget > 0;
    return everything ? 0 : webkit::kPDFReaderStoppedAtBound;
}
