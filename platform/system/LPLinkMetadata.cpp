/*
 * Looks for a bundle's picture by probing file names on disk, and joins the set fields of a link
 * preview into one line.
 */
#include "platform/system/LPLinkMetadata.h"

#include "platform/foundation/Bundle.h"

namespace sysui {

std::optional<NSItemProvider> NSItemProvider::forImage(std::string_view name, const foundation::Bundle& bundle) {
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;  // names, not paths
    for (const char* folder : {"", "Images"}) {
        for (const char* extension : {".png", ".jpg", ".svg"}) {
            // The first hit wins: "logo" tries logo.png, logo.jpg and logo.svg at the top, then
            // the same three under Images.
            auto file = bundle.bundlePath() / folder / (std::string(name) + extension);
            // With an error code, an unreadable candidate counts as absent instead of throwing.
            std::error_code error;
            if (std::filesystem::is_regular_file(file, error)) return NSItemProvider{std::string(name), file};
        }
    }
    return std::nullopt;
}

std::string LPLinkMetadata::description() const {
    std::string out = title.value_or("");
    if (url) out += (out.empty() ? "" : " ") + std::string("<") + url->absoluteString() + ">";
    if (iconProvider) out += " [icon " + iconProvider->imageName + "]";
    return out;
}

}  // namespace sysui
