#pragma once
// A centred screen header: the library's title component (title, optional subtitle and image)
// above the caller's content; `makeTitle`, which styles a plain text as such a title; and
// `sheetHeader`, the title row of the search sheets (cancel on the leading side, the title centred).
#include <functional>
#include <optional>
#include <string>

#include "platform/views/Node.h"

namespace kestrova {

class AccessibilityIdentifier;

struct TitleView {
    views::Node content;
    std::string title;
    std::optional<std::string> subtitle;
    std::optional<std::string> imageName;

    views::Node body() const;

    static views::Node makeTitle(const views::Node& text);
    // The title stays centred: an invisible copy of the cancel title balances the button. The
    // caller adds its own padding and background.
    static views::Node sheetHeader(const std::string& cancelTitle, const std::string& title,
                                   const AccessibilityIdentifier& cancelIdentifier, std::function<void()> cancel);
};

}  // namespace kestrova
