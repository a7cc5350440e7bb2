#pragma once
// What a person reads of a PDF in the text browser: the text its pages show, line by line, in
// reading order, as Unicode (fonts' encodings and ToUnicode maps included), read with poppler.
// A file that is not a PDF, is damaged beyond repair, is locked by a password or shows no text
// gives nothing. A file is read within bounds, so a crafted one cannot hold the screen: its first
// kMaximumPDFPages pages, kMaximumPDFTextBytes bytes of text (cut at a character's boundary), and
// what was read within `processorTime`. The reading is done by a program of its own
// (kestrova-pdf-text), which the system ends at that limit: a page can inflate to gigabytes of
// content without showing a character, and a fault in the reader ends it, not the app. The app
// waits kMaximumPDFWaitingTime at most, for a reader stuck without working never meets its limit.
// The lines read before the end are kept, and the result says whether the end came early. The
// reading blocks its thread for as long as it lasts: call it off the main queue.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace webkit {

inline constexpr int kMaximumPDFPages = 50;
inline constexpr std::size_t kMaximumPDFTextBytes = 64u << 10;
inline constexpr std::chrono::seconds kMaximumPDFProcessorTime{2};
inline constexpr std::chrono::seconds kMaximumPDFWaitingTime{15};
// The reader's exit status when a bound on pages or text left some of the file unread.
inline constexpr int kPDFReaderStoppedAtBound = 3;

struct PDFText {
    std::vector<std::string> lines;
    // The reading ended before the file did (a bound, the processor time, the waiting time, a
    // fault of the reader): `lines` are those read before, and the file may show more.
    bool cut = false;
};

// A reading its owner can end before it is done (a page left, a view gone): stop() ends the
// reader's process, or keeps it from starting, and returns once the reading has let go of it, so
// nothing of it runs behind its owner. The reading then returns what it had read, cut. One per
// reading; stopping it again, or before the reading has begun, is harmless.
class PDFReading {
public:
    void stop();

private:
    friend PDFText readPDFText(std::string_view, std::chrono::seconds, PDFReading*);
    // The reading's side. False when it was stopped before it began: it then does nothing.
    bool begin();
    void end();
    // Starts the reader unless stopped, holding the lock so that a stop sees the process.
    template <class Start>
    pid_t startUnlessStopped(Start start) {
        std::lock_guard lock(mutex_);
        if (stopped_) return -1;
        reader_ = start();
        return reader_;
    }
    // The process is about to be reaped: its id is no longer this reading's to signal.
    void letGo();

    std::mutex mutex_;
    std::condition_variable ended_;
    bool stopped_ = false;
    bool running_ = false;
    pid_t reader_ = -1;  // the reader's process while it may be signalled: started, not yet reaped
};

PDFText readPDFText(std::string_view bytes, std::chrono::seconds processorTime = kMaximumPDFProcessorTime,
                    PDFReading* reading = nullptr);
inline std::vector<std::string> pdfTextLines(std::string_view bytes,
                                             std::chrono::seconds processorTime = kMaximumPDFProcessorTime) {
    return readPDFText(bytes, processorTime).lines;
}

}  // namespace webkit
