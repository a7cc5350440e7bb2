/*
 * Writes and reads the web links' slugs. webSlug puts the key after the last dash and linkKey
 * looks for it there, so both must agree on its place and length. webPage and siteOrigin are
 * independent helpers that return text for the routes to send. No function here keeps state
 * between calls.
 */
#include "tools/platform-server/routes/WebLinks.h"

#include <cctype>

namespace platformserver {

std::string slugify(std::string_view text) {
    std::string out;
    bool dash = false;
    for (unsigned char c : text) {
        if (std::isalnum(c) != 0 && c < 0x80) {
            // The dash waits for the next kept character, so none leads, trails or doubles: " Data
            // & AI!" gives "data-ai". Non-ASCII bytes count as separators.
            if (dash && !out.empty()) out += '-';
            out += static_cast<char>(std::tolower(c));
            dash = false;
        } else {
            dash = true;
        }
    }
    return out;
}

std::string webSlug(std::string_view title, std::string_view id) {
    std::string slug = slugify(title);
    // A title with no usable characters leaves the key alone, which linkKey accepts because it
    // takes a dashless segment whole.
    if (!slug.empty()) slug += '-';
    return slug + std::string(id.substr(0, 8));
}

std::optional<std::string> linkKey(std::string_view url, std::string_view section) {
    // Only the path counts: drop the query and fragment, then the scheme and authority.
    url = url.substr(0, url.find_first_of("?#"));
    if (auto scheme = url.find("://"); scheme != std::string_view::npos) {
        url.remove_prefix(scheme + 3);
        const auto slash = url.find('/');
        url = slash == std::string_view::npos ? std::string_view{} : url.substr(slash);
    }
    // The slashes on both sides make the section match a whole path segment: "/my-events/" does
    // not match "events".
    std::string marker = "/";
    marker += section;
    marker += '/';
    const auto at = url.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view segment = url.substr(at + marker.size());
    segment = segment.substr(0, segment.find('/'));
    const auto dash = segment.rfind('-');
    const std::string_view key = dash == std::string_view::npos ? segment : segment.substr(dash + 1);
    // Rejects slugs whose last part is not a key, such as "analyst" with seven characters.
    if (key.size() != 8) return std::nullopt;
    std::string lower;
    for (unsigned char c : key) {
        if (std::isxdigit(c) == 0) return std::nullopt;
        lower += static_cast<char>(std::tolower(c));
    }
    return lower;
}

namespace {
std::string escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            // Each input character is replaced once, so the "&" of an entity written here is not
            // escaped again.
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}
}  // namespace

std::string webPage(std::string_view title, std::string_view body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + escape(title) + "</title></head><body><h1>" +
           escape(title) + "</h1><p>" + escape(body) + "</p></body></html>";
}

std::string siteOrigin(std::string_view hostHeader) {
    return "http://" + std::string(hostHeader.empty() ? std::string_view("127.0.0.1") : hostHeader);
}

}  // namespace platformserver
