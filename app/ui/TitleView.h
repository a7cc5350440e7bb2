#pragma once
// A centred screen header: the library's title component (title, optional subtitle and image)
// above the caller's content; and `makeTitle`, which styles a plain text as such a title.
#include <optional>
#include <string>

#include "platform/views/Node.h"

namespace kestrova {

struct TitleView {
    views::Node content;
    std::string title;
    std::optional<std::string> subtitle;
    std::optional<std::string> imageName;

    views::Node body() const;

    static views::Node makeTitle(const views::Node& text);
};

}  // namespace kestrova
