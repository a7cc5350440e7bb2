#pragma once
// What a person reads of a PDF in the text browser: the text its pages show, line by line, in
// reading order, as Unicode (fonts' encodings and ToUnicode maps included), read with poppler.
// A file that is not a PDF, is damaged beyond repair, is locked by a password or shows no text
// gives nothing. A file is read within bounds, so a crafted one cannot hold the screen: its first
// kMaximumPDFPages pages, kMaximumPDFTextBytes bytes of text (cut at a character's boundary), and
// what was read within `timeLimit`. The reading runs in a child process, which is ended at the
// limit: a page can inflate to gigabytes of content without showing a character, and a fault in
// the reader ends the child, not the app. The lines read before either are kept.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace webkit {

inline constexpr int kMaximumPDFPages = 50;
inline constexpr std::size_t kMaximumPDFTextBytes = 256u << 10;
inline constexpr std::chrono::milliseconds kMaximumPDFReadingTime{3000};

std::vector<std::string> pdfTextLines(std::string_view bytes, std::chrono::milliseconds timeLimit = kMaximumPDFReadingTime);

}  // namespace webkit
