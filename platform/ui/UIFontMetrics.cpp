/*
 * Scales sizes by the ratio between the body style's size at the chosen category and its size at
 * the large one, and prints a font as text. Fonts and bare values share one lookup, so both scale
 * alike.
 */
#include "platform/ui/UIFontMetrics.h"

#include <cmath>
#include <iterator>

#include "platform/ui/UIApplication.h"

namespace ui {

namespace {
// The body style's size at each category, in the order of kContentSizeCategories.
constexpr double kBodySizes[] = {14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53};
constexpr double kLargeBody = 17;
// The index of a name also picks its size, so both tables must have the same length.
static_assert(std::size(kBodySizes) == std::size(kContentSizeCategories));

// For "UICTContentSizeCategoryXL" the result is 19 / 17, which turns 34 points into 38.
double factor(const std::optional<std::string>& category) {
    const std::string chosen = category.value_or(UIApplication::shared().preferredContentSizeCategory);
    for (size_t i = 0; i < std::size(kContentSizeCategories); ++i) {
        if (chosen == kContentSizeCategories[i]) return kBodySizes[i] / kLargeBody;
    }
    return 1;
}

// std::to_string pads to six decimals: 17.5 comes as "17.500000" and ends as "17.5", 20 goes
// through "20." to "20".
std::string number(double value) {
    const double rounded = std::round(value * 100) / 100;
    std::string text = std::to_string(rounded);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}
}  // namespace

std::string UIFont::description() const { return family + " " + std::to_string(weight) + " " + number(pointSize) + "pt"; }

UIFont UIFontMetrics::scaledFont(const UIFont& font, std::optional<std::string> contentSizeCategory) const {
    UIFont scaled = font;
    scaled.pointSize = scaledValue(font.pointSize, std::move(contentSizeCategory));
    return scaled;
}

double UIFontMetrics::scaledValue(double value, std::optional<std::string> contentSizeCategory) const {
    return value * factor(contentSizeCategory);
}

}  // namespace ui
