/*
 * Turns the numbered design tokens into the values that views and platform controls take. Colours
 * go through designColor, which looks the number up in a constant palette; text styles go through
 * font, which joins a style's name and point size with a weight, and the attribute functions write
 * that font as a string. The bar appearances at the end are assembled from these same helpers.
 * Nothing here keeps mutable state, so the functions can be called in any order.
 */
#include "platform/lumaform/Design.h"

#include <array>

#include "platform/ui/UIFontMetrics.h"
#include "platform/views/Primitives.h"

namespace lumaform {

namespace {
// Red, green and blue as fractions from 0 to 1 for each appearance. There is no alpha here;
// makeColor sets it to 1.
struct Pair {
    double light[3];
    double dark[3];
};
// Our palette: a dark ink, greys, a brand blue, greens, reds, yellows and surfaces.
constexpr std::array<Pair, 25> kPalette{{
    {{0.07, 0.09, 0.15}, {0.96, 0.96, 0.98}},  // 0 ink
    {{0.20, 0.22, 0.28}, {0.85, 0.86, 0.90}},  // 1
    {{0.33, 0.36, 0.42}, {0.72, 0.74, 0.78}},  // 2 secondary ink
    {{0.47, 0.50, 0.56}, {0.58, 0.60, 0.65}},  // 3
    {{0.60, 0.63, 0.68}, {0.45, 0.47, 0.52}},  // 4 placeholder
    {{0.75, 0.77, 0.80}, {0.33, 0.35, 0.40}},  // 5
    {{0.86, 0.87, 0.89}, {0.24, 0.26, 0.30}},  // 6
    {{0.93, 0.94, 0.95}, {0.16, 0.17, 0.21}},  // 7 separator
    {{1.00, 1.00, 1.00}, {0.10, 0.11, 0.14}},  // 8 card
    {{0.97, 0.97, 0.98}, {0.08, 0.09, 0.11}},  // 9
    {{0.16, 0.38, 0.95}, {0.38, 0.56, 1.00}},  // 10 brand
    {{0.85, 0.90, 1.00}, {0.14, 0.20, 0.38}},  // 11
    {{0.10, 0.25, 0.85}, {0.45, 0.62, 1.00}},  // 12 action
    {{0.85, 0.15, 0.20}, {1.00, 0.42, 0.45}},  // 13 error
    {{0.10, 0.60, 0.35}, {0.35, 0.80, 0.55}},  // 14 success
    {{0.98, 0.90, 0.90}, {0.35, 0.12, 0.14}},  // 15
    {{0.95, 0.65, 0.10}, {1.00, 0.75, 0.30}},  // 16 warning
    {{0.90, 0.97, 0.93}, {0.10, 0.28, 0.18}},  // 17
    {{1.00, 0.96, 0.86}, {0.33, 0.26, 0.08}},  // 18
    {{0.98, 0.98, 0.99}, {0.05, 0.06, 0.08}},  // 19 screen background
    {{0.55, 0.35, 0.95}, {0.70, 0.55, 1.00}},  // 20
    {{0.00, 0.00, 0.00}, {0.00, 0.00, 0.00}},  // 21 black
    {{1.00, 1.00, 1.00}, {1.00, 1.00, 1.00}},  // 22 white
    {{0.00, 0.55, 0.65}, {0.25, 0.75, 0.85}},  // 23
    {{0.93, 0.36, 0.55}, {1.00, 0.55, 0.70}},  // 24
}};

// The array parameter is really a pointer, so the compiler does not check that three components
// are passed.
ui::UIColor makeColor(const std::string& name, const double rgb[3]) { return {name, rgb[0], rgb[1], rgb[2], 1}; }
}  // namespace

std::string typographyName(Typography style) {
    switch (style) {
        case Typography::headingBig: return "headingBig";
        case Typography::headingMedium: return "headingMedium";
        case Typography::headingSmall: return "headingSmall";
        case Typography::navigation: return "navigation";
        case Typography::subhead: return "subhead";
        case Typography::subheadSmall: return "subheadSmall";
        case Typography::body: return "body";
        case Typography::bodySmall: return "bodySmall";
        case Typography::label: return "label";
        case Typography::caption: return "caption";
        case Typography::caption1: return "caption1";
        case Typography::caption2: return "caption2";
    }
    // Reached only by a value that is no enumerator, such as a cast integer. The fallback agrees
    // with pointSize, which then answers body's 16.
    return "body";
}

// Sizes before any scaling for the user's text size. Some styles share one (navigation and subhead
// are both 17), so a size does not identify a style.
double pointSize(Typography style) {
    switch (style) {
        case Typography::headingBig: return 28;
        case Typography::headingMedium: return 22;
        case Typography::headingSmall: return 18;
        case Typography::navigation: return 17;
        case Typography::subhead: return 17;
        case Typography::subheadSmall: return 15;
        case Typography::body: return 16;
        case Typography::bodySmall: return 14;
        case Typography::label: return 13;
        case Typography::caption: return 12;
        case Typography::caption1: return 12;
        case Typography::caption2: return 11;
    }
    return 16;
}

views::Color designColor(LumaformColor color) {
    // The name keeps the number asked for even when the palette lacks it: 40 gives "design 40"
    // painted with the values of entry 0.
    std::string name = "design " + std::to_string(color.rawValue);
    // Numbers outside the palette read as the ink colour rather than failing.
    const auto& pair = color.rawValue >= 0 && color.rawValue < static_cast<int>(kPalette.size())
                           ? kPalette[static_cast<size_t>(color.rawValue)]
                           : kPalette[0];
    return views::Color(name, makeColor(name, pair.light), makeColor(name, pair.dark));
}

// Takes the light variant, so the result carries no dark values.
ui::UIColor uiColor(LumaformColor color) { return designColor(color).light; }

// The size is fixed: body with weight 4 gives "body", 4, 16. Use scaledFont for text that follows
// the user's setting.
views::Font font(Typography style, FontWeight weight) { return {typographyName(style), weight.rawValue, pointSize(style)}; }

std::function<views::Node(const views::Node&)> typography(Typography style, FontWeight weight) {
    return [style, weight](const views::Node& node) { return node.font(font(style, weight)); };
}

// The size is worked out at the call and stored as a number, so a font made earlier does not
// change when the setting does.
views::Font scaledFont(FontWeight weight, double size) {
    // Grows and shrinks with the user's text size, as the body style does.
    return {"scaled", weight.rawValue, ui::UIFontMetrics::defaultMetrics().scaledValue(size)};
}

std::string textAttributes(Typography style, FontWeight weight) { return font(style, weight).description(); }

// The colour is stored by its name, "design 0", not by its components.
ui::TextAttributes uiTextAttributes(Typography style, FontWeight weight) {
    return {{ui::NSFontAttributeName, textAttributes(style, weight)},
            {ui::NSForegroundColorAttributeName, designColor(0).name},
            {ui::NSParagraphStyleAttributeName, paragraphStyle(true, "natural")}};
}

// The "mutable " prefix, with its space, is what isMutableParagraphStyle looks for; change both
// together.
std::string paragraphStyle(bool isMutable, const std::string& alignment) {
    return std::string(isMutable ? "mutable " : "") + "alignment=" + alignment;
}

bool isMutableParagraphStyle(const std::string& value) { return value.rfind("mutable ", 0) == 0; }

std::shared_ptr<ui::UIImage> makeUIImage(LumaformImage img) {
    // Valid numbers run from 0 to 149; -1 and 150 give null, which callers must handle.
    if (img.rawValue < 0 || img.rawValue >= kImageCatalogueSize) return nullptr;
    return ui::UIImage::named(img.name());
}

views::Node image(LumaformImage img, ui::CGSize size) { return imageNamed(img.name(), size); }

views::Node imageNamed(const std::string& name, ui::CGSize size) {
    return views::Image(name).resizable().frame(size.width, size.height);
}

// The number is not checked here: 200 gives "lumaform.200", where makeUIImage would answer null.
std::string uiImage(LumaformImage img) { return img.name(); }

std::string uiImage(LumaformImage img, ui::CGSize size) {
    return img.name() + "@" + views::formatNumber(size.width) + "x" + views::formatNumber(size.height);
}

// The insets run top, leading, bottom, trailing, so the vertical value goes first: setPadding(16,
// 8) gives 8, 16, 8, 16.
views::EdgeInsets setPadding(double horizontal, double vertical) { return {vertical, horizontal, vertical, horizontal}; }

ui::UITabBarAppearance createTabBarAppearance() {
    ui::UITabBarAppearance appearance;
    appearance.backgroundColor = uiColor(8);
    appearance.selectedItemColor = uiColor(0);
    appearance.normalItemColor = uiColor(4);
    appearance.titleTypography = textAttributes(Typography::caption2, FontWeight(4));
    appearance.hidesShadow = true;
    return appearance;
}

ui::UINavigationBarAppearance createNavigationBarAppearance() {
    ui::UINavigationBarAppearance appearance;
    // The same colour number that HostingScreenController and applyBackgroundStyle use, so the bar
    // blends into the screen; change them together.
    appearance.backgroundColor = uiColor(19);
    appearance.titleColor = uiColor(0);
    appearance.titleTypography = textAttributes(Typography::navigation, FontWeight(4));
    appearance.hidesShadow = true;
    return appearance;
}

}  // namespace lumaform
