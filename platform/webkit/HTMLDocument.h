#pragma once
// A page as the web view reads it: the HTML parsed (gumbo) into what a person reads and uses,
// in reading order: headings, paragraphs, list items, links, images with a text, and the
// controls of its forms. Scripts and styles are not run; elements marked hidden are left out.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/webkit/WKWebViewConfiguration.h"

namespace webkit {

struct FormControl {
    enum class Kind { text, password, hidden, checkbox, radio, select, textarea, submit, button, reset };
    Kind kind = Kind::text;
    std::string inputType;  // the type attribute as written ("email", "search", ...)
    std::string name;
    std::string identifier;
    std::string label;       // from its label element, aria-label, placeholder or name
    std::string value;       // current value (a select's chosen option value)
    bool checked = false;
    bool disabled = false;
    std::vector<std::pair<std::string, std::string>> options;  // select: (value, label)
    int form = -1;           // index in HTMLDocument::forms, -1 outside any form

    bool isButton() const { return kind == Kind::submit || kind == Kind::button || kind == Kind::reset; }
    // The label of the chosen option of a select, else empty.
    std::string selectedOptionLabel() const;
};

struct HTMLForm {
    std::string action;  // as written; empty: the page's own URL
    std::string method;  // "get" or "post"
    std::string enctype;
};

struct DocumentItem {
    enum class Role { text, heading, listItem, link, image, control };
    Role role = Role::text;
    std::string text;  // control items take their text from the control
    int level = 0;     // heading level, list nesting depth
    std::string href;  // links
    std::string identifier;
    int control = -1;  // index in HTMLDocument::controls
    bool standalone = false;  // a link that is its block's whole text (no text item shows it)
};

struct HTMLDocument {
    std::string title;
    std::optional<std::string> baseHref;
    std::vector<DocumentItem> items;
    std::vector<FormControl> controls;
    std::vector<HTMLForm> forms;

    static HTMLDocument parse(std::string_view html, WKDataDetectorTypes detectors = WKDataDetectorTypes::none);
    // A page showing plain text, one paragraph per blank-line-separated block.
    static HTMLDocument plainText(std::string_view text);

    // The (name, value) pairs the form sends when the submitter (a control index, or -1 for
    // none) submits it: enabled named controls, checked boxes only, the submitter's own pair.
    std::vector<std::pair<std::string, std::string>> formDataSet(int form, int submitter) const;
};

// application/x-www-form-urlencoded: space as "+", everything but alphanumerics and "*-._"
// as %XX.
std::string formURLEncode(const std::vector<std::pair<std::string, std::string>>& pairs);

// The height the page's content takes at the width, in points. The rule: every block of text
// (heading, paragraph, list item, the label of a shown control, an image's text) is cut into
// lines of floor(width / kAverageGlyphWidth) characters (at least one per line, each forced
// line break starting a new line, an empty block taking none) and the page is
// lines x kLineHeight tall. A width of 0 or less (a view not laid out yet) counts as the
// screen's width.
inline constexpr double kAverageGlyphWidth = 8.0;  // half the 16-point body font
inline constexpr double kLineHeight = 24.0;         // the pages' line height
double contentHeight(const HTMLDocument& document, double width);

}  // namespace webkit
