#pragma once
// Fonts that follow the user's text size: a font designed at the large (default) content size
// category, scaled to the category the application prefers.
#include <optional>
#include <string>

namespace ui {

// A font as a view records it: family ("system" or a library's style), weight and point size.
struct UIFont {
    std::string family = "system";
    int weight = 2;  // 0 thin ... 2 regular ... 8 black
    double pointSize = 17;

    // "system 2 17pt"
    std::string description() const;
    static UIFont systemFont(double size, int weight = 2) { return {"system", weight, size}; }
    bool operator==(const UIFont&) const = default;
};

// The platform's content size categories by name ("UICTContentSizeCategoryL"), smallest first.
inline const char* const kContentSizeCategories[] = {
    "UICTContentSizeCategoryXS",          "UICTContentSizeCategoryS",   "UICTContentSizeCategoryM",
    "UICTContentSizeCategoryL",           "UICTContentSizeCategoryXL",  "UICTContentSizeCategoryXXL",
    "UICTContentSizeCategoryXXXL",        "UICTContentSizeCategoryAccessibilityM",
    "UICTContentSizeCategoryAccessibilityL", "UICTContentSizeCategoryAccessibilityXL",
    "UICTContentSizeCategoryAccessibilityXXL", "UICTContentSizeCategoryAccessibilityXXXL",
};

class UIFontMetrics {
public:
    // The text style whose scaling applies ("body" for the default metrics).
    explicit UIFontMetrics(std::string textStyle = "body") : textStyle_(std::move(textStyle)) {}
    static UIFontMetrics defaultMetrics() { return UIFontMetrics(); }

    // Scaled to the category given, or else to the application's preferred one. An unknown
    // category scales nothing. Left to the implementer: every text style scales as the body
    // style does (17 points at the large category: 14, 15, 16, 17, 19, 21, 23, then 28, 33,
    // 40, 47 and 53 for the accessibility sizes).
    UIFont scaledFont(const UIFont& font, std::optional<std::string> contentSizeCategory = std::nullopt) const;
    double scaledValue(double value, std::optional<std::string> contentSizeCategory = std::nullopt) const;

    const std::string& textStyle() const { return textStyle_; }

private:
    std::string textStyle_;
};

}  // namespace ui
