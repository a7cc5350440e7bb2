#pragma once
// The attributes of the device-information event: interface style, text size, accessibility
// settings and the device identifier.
#include <functional>
#include <optional>
#include <string_view>

#include "Analytics/TrackingValue.h"
#include "clients/DeviceClient/DeviceClient.h"

namespace kestrova {

// A snapshot of the system accessibility settings.
struct Accessibility {
    bool buttonShapesEnabled = false;
    bool prefersCrossFadeTransitions = false;
    bool isBoldTextEnabled = false;
    bool isDarkerSystemColorsEnabled = false;
    bool isGrayscaleEnabled = false;
    bool isGuidedAccessEnabled = false;
    bool isInvertColorsEnabled = false;
    bool isOnOffSwitchLabelsEnabled = false;
    bool isReduceMotionEnabled = false;
    bool isReduceTransparencyEnabled = false;
    bool voiceOverStatusDidChangeNotification = false;  // whether the screen reader runs
    bool shouldDifferentiateWithoutColor = false;

    // Read afresh at each call from the installed reader; the desktop build has none of these
    // settings and reads all twelve as off unless the shell installs a reader.
    static Accessibility prod();
    static void setReader(std::function<Accessibility()> reader);
};

// The platform's text-size categories.
enum class ContentSizeCategory {
    unspecified, extraSmall, small, medium, large, extraLarge, extraExtraLarge, extraExtraExtraLarge,
    accessibilityMedium, accessibilityLarge, accessibilityExtraLarge, accessibilityExtraExtraLarge,
    accessibilityExtraExtraExtraLarge
};

struct DeviceInfo {
    enum class InterfaceStyle { light, dark, unspecified };
    enum class FontSize {
        unspecified, extraSmall, small, medium, large, extraLarage, extraExtraLarge, extraExtraExtraLarge
    };

    TrackingData data;

    // `style`: the platform's interface style value (1 light, 2 dark, anything else unspecified).
    DeviceInfo(int style, ContentSizeCategory contentSizeCategory, const DeviceClient& device,
               const Accessibility& accessibility);

    static std::string_view rawValue(InterfaceStyle style);
    static std::optional<InterfaceStyle> interfaceStyle(std::string_view raw);
    static std::string_view rawValue(FontSize size);
    static std::optional<FontSize> fontSize(std::string_view raw);
    // Accessibility sizes fold into the nearest ordinary size.
    static FontSize fontSize(ContentSizeCategory category);
};

}  // namespace kestrova
