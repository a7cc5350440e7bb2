#pragma once
// The rich preview of a shared link: title, the URL and the URL first asked for, and providers
// of the icon and the image, which name a picture of a bundle.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/URL.h"

namespace foundation {
class Bundle;
}

namespace sysui {

// Hands over one picture of a bundle.
struct NSItemProvider {
    std::string imageName;
    std::filesystem::path file;
    bool operator==(const NSItemProvider&) const = default;

    // The picture "<name>.png", ".jpg" or ".svg" of the bundle, at its top or under "Images";
    // nothing when the bundle has no such picture.
    static std::optional<NSItemProvider> forImage(std::string_view name, const foundation::Bundle& bundle);
};

struct LPLinkMetadata {
    std::optional<foundation::URL> originalURL;
    std::optional<foundation::URL> url;
    std::optional<std::string> title;
    std::optional<NSItemProvider> iconProvider;
    std::optional<NSItemProvider> imageProvider;

    // One line for the driver: the title, the URL and the icon's name where set.
    std::string description() const;
};

}  // namespace sysui
