#include "Analytics/DeviceInfo.h"

#include <array>
#include <mutex>
#include <utility>

namespace kestrova {

namespace {

constexpr std::array<std::pair<DeviceInfo::InterfaceStyle, std::string_view>, 3> kStyles{{
    {DeviceInfo::InterfaceStyle::light, "light"},
    {DeviceInfo::InterfaceStyle::dark, "dark"},
    {DeviceInfo::InterfaceStyle::unspecified, "unspecified"},
}};

constexpr std::array<std::pair<DeviceInfo::FontSize, std::string_view>, 8> kSizes{{
    {DeviceInfo::FontSize::unspecified, "unspecified"},
    {DeviceInfo::FontSize::extraSmall, "extra_small"},
    {DeviceInfo::FontSize::small, "small"},
    {DeviceInfo::FontSize::medium, "medium"},
    {DeviceInfo::FontSize::large, "large"},
    {DeviceInfo::FontSize::extraLarage, "extra_large"},
    {DeviceInfo::FontSize::extraExtraLarge, "extra_extra_large"},
    {DeviceInfo::FontSize::extraExtraExtraLarge, "extra_extra_extra_large"},
}};

std::mutex readerMutex;
std::function<Accessibility()>& reader() {
    static std::function<Accessibility()> installed;
    return installed;
}

}  // namespace

Accessibility Accessibility::prod() {
    std::lock_guard lock(readerMutex);
    return reader() ? reader()() : Accessibility{};
}

void Accessibility::setReader(std::function<Accessibility()> newReader) {
    std::lock_guard lock(readerMutex);
    reader() = std::move(newReader);
}

std::string_view DeviceInfo::rawValue(InterfaceStyle style) {
    for (const auto& [value, raw] : kStyles)
        if (value == style) return raw;
    return {};
}

std::optional<DeviceInfo::InterfaceStyle> DeviceInfo::interfaceStyle(std::string_view raw) {
    for (const auto& [value, text] : kStyles)
        if (text == raw) return value;
    return std::nullopt;
}

std::string_view DeviceInfo::rawValue(FontSize size) {
    for (const auto& [value, raw] : kSizes)
        if (value == size) return raw;
    return {};
}

std::optional<DeviceInfo::FontSize> DeviceInfo::fontSize(std::string_view raw) {
    for (const auto& [value, text] : kSizes)
        if (text == raw) return value;
    return std::nullopt;
}

DeviceInfo::FontSize DeviceInfo::fontSize(ContentSizeCategory category) {
    using C = ContentSizeCategory;
    switch (category) {
        case C::unspecified: return FontSize::unspecified;
        case C::extraSmall: return FontSize::extraSmall;
        case C::small: return FontSize::small;
        case C::medium:
        case C::accessibilityMedium: return FontSize::medium;
        case C::large:
        case C::accessibilityLarge: return FontSize::large;
        case C::extraLarge:
        case C::accessibilityExtraLarge: return FontSize::extraLarage;
        case C::extraExtraLarge:
        case C::accessibilityExtraExtraLarge: return FontSize::extraExtraLarge;
        case C::extraExtraExtraLarge:
        case C::accessibilityExtraExtraExtraLarge: return FontSize::extraExtraExtraLarge;
    }
    return FontSize::unspecified;
}

DeviceInfo::DeviceInfo(int style, ContentSizeCategory contentSizeCategory, const DeviceClient& device,
                       const Accessibility& a) {
    const auto interface = style == 1 ? InterfaceStyle::light : style == 2 ? InterfaceStyle::dark : InterfaceStyle::unspecified;
    // The screen reader is asked while the map is built, not taken from the snapshot.
    const bool voiceOver = Accessibility::prod().voiceOverStatusDidChangeNotification;
    data = {
        {"context_device_id", device.identifierForVendor().uuidString()},
        {"interface_style", std::string(rawValue(interface))},
        {"font_size", std::string(rawValue(fontSize(contentSizeCategory)))},
        {"bold_text_enabled", a.isBoldTextEnabled},
        {"darker_system_colors_enabled", a.isDarkerSystemColorsEnabled},
        {"grayscale_enabled", a.isGrayscaleEnabled},
        {"guided_access_enabled", a.isGuidedAccessEnabled},
        {"invert_colors_enabled", a.isInvertColorsEnabled},
        {"on_off_switch_labels_enabled", a.isOnOffSwitchLabelsEnabled},
        {"reduce_motion_enabled", a.isReduceMotionEnabled},
        {"reduce_transparency_enabled", a.isReduceTransparencyEnabled},
        {"voice_over_running", voiceOver},
        {"differentiate_without_color_enabled", a.shouldDifferentiateWithoutColor},
        {"button_shapes_enabled", a.buttonShapesEnabled},
        {"prefer_cross_fade_transition_enabled", a.prefersCrossFadeTransitions},
    };
}

}  // namespace kestrova
