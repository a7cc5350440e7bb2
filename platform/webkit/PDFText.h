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
// The lines read before the end are kept.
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

std::vector<std::string> pdfTextLines(std::string_view bytes, std::chrono::seconds processorTime = kMaximumPDFProcessorTime);

}  // namespace webkit
