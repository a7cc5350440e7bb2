#pragma once
// What a person reads of a PDF in the text browser: the text its pages show, line by line, taken
// from the page content streams (uncompressed or Flate-compressed) through the text operators
// (Tj, TJ, ' and "); a new line starts at each text positioning (Td, TD, T*, Tm) and text block.
// Fonts' own encodings are not read: strings count as Latin-1, so text written with simple fonts
// reads right and other text may not. A file that is not a PDF, or shows no text, gives nothing.
// Decompression stops at kMaximumInflatedBytes in all, so a crafted file cannot exhaust memory.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace webkit {

inline constexpr std::size_t kMaximumInflatedBytes = 8u << 20;

std::vector<std::string> pdfTextLines(std::string_view bytes);

}  // namespace webkit
