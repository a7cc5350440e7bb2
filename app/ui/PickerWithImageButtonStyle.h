#pragma once
// A button drawn as a form field with a leading 20-point image loaded from a URL (an
// organisation's logo), falling back to an asset image; used with the library's main button.
#include <optional>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/views/Modifiers.h"

namespace kestrova {

struct PickerWithImageButtonStyle {
    std::string placeHolder;
    std::string value;  // empty when nothing is chosen
    std::optional<foundation::URL> imageURL;
    std::string placeholderImage;  // an asset of the app

    views::Node makeBody(const views::ButtonStyleConfiguration& configuration) const;
    // `.buttonStyle(PickerWithImageButtonStyle(...))`.
    views::NodeModifier style() const;
};

// The divider between two alternative actions: a line, the localized word, a line.
struct ORSeparatorView {
    views::Node body() const;
};

}  // namespace kestrova
