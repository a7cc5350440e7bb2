/*
 * Turns HTML into a flat list of readable items plus tables of forms and controls, then derives
 * form submissions and a height estimate from them. Gumbo builds the tree; Reader goes over it
 * once for the title and base address and once for the content. Text gathers in block_ while links
 * and images wait in pending_, and flush turns both into items at block boundaries and before
 * controls. Control items refer to the controls table by index, and their text is filled in at the
 * end, once every label has been seen.
 */
#include "platform/webkit/HTMLDocument.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "platform/ui/Geometry.h"
#include "platform/ui/SystemTexts.h"
#include "platform/webkit/DataDetectors.h"

#include "platform/webkit/TextScan.h"

namespace webkit {

namespace {

using text_scan::isSpace;
using text_scan::lower;
using text_scan::trim;

// Whitespace runs become one space; forced line breaks ('\n') stay, without spaces around them.
std::string collapse(std::string_view text) {
    std::string out;
    // A space is remembered here and written when the next visible character arrives, so leading
    // and trailing spaces drop out: "  a \n  b " becomes "a\nb".
    bool space = false;
    for (char c : text) {
        if (c == '\n') {
            while (!out.empty() && out.back() == ' ') out.pop_back();
            out += '\n';
            space = false;
        } else if (isSpace(c)) {
            space = true;
        } else {
            if (space && !out.empty() && out.back() != '\n') out += ' ';
            space = false;
            out += c;
        }
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
    size_t start = 0;
    while (start < out.size() && out[start] == '\n') ++start;
    return out.substr(start);
}

// The node must be an element, since the element part of Gumbo's union is read unchecked. The
// pointer belongs to the parse tree; null means the attribute is absent.
const char* attribute(const GumboNode* node, const char* name) {
    const GumboAttribute* a = gumbo_get_attribute(&node->v.element.attributes, name);
    return a ? a->value : nullptr;
}

// Absent and empty attributes look the same here; callers that must tell them apart use hasAttr.
std::string attr(const GumboNode* node, const char* name) {
    const char* v = attribute(node, name);
    return v ? v : "";
}

bool hasAttr(const GumboNode* node, const char* name) { return attribute(node, name) != nullptr; }

// Left out of the page: hidden by attribute or by an inline display:none.
bool isHiddenElement(const GumboNode* node) {
    if (hasAttr(node, "hidden") || lower(attr(node, "aria-hidden")) == "true") return true;
    std::string style = lower(attr(node, "style"));
    // Whitespace is removed first so that "display : none" is found too.
    style.erase(std::remove_if(style.begin(), style.end(), [](char c) { return isSpace(c); }), style.end());
    return style.find("display:none") != std::string::npos;
}

// Everything a node's subtree says, as text.
void textContent(const GumboNode* node, std::string& out) {
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
        out += node->v.text.text;
        return;
    }
    // Templates keep their children in the same element structure, so they are read alike. Hidden
    // or skipped elements are not filtered here, unlike in walk.
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) return;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) textContent(static_cast<const GumboNode*>(children.data[i]), out);
}

// These tags end the running text before and after themselves. Table cells are absent on purpose
// of the walk: it handles them so that a row's cells share one text.
bool isBlock(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_P: case GUMBO_TAG_DIV: case GUMBO_TAG_SECTION: case GUMBO_TAG_ARTICLE:
        case GUMBO_TAG_HEADER: case GUMBO_TAG_FOOTER: case GUMBO_TAG_MAIN: case GUMBO_TAG_NAV:
        case GUMBO_TAG_ASIDE: case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4:
        case GUMBO_TAG_H5: case GUMBO_TAG_H6: case GUMBO_TAG_LI: case GUMBO_TAG_UL: case GUMBO_TAG_OL:
        case GUMBO_TAG_DL: case GUMBO_TAG_DT: case GUMBO_TAG_DD: case GUMBO_TAG_BLOCKQUOTE: case GUMBO_TAG_PRE:
        case GUMBO_TAG_TABLE: case GUMBO_TAG_TR: case GUMBO_TAG_FORM: case GUMBO_TAG_FIELDSET:
        case GUMBO_TAG_FIGURE: case GUMBO_TAG_FIGCAPTION: case GUMBO_TAG_ADDRESS: case GUMBO_TAG_HR:
        case GUMBO_TAG_BODY: case GUMBO_TAG_CENTER: case GUMBO_TAG_LEGEND: case GUMBO_TAG_CAPTION:
            return true;
        default: return false;
    }
}

