/*
 * Builds the data of the device-information event. The constructor turns the platform's style
 * number and text-size category into enum values and then into the strings of two tables, which
 * also serve the lookups from string to enum. Accessibility settings come from a reader function
 * kept in one slot for the whole process, guarded by a mutex.
 */
#include "Analytics/DeviceInfo.h"

#include <array>
#include <mutex>

#include "platform/coding/RawCase.h"

namespace kestrova {

namespace {

constexpr std::array<coding::RawCase<DeviceInfo::InterfaceStyle, std::string_view>, 3> kStyles{{
    {"light", DeviceInfo::InterfaceStyle::light},
    {"dark", DeviceInfo::InterfaceStyle::dark},
    {"unspecified", DeviceInfo::InterfaceStyle::unspecified},
}};

// A new font size needs an entry here, a larger array count and a case in
// fontSize(ContentSizeCategory). The enumerator is spelled extraLarage, but the string sent is
// "extra_large".
constexpr std::array<coding::RawCase<DeviceInfo::FontSize, std::string_view>, 8> kSizes{{
    {"unspecified", DeviceInfo::FontSize::unspecified},
    {"extra_small", DeviceInfo::FontSize::extraSmall},
    {"small", DeviceInfo::FontSize::small},
    {"medium", DeviceInfo::FontSize::medium},
    {"large", DeviceInfo::FontSize::large},
    {"extra_large", DeviceInfo::FontSize::extraLarage},
    {"extra_extra_large", DeviceInfo::FontSize::extraExtraLarge},
    {"extra_extra_extra_large", DeviceInfo::FontSize::extraExtraExtraLarge},
}};

std::mutex readerMutex;
// The slot is a function-local static, so it is constructed on first use and can be reached during
// the start-up of other globals. Hold readerMutex while using the returned reference.
std::function<Accessibility()>& reader() {
    static std::function<Accessibility()> installed;
    return installed;
}

}  // namespace

// The reader runs with readerMutex held, so it must not call prod() or setReader(), nor construct
// a DeviceInfo, which calls prod() itself: the mutex is not recursive.
Accessibility Accessibility::prod() {
    std::lock_guard lock(readerMutex);
    return reader() ? reader()() : Accessibility{};
}

// Replaces any earlier reader; installing an empty function brings back the all-off defaults.
// Waits for a read in progress to finish.
void Accessibility::setReader(std::function<Accessibility()> newReader) {
    std::lock_guard lock(readerMutex);
    reader() = std::move(newReader);
}

std::string_view DeviceInfo::rawValue(InterfaceStyle style) { return coding::rawValueOf(kStyles, style); }

std::optional<DeviceInfo::InterfaceStyle> DeviceInfo::interfaceStyle(std::string_view raw) {
    return coding::caseForRawValue(kStyles, raw);
}

std::string_view DeviceInfo::rawValue(FontSize size) { return coding::rawValueOf(kSizes, size); }

std::optional<DeviceInfo::FontSize> DeviceInfo::fontSize(std::string_view raw) {
    return coding::caseForRawValue(kSizes, raw);
}

// Many-to-one: medium and accessibilityMedium both give medium, so the event cannot tell an
// accessibility size from the ordinary one.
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
    // Covers a value cast from a number outside the enumerators.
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
