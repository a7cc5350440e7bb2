#pragma once
// The component library's design tokens: numbered colours, images and font weights,
// typography styles, sizes and constants. Screens name them by number; what each number
// looks like is this library's choice.
#include <memory>
#include <string>

#include "platform/ui/NSAttributedString.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITabBar.h"
#include "platform/views/Node.h"
#include "platform/views/Style.h"

namespace lumaform {

// A design colour by its number (0 to 24).
struct LumaformColor {
    int rawValue = 0;
    constexpr explicit LumaformColor(int number) : rawValue(number) {}
    friend constexpr bool operator==(LumaformColor, LumaformColor) = default;
};

// An image of the catalogue by its number.
struct LumaformImage {
    int rawValue = 0;
    constexpr explicit LumaformImage(int number) : rawValue(number) {}
    // The name an image view or tab item records ("lumaform.26").
    std::string name() const { return "lumaform." + std::to_string(rawValue); }
    friend constexpr bool operator==(LumaformImage, LumaformImage) = default;
};

// A font weight by its number (0 thin to 8 black; 2 regular, 4 semibold, 5 bold).
struct FontWeight {
    int rawValue = 2;
    constexpr explicit FontWeight(int number) : rawValue(number) {}
    friend constexpr bool operator==(FontWeight, FontWeight) = default;
};

enum class Typography {
    headingBig,
    headingMedium,
    headingSmall,
    navigation,
    subhead,
    subheadSmall,
    body,
    bodySmall,
    label,
    caption,
    caption1,
    caption2,
};
std::string typographyName(Typography style);
double pointSize(Typography style);

// `Color(designColor:)` and `UIColor(designColor:)`.
views::Color designColor(LumaformColor color);
inline views::Color designColor(int number) { return designColor(LumaformColor(number)); }
ui::UIColor uiColor(LumaformColor color);
inline ui::UIColor uiColor(int number) { return uiColor(LumaformColor(number)); }

// A style with a weight: the declarative font (`Text.typography`) and the platform font.
views::Font font(Typography style, FontWeight weight);
// `Text.typography(_:weight:)` as a modifier: `.apply(typography(Typography::body, FontWeight(2)))`.
std::function<views::Node(const views::Node&)> typography(Typography style, FontWeight weight);
// `UIFont.scaledFont(weight:size:)`: the size scaled to the application's preferred content size
// category (UIFontMetrics).
views::Font scaledFont(FontWeight weight, double size);
// Text attributes for platform text (font and colour names), as the navigation bar uses them.
std::string textAttributes(Typography style, FontWeight weight);
// The same as an attribute dictionary for labels, fields and pickers: font, foreground colour
// (design colour 0) and a mutable paragraph style with natural alignment, which callers may
// re-align or drop.
ui::TextAttributes uiTextAttributes(Typography style, FontWeight weight);
// Paragraph styles as attribute values: "mutable alignment=center", "alignment=natural".
std::string paragraphStyle(bool isMutable, const std::string& alignment);
bool isMutableParagraphStyle(const std::string& value);

// Sizes of the image catalogue.
inline constexpr ui::CGSize size16{16, 16};
inline constexpr ui::CGSize size20{20, 20};
inline constexpr ui::CGSize size24{24, 24};
inline constexpr ui::CGSize size28{28, 28};

struct LumaformConstant {
    static constexpr double defaultPadding = 16;
    static constexpr double cornerRadius = 8;
    static constexpr double defaultRowHeight = 56;
};

// `Image.lumaform(_:size:)`, `Image(named:size:)`: a framed image.
views::Node image(LumaformImage image, ui::CGSize size);
views::Node imageNamed(const std::string& name, ui::CGSize size);
// `UIImage(lumaform:)`, possibly resized to a library size: the image name a platform view records.
std::string uiImage(LumaformImage image);
std::string uiImage(LumaformImage image, ui::CGSize size);
// `UIImage(lumaform:)` as an image object: none for a number outside the catalogue (0 to 149).
std::shared_ptr<ui::UIImage> makeUIImage(LumaformImage image);
inline constexpr int kImageCatalogueSize = 150;

// `EdgeInsets.setPadding(horizontal:vertical:)`.
views::EdgeInsets setPadding(double horizontal, double vertical);

// `UITabBarAppearance.create` and `UINavigationBarAppearance.create`.
ui::UITabBarAppearance createTabBarAppearance();
ui::UINavigationBarAppearance createNavigationBarAppearance();

}  // namespace lumaform