// walk drops these with their whole subtree. The head can be dropped because findHead has already
// taken what is needed from it.
bool isSkipped(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE: case GUMBO_TAG_NOSCRIPT: case GUMBO_TAG_TEMPLATE:
        case GUMBO_TAG_IFRAME: case GUMBO_TAG_SVG: case GUMBO_TAG_OBJECT: case GUMBO_TAG_CANVAS:
        case GUMBO_TAG_HEAD: case GUMBO_TAG_DATALIST:
            return true;
        default: return false;
    }
}

// Zero means "not a heading" and serves as false in walk.
int headingLevel(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_H1: return 1;
        case GUMBO_TAG_H2: return 2;
        case GUMBO_TAG_H3: return 3;
        case GUMBO_TAG_H4: return 4;
        case GUMBO_TAG_H5: return 5;
        case GUMBO_TAG_H6: return 6;
        default: return 0;
    }
}

// State of one pass over one document. The pointer members say where text currently goes and the
// stacks say which block and form enclose it, so whatever a method sets or pushes it must undo
// before returning.
class Reader {
public:
    Reader(HTMLDocument& doc, WKDataDetectorTypes detectors) : doc_(doc), detectors_(detectors) {}

    // The order matters: finishLabels needs the complete controls and items, because a label can
    // come after the control it names.
    void read(const GumboOutput* output) {
        findHead(output->root);
        walk(output->root);
        flush();
        finishLabels();
    }

private:
    // One entry per open block element. The level is the heading rank or the list depth.
    struct Block {
        DocumentItem::Role role;
        int level;
        std::string identifier;  // the element's id, given to its first text item
    };

