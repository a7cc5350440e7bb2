#include "app/jobdetails/HTMLPlainText.h"

#include <algorithm>
#include <cctype>

#include "platform/webkit/HTMLDocument.h"

namespace kestrova {

namespace {

bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

std::optional<std::string> htmlPlainText(std::string_view html) {
    if (html.find_first_of("<&") == std::string_view::npos) {
        if (isBlank(html)) return std::nullopt;
        return std::string(html);
    }
    // Line breaks of the source are whitespace like any other; the page reader would keep them
    // as forced breaks, which only <br> makes here.
    std::string source(html);
    std::replace_if(source.begin(), source.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    using Role = webkit::DocumentItem::Role;
    std::string text;
    for (const auto& item : webkit::HTMLDocument::parse(source).items) {
        const bool shown = item.role == Role::text || item.role == Role::heading || item.role == Role::listItem ||
                           (item.role == Role::link && item.standalone);
        if (!shown || item.text.empty()) continue;
        if (!text.empty()) text += '\n';
        text += item.text;
    }
    if (isBlank(text)) return std::nullopt;
    return text;
}

}  // namespace kestrova
