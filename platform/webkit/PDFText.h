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
#include <cstddef>
#include <string>
#include <string_view>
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

PDFText readPDFText(std::string_view bytes, std::chrono::seconds processorTime = kMaximumPDFProcessorTime);
inline std::vector<std::string> pdfTextLines(std::string_view bytes,
                                             std::chrono::seconds processorTime = kMaximumPDFProcessorTime) {
    return readPDFText(bytes, processorTime).lines;
}

}  // namespace webkit