    void findHead(const GumboNode* node) {
        if (node->type != GUMBO_NODE_ELEMENT) return;
        const GumboTag tag = node->v.element.tag;
        // The first title with any text wins; a blank one leaves the field empty for the next.
        if (tag == GUMBO_TAG_TITLE && doc_.title.empty()) {
            std::string t;
            textContent(node, t);
            doc_.title = collapse(t);
        }
        // The first base element with an href wins, and later ones are ignored.
        if (tag == GUMBO_TAG_BASE && !doc_.baseHref && hasAttr(node, "href")) doc_.baseHref = trim(attr(node, "href"));
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) findHead(static_cast<const GumboNode*>(children.data[i]));
    }

    void append(std::string_view text) {
        // Captured text belongs to a button or label and stays out of the surrounding paragraph.
        // Link text, by contrast, goes to both places, so the sentence around a link still reads
        // whole.
        if (capture_) {
            *capture_ += text;
            return;
        }
        block_ += text;
        if (linkText_) *linkText_ += text;
    }

    void appendText(const char* text) {
        if (preDepth_ > 0) {
            std::string kept;
            // In preformatted text each space or tab becomes the marker \x01, which collapse
            // passes through as an ordinary character. Callers turn it back into a space after
            // collapsing, so "a  b" keeps both spaces.
            for (const char* p = text; *p; ++p) kept += (*p == '\n') ? '\n' : (isSpace(*p) ? '\x01' : *p);
            append(kept);
        } else {
            append(text);
        }
    }

    // Returns a copy; text outside every block counts as plain text.
    Block currentBlock() const { return blocks_.empty() ? Block{DocumentItem::Role::text, 0, {}} : blocks_.back(); }

    // Ends the running text and emits it with the role of the innermost block. Order in the
    // result: the text, links detected in it, then the links and images that were waiting. Call it
    // while the block the text belongs to is still on the stack.
    void flush() {
        std::string text = collapse(block_);
        std::replace(text.begin(), text.end(), '\x01', ' ');
        block_.clear();
        // A block of nothing but links is read as the links themselves.
        std::string linksOnly;
        // One waiting image is enough to keep the text as it is.
        bool onlyLinks = !pending_.empty();
        for (const auto& item : pending_) {
            if (item.role != DocumentItem::Role::link) onlyLinks = false;
            linksOnly += (linksOnly.empty() ? "" : " ") + item.text;
        }
        // With the links "Home" and "News" in a block reading "Home News", the joined link texts
        // equal the block's text, so the text is dropped and the links stand alone instead of
        // being read twice.
        if (onlyLinks && collapse(linksOnly) == text) {
            for (auto& item : pending_) item.standalone = true;
            text.clear();
        }
        if (!text.empty()) {
            const Block b = currentBlock();
            doc_.items.push_back({b.role, text, b.level, {}, b.identifier, -1, false});
            // A block may be flushed several times, around nested blocks or controls; clearing the
            // id keeps it from being given to a second text item.
            if (!blocks_.empty()) blocks_.back().identifier.clear();
            if (detectors_ != WKDataDetectorTypes::none) {
                for (auto& link : detectLinks(text, detectors_)) {
                    doc_.items.push_back({DocumentItem::Role::link, link.text, 0, link.href, {}, -1, false});
                }
            }
        }
        // Runs even when the text is empty, so a block holding just an image still yields its
        // item.
        for (auto& item : pending_) doc_.items.push_back(std::move(item));
        pending_.clear();
    }

    void walkChildren(const GumboNode* node) {
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) walk(static_cast<const GumboNode*>(children.data[i]));
    }

    // Visits nodes in document order. Inline elements pass straight on to their children, while
    // block elements bracket theirs with a flush on either side.
    void walk(const GumboNode* node) {
        switch (node->type) {
            case GUMBO_NODE_DOCUMENT: {
                const GumboVector& children = node->v.document.children;
                for (unsigned i = 0; i < children.length; ++i) walk(static_cast<const GumboNode*>(children.data[i]));
                return;
            }
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA: appendText(node->v.text.text); return;
            case GUMBO_NODE_ELEMENT: break;
            // Comments and templates contribute nothing.
            default: return;
        }
        const GumboTag tag = node->v.element.tag;
        if (isSkipped(tag) || isHiddenElement(node)) return;
        switch (tag) {
            case GUMBO_TAG_BR: append("\n"); return;
            case GUMBO_TAG_IMG: image(node); return;
            case GUMBO_TAG_INPUT: input(node); return;
            case GUMBO_TAG_SELECT: select(node); return;
            case GUMBO_TAG_TEXTAREA: textarea(node); return;
            case GUMBO_TAG_BUTTON: button(node); return;
            case GUMBO_TAG_LABEL: label(node); return;
            case GUMBO_TAG_A:
                // An anchor inside another link, a button or a label, or one without href, falls
                // through and its content is read as plain text.
                if (hasAttr(node, "href") && !linkText_ && !capture_) return link(node);
                break;
            case GUMBO_TAG_TD:
            case GUMBO_TAG_TH:
                walkChildren(node);
                // Keeps neighbouring cells apart: "A" and "B" read "A B". The space after the last
                // cell is removed by collapse.
                append(" ");
                return;
            default: break;
        }
        if (!isBlock(tag)) return walkChildren(node);

        // Text gathered so far belongs to the enclosing block, so it must go out before the new
        // one is pushed.
        flush();
        int form = -1;
        if (tag == GUMBO_TAG_FORM) {
            std::string method = lower(trim(attr(node, "method")));
            // Any method other than post, including none, becomes get.
            doc_.forms.push_back({trim(attr(node, "action")), method == "post" ? "post" : "get", lower(attr(node, "enctype"))});
            form = static_cast<int>(doc_.forms.size()) - 1;
            // The innermost form is the last on the stack; addControl takes its index from there.
            forms_.push_back(form);
        }
        const bool list = tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL;
        if (list) ++listDepth_;
        if (tag == GUMBO_TAG_PRE) ++preDepth_;
        // Start from the enclosing block so that a paragraph inside a list item stays a list item
        // at the same depth. In a list nested in another list, that depth is 2; an item outside
        // any list counts as depth 1.
        Block b = currentBlock();
        if (int level = headingLevel(tag)) b = {DocumentItem::Role::heading, level, {}};
        else if (tag == GUMBO_TAG_LI) b = {DocumentItem::Role::listItem, std::max(1, listDepth_), {}};
        else if (!list && tag != GUMBO_TAG_BODY) b = {b.role == DocumentItem::Role::listItem ? b.role : DocumentItem::Role::text, b.level, {}};
        // Overwritten even when empty, so an unused id of the outer block stays with that block
        // and does not pass to this one.
        b.identifier = attr(node, "id");
        blocks_.push_back(b);
        walkChildren(node);
        // Must precede the pop: flush reads the role and id from the top of the stack.
        flush();
        blocks_.pop_back();
        if (tag == GUMBO_TAG_PRE) --preDepth_;
        if (list) --listDepth_;
        if (form >= 0) forms_.pop_back();
    }

    // Gathers the anchor's text through linkText_ while the same text flows into the block. The
    // link is queued after its children are walked, so if it contains a block, that block's text
    // is emitted before the link.
    void link(const GumboNode* node) {
        std::string text;
        linkText_ = &text;
        walkChildren(node);
        // Reset before the local string goes away; a null pointer also lets the next anchor be
        // treated as a link.
        linkText_ = nullptr;
        std::string shown = collapse(text);
        std::replace(shown.begin(), shown.end(), '\x01', ' ');
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        const std::string href = trim(attr(node, "href"));
        // A link with no readable text takes its aria-label, and failing that shows its address.
        if (shown.empty()) shown = attr(node, "aria-label");
        if (shown.empty()) shown = href;
        pending_.push_back({DocumentItem::Role::link, shown, 0, href, attr(node, "id"), -1, false});
    }

    void image(const GumboNode* node) {
        const std::string alt = trim(attr(node, "alt"));
        // Images without alternative text leave no trace in the items.
        if (alt.empty()) return;
        // Inside a link, button or label the alternative text stands in for words, so an
        // image-only link still gets a name.
        if (linkText_ || capture_) return append(alt);
        pending_.push_back({DocumentItem::Role::image, alt, 0, {}, attr(node, "id"), -1, false});
    }

    // -1 means the control is outside every form.
    int currentForm() const { return forms_.empty() ? -1 : forms_.back(); }

    // Completes a control with the attributes common to every kind and stores it. A label already
    // set by the caller takes precedence over aria-label.
    void addControl(FormControl control, const GumboNode* node) {
        control.name = attr(node, "name");
        control.identifier = attr(node, "id");
        control.disabled = hasAttr(node, "disabled");
        control.form = currentForm();
        if (control.label.empty()) control.label = trim(attr(node, "aria-label"));
        const std::string placeholder = trim(attr(node, "placeholder"));
        doc_.controls.push_back(std::move(control));
        const int index = static_cast<int>(doc_.controls.size()) - 1;
        // Kept aside rather than used as the label now, because a label element found later should
        // come first.
        if (!placeholderFor_.count(index) && !placeholder.empty()) placeholderFor_[index] = placeholder;
        if (labelControls_) labelControls_->push_back(index);
        // Hidden controls are stored for form submission but get no item on the page.
        if (doc_.controls.back().kind == FormControl::Kind::hidden) return;
        // Puts the text read so far ahead of the control. Inside a label this is unnecessary:
        // label has flushed already and its text goes to capture_.
        if (!labelControls_) flush();
        // The text is left empty until finishLabels knows the label.
        doc_.items.push_back({DocumentItem::Role::control, {}, 0, {}, doc_.controls.back().identifier, index, false});
    }

    void input(const GumboNode* node) {
        const std::string type = lower(trim(attr(node, "type")));
        FormControl c;
        c.inputType = type.empty() ? "text" : type;
        c.value = attr(node, "value");
        if (type == "password") c.kind = FormControl::Kind::password;
        else if (type == "hidden") c.kind = FormControl::Kind::hidden;
        else if (type == "checkbox" || type == "radio") {
            c.kind = type == "checkbox" ? FormControl::Kind::checkbox : FormControl::Kind::radio;
            c.checked = hasAttr(node, "checked");
            // A ticked box without a value attribute is submitted as "on".
            if (!hasAttr(node, "value")) c.value = "on";
        } else if (type == "submit" || type == "image") {
            c.kind = FormControl::Kind::submit;
            // The default caption goes into the label alone; the value stays empty, and that is
            // what a submission carries.
            if (!hasAttr(node, "value")) c.label = type == "image" ? trim(attr(node, "alt")) : ui::systemText("Submit");
        } else if (type == "button") c.kind = FormControl::Kind::button;
        else if (type == "reset") {
            c.kind = FormControl::Kind::reset;
            // Unlisted types such as email or number are handled as text fields, with their type
            // kept in inputType.
            if (!hasAttr(node, "value")) c.label = ui::systemText("Reset");
        } else c.kind = FormControl::Kind::text;
        if (c.isButton() && c.label.empty()) c.label = trim(c.value);
        addControl(std::move(c), node);
    }

    void select(const GumboNode* node) {
        FormControl c;
        c.kind = FormControl::Kind::select;
        c.inputType = "select";
        int selected = -1;
        std::vector<const GumboNode*> options;
        // Options, including those inside option groups, in document order.
        auto collect = [&](auto& self, const GumboNode* n) -> void {
            const GumboVector& children = n->v.element.children;
            for (unsigned i = 0; i < children.length; ++i) {
                auto* child = static_cast<const GumboNode*>(children.data[i]);
                if (child->type != GUMBO_NODE_ELEMENT) continue;
                if (child->v.element.tag == GUMBO_TAG_OPTION) options.push_back(child);
                else if (child->v.element.tag == GUMBO_TAG_OPTGROUP) self(self, child);
            }
        };
        collect(collect, node);
        for (auto* option : options) {
            std::string text;
            textContent(option, text);
            std::string label = collapse(text);
            if (label.empty()) label = attr(option, "label");
            // An option without a value attribute submits its label: "Red" is stored as the pair
            // "Red", "Red".
            const std::string value = hasAttr(option, "value") ? attr(option, "value") : label;
            if (hasAttr(option, "selected") && selected < 0) selected = static_cast<int>(c.options.size());
            c.options.emplace_back(value, label);
        }
        // With nothing marked as selected, the first option is the value. An empty list leaves the
        // value empty, and formDataSet then omits the control.
        if (!c.options.empty()) c.value = c.options[static_cast<size_t>(std::max(selected, 0))].first;
        addControl(std::move(c), node);
    }

    void textarea(const GumboNode* node) {
        FormControl c;
        c.kind = FormControl::Kind::textarea;
        c.inputType = "textarea";
        // Taken without collapse, since spaces and line breaks are part of what the field holds.
        textContent(node, c.value);
        if (!c.value.empty() && c.value.front() == '\n') c.value.erase(0, 1);
        addControl(std::move(c), node);
    }

    void button(const GumboNode* node) {
        std::string text;
        // A button can sit inside a label that is itself capturing; saving and restoring the
        // pointer keeps the button's caption out of the label's text.
        std::string* saved = capture_;
        capture_ = &text;
        walkChildren(node);
        capture_ = saved;
        FormControl c;
        const std::string type = lower(trim(attr(node, "type")));
        // A missing or unknown type makes a submit button.
        c.kind = type == "button" ? FormControl::Kind::button
                 : type == "reset" ? FormControl::Kind::reset
                                   : FormControl::Kind::submit;
        c.inputType = type.empty() ? "submit" : type;
        c.value = attr(node, "value");
        c.label = collapse(text);
        std::replace(c.label.begin(), c.label.end(), '\x01', ' ');
        std::replace(c.label.begin(), c.label.end(), '\n', ' ');
        addControl(std::move(c), node);
    }

    // Collects the text and the controls inside a label, then gives the text to those controls, to
    // the control named by "for", or to the page, in that order.
    void label(const GumboNode* node) {
        // Already inside a label or button: the content simply joins what the outer one is
        // collecting.
        if (capture_ || labelControls_) return walkChildren(node);
        flush();
        std::string text;
        std::vector<int> controls;
        capture_ = &text;
        labelControls_ = &controls;
        walkChildren(node);
        capture_ = nullptr;
        labelControls_ = nullptr;
        std::string shown = collapse(text);
        std::replace(shown.begin(), shown.end(), '\x01', ' ');
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        if (!controls.empty()) {
            for (int index : controls) {
                auto& c = doc_.controls[static_cast<size_t>(index)];
                // Buttons keep their own caption, and a control with an aria-label keeps that.
                if (c.label.empty() && !c.isButton()) c.label = shown;
            }
            return;
        }
        const std::string target = attr(node, "for");
        if (!target.empty() && !shown.empty()) {
            // The target may not have been read yet, so the text waits here for finishLabels.
            labelsFor_.emplace(target, shown);
            return;
        }
        // A label tied to no control reads as ordinary text.
        if (!shown.empty()) block_ += shown;
    }

    // Fills empty labels from weaker and weaker sources: a matching "for" label, the placeholder,
    // then the name. A field named "q" with placeholder "Search" and no label becomes "Search";
    // without the placeholder it becomes "q".
    void finishLabels() {
        for (size_t i = 0; i < doc_.controls.size(); ++i) {
            auto& c = doc_.controls[i];
            if (c.label.empty() && !c.identifier.empty()) {
                if (auto it = labelsFor_.find(c.identifier); it != labelsFor_.end()) c.label = it->second;
            }
            if (c.label.empty()) {
                if (auto it = placeholderFor_.find(static_cast<int>(i)); it != placeholderFor_.end()) c.label = it->second;
            }
            if (c.label.empty()) c.label = c.name;
        }
        for (auto& item : doc_.items) {
            // Copied last, when the labels are final.
            if (item.role == DocumentItem::Role::control) item.text = doc_.controls[static_cast<size_t>(item.control)].label;
        }
    }

    HTMLDocument& doc_;
    WKDataDetectorTypes detectors_;
    // Raw text since the last flush, not yet collapsed.
    std::string block_;
    std::vector<Block> blocks_;
    // Links and images met since the last flush, waiting to follow their text.
    std::vector<DocumentItem> pending_;
    // Set just while link walks its children; it points to a local string there.
    std::string* linkText_ = nullptr;
    std::string* capture_ = nullptr;
    // Indices of controls found inside the label being read; null outside a label.
    std::vector<int>* labelControls_ = nullptr;
    std::vector<int> forms_;
    std::multimap<std::string, std::string> labelsFor_;
    // Keyed by position in doc_.controls, which stays valid because controls are only appended.
    std::map<int, std::string> placeholderFor_;
    // Counters rather than flags, because lists and preformatted blocks can nest.
    int listDepth_ = 0;
    int preDepth_ = 0;
};

