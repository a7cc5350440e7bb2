#pragma once
// Text laid out the way views of this object model measure it: a glyph is 8 points wide and a
// line 20 points high. Lines break at the text's line breaks and, where a line is full, after
// the last space that fits; a word longer than a line is cut where the line ends.
#include <cstddef>
#include <string_view>

#include "platform/ui/Geometry.h"

namespace ui {

inline constexpr double kGlyphWidth = 8;
inline constexpr double kTextLineHeight = 20;

// The lines the text takes in lines of `width` points (at least one glyph a line); an empty
// text takes one line, as an empty label is one line high.
size_t wrappedLineCount(std::string_view text, double width);
// Width and height of the text laid out in that width; the width is the longest line's.
CGSize textSize(std::string_view text, double width);

}  // namespace ui