size_t codePoints(std::string_view text) {
    // Counts every byte except UTF-8 continuation bytes (10xxxxxx), so the two-byte "é" counts
    // once.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Estimates wrapped lines by character count; perLine must not be zero. With 40 per line, 85
// characters give (85 + 39) / 40 = 3 lines. A blank line within the text still takes one, whereas
// an empty text takes none.
size_t linesOf(std::string_view text, size_t perLine) {
    if (text.empty()) return 0;
    size_t lines = 0;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const size_t n = codePoints(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        lines += std::max<size_t>(1, (n + perLine - 1) / perLine);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::string FormControl::selectedOptionLabel() const {
    for (const auto& [v, label] : options) {
        // Options are matched by value, so of two with the same value the first gives its label.
        if (v == value) return label;
    }
    return {};
}

HTMLDocument HTMLDocument::parse(std::string_view html, WKDataDetectorTypes detectors) {
    HTMLDocument doc;
    // The tree is freed with the same options it was allocated with, on each way out. Reader
    // copies what it keeps into strings, so the document does not depend on the tree.
    std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()),
        [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });
    if (!output) return doc;
    Reader(doc, detectors).read(output.get());
    return doc;
}

HTMLDocument HTMLDocument::plainText(std::string_view text) {
    HTMLDocument doc;
    size_t start = 0;
    // A start equal to the size is allowed: it occurs for empty text or after a closing blank
    // line, and gives an empty part that is skipped. "a\n\n\n\nb" yields parts "a", "" and "b", so
    // two items.
    while (start <= text.size()) {
        size_t end = text.find("\n\n", start);
        std::string_view part = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::string block = trim(part);
        if (!block.empty()) doc.items.push_back({DocumentItem::Role::text, block, 0, {}, {}, -1, false});
        if (end == std::string_view::npos) break;
        start = end + 2;
    }
    return doc;
}

// Builds the name and value pairs in document order. The submitter is an index into controls; an
// index matching no submit control means no button contributes.
std::vector<std::pair<std::string, std::string>> HTMLDocument::formDataSet(int form, int submitter) const {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (size_t i = 0; i < controls.size(); ++i) {
        const auto& c = controls[i];
        // Disabled and nameless controls are not submitted.
        if (c.form != form || c.disabled || c.name.empty()) continue;
        switch (c.kind) {
            case FormControl::Kind::checkbox:
            case FormControl::Kind::radio:
                if (c.checked) pairs.emplace_back(c.name, c.value);
                break;
            case FormControl::Kind::select:
                if (!c.options.empty()) pairs.emplace_back(c.name, c.value);
                break;
            case FormControl::Kind::submit:
                // Of several submit buttons, just the pressed one is sent.
                if (static_cast<int>(i) == submitter) pairs.emplace_back(c.name, c.value);
                break;
            case FormControl::Kind::button:
            case FormControl::Kind::reset: break;
            default: pairs.emplace_back(c.name, c.value);
        }
    }
    return pairs;
}

std::string formURLEncode(const std::vector<std::pair<std::string, std::string>>& pairs) {
    static const char* hex = "0123456789ABCDEF";
    auto encode = [](const std::string& text, std::string& out) {
        // The bytes must be unsigned for isalnum and for the shift that picks the high hex digit.
        // The pair "q", "a b&c" becomes "q=a+b%26c".
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') out += static_cast<char>(c);
            else if (c == ' ') out += '+';
            else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
    };
    std::string out;
    for (const auto& [name, value] : pairs) {
        if (!out.empty()) out += '&';
        encode(name, out);
        out += '=';
        encode(value, out);
    }
    return out;
}

double contentHeight(const HTMLDocument& document, double width) {
    // Written as a negation so that NaN falls back to the default width along with zero and
    // negative values.
    if (!(width > 0)) width = ui::kDefaultScreenSize.width;
    // At least one character per line, which keeps linesOf from dividing by zero.
    const auto perLine = static_cast<size_t>(std::max(1.0, std::floor(width / kAverageGlyphWidth)));
    size_t lines = 0;
    for (const auto& item : document.items) {
        switch (item.role) {
            case DocumentItem::Role::link:  // counted in the text around it, unless it stands alone
                if (item.standalone) lines += linesOf(item.text, perLine);
                break;
            case DocumentItem::Role::control: {
                const auto& c = document.controls[static_cast<size_t>(item.control)];
                // A control without any label still takes up a line.
                lines += std::max<size_t>(1, linesOf(c.label, perLine));
                break;
            }
            default: lines += linesOf(item.text, perLine);
        }
    }
    return static_cast<double>(lines) * kLineHeight;
}

}  // namespace webkit
