#include "platform/views/UIKitElements.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/SystemTexts.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITextField.h"
#include "platform/views/Style.h"

namespace views {

namespace {

// A search bar's cancel button is the bar's element with this item.
constexpr size_t kCancelItem = 0;

template <class T>
std::shared_ptr<T> as(const Element& e) {
    return std::dynamic_pointer_cast<T>(e.view);
}

bool hasTap(const ui::UIView& v) {
    for (auto& r : v.gestureRecognizers()) {
        if (r->kind() == ui::UIGestureRecognizer::Kind::tap && r->isEnabled) return true;
    }
    return false;
}

std::string firstLabelText(const ui::UIView& v) {
    for (auto& sub : v.subviews()) {
        if (sub->isHidden) continue;
        if (auto label = std::dynamic_pointer_cast<ui::UILabel>(sub); label && !label->displayedText().empty())
            return label->displayedText();
        auto inner = firstLabelText(*sub);
        if (!inner.empty()) return inner;
    }
    return "";
}

Element uikitElement(const std::shared_ptr<ui::UIView>& view, std::optional<size_t> item = std::nullopt) {
    Element e;
    e.source = Element::Source::uikit;
    e.view = view;
    e.item = item;
    return e;
}

std::optional<ui::AccessibleItem> itemOf(const Element& e) {
    if (!e.item || as<ui::UISearchBar>(e)) return std::nullopt;
    auto items = e.view->accessibleItems();
    if (*e.item >= items.size()) return std::nullopt;
    return items[*e.item];
}

void visit(const std::shared_ptr<ui::UIView>& v, const UIKitVisitor& visitor, bool isRoot) {
    if (!v || v->isHidden || v->alpha <= 0.01) return;
    if (!isRoot) {
        if (auto c = v->owningViewController()) {
            if (visitor.controller) visitor.controller(c);
            return;
        }
    }
    if (auto tabBar = std::dynamic_pointer_cast<ui::UITabBar>(v)) {
        for (auto& item : tabBar->items) {
            Element e;
            e.source = Element::Source::tabItem;
            e.tabBar = tabBar;
            e.tabItem = item;
            visitor.element(e);
        }
        return;
    }
    auto items = v->accessibleItems();
    if (!items.empty()) {
        for (size_t i = 0; i < items.size(); ++i) {
            // An empty text to read, or a decoration, is nothing on screen; indices stay those of the view's list.
            if (!items[i].interactive && (items[i].text.empty() || (items[i].kind == "decoration" && !visitor.decorations)))
                continue;
            visitor.element(uikitElement(v, i));
        }
        return;
    }
    if (auto toolbar = std::dynamic_pointer_cast<ui::UIToolbar>(v)) {
        for (auto& item : toolbar->items) {
            if (item->isSpace()) continue;
            Element e;
            e.source = Element::Source::barButton;
            e.barItem = item;
            visitor.element(e);
        }
        return;
    }
    if (auto label = std::dynamic_pointer_cast<ui::UILabel>(v)) {
        if (label->displayedText().empty()) return;
        Element e;
        e.source = Element::Source::label;
        e.view = label;
        visitor.element(e);
        return;
    }
    if (auto field = std::dynamic_pointer_cast<ui::UITextField>(v)) {
        visitor.element(uikitElement(v));
        // While it edits, what shows in place of the keyboard is on screen too.
        if (field->isFirstResponder()) {
            if (field->inputAccessoryView) visit(field->inputAccessoryView, visitor, true);
            if (field->inputView) visit(field->inputView, visitor, true);
        }
        return;
    }
    if (auto bar = std::dynamic_pointer_cast<ui::UISearchBar>(v)) {
        visitor.element(uikitElement(v));
        if (bar->showsCancelButton()) visitor.element(uikitElement(v, kCancelItem));
        return;
    }
    if (std::dynamic_pointer_cast<ui::UIControl>(v) || std::dynamic_pointer_cast<ui::UIPickerView>(v) ||
        std::dynamic_pointer_cast<ui::UIProgressView>(v)) {
        visitor.element(uikitElement(v));
        return;
    }
    if (auto image = std::dynamic_pointer_cast<ui::UIImageView>(v)) {
        // Decoration (a badge, a background) is left out unless it is named for accessibility.
        if (!image->accessibilityLabel.empty() || !image->accessibilityIdentifier.empty()) visitor.element(uikitElement(v));
        return;
    }
    // A view with a tap recogniser is tappable as a whole; what it holds is listed after it.
    if (hasTap(*v) && v->isUserInteractionEnabled) visitor.element(uikitElement(v));
    for (auto& sub : std::vector<std::shared_ptr<ui::UIView>>(v->subviews())) visit(sub, visitor, false);
}

}  // namespace

void walkUIKitView(const std::shared_ptr<ui::UIView>& view, const UIKitVisitor& visitor, bool includeRoot) {
    if (!view) return;
    if (includeRoot) {
        visit(view, visitor, true);
        return;
    }
    if (view->isHidden) return;
    for (auto& sub : std::vector<std::shared_ptr<ui::UIView>>(view->subviews())) visit(sub, visitor, false);
}

std::string uikitKind(const Element& e) {
    if (auto item = itemOf(e)) return item->kind;
    if (e.item && as<ui::UISearchBar>(e)) return "Button";
    return e.view->className();
}

std::string uikitText(const Element& e) {
    if (auto item = itemOf(e)) return item->text;
    const auto& v = *e.view;
    if (auto bar = as<ui::UISearchBar>(e)) {
        if (e.item) return ui::systemText("Cancel");
        return bar->placeholder.value_or(v.accessibilityLabel.empty() ? ui::systemText("Search") : v.accessibilityLabel);
    }
    if (auto button = as<ui::UIButton>(e)) {
        if (auto title = button->currentTitle(); title && !title->empty()) return *title;
        if (!v.accessibilityLabel.empty()) return v.accessibilityLabel;
        if (auto image = button->currentImage()) return image->description();
        return "";
    }
    if (auto field = as<ui::UITextField>(e)) {
        if (field->attributedPlaceholder && !field->attributedPlaceholder->string.empty())
            return field->attributedPlaceholder->string;
        return field->placeholder.empty() ? v.accessibilityLabel : field->placeholder;
    }
    if (auto image = as<ui::UIImageView>(e)) {
        if (!v.accessibilityLabel.empty()) return v.accessibilityLabel;
        return image->image ? image->image->description() : image->imageName;
    }
    if (!v.accessibilityLabel.empty()) return v.accessibilityLabel;
    if (as<ui::UIPageControl>(e)) return "pages";
    if (as<ui::UIPickerView>(e)) return "picker";
    if (as<ui::UIProgressView>(e)) return "progress";
    return firstLabelText(v);
}

std::string uikitIdentifier(const Element& e) {
    if (auto item = itemOf(e)) return item->identifier;
    if (e.item) return "";
    return e.view->accessibilityIdentifier;
}

std::string uikitValue(const Element& e) {
    if (auto item = itemOf(e)) return item->value;
    if (e.item) return "";
    if (auto field = as<ui::UITextField>(e)) return field->text;
    if (auto bar = as<ui::UISearchBar>(e)) return bar->text();
    if (auto picker = as<ui::UIPickerView>(e)) return picker->selectedTitles();
    if (auto pages = as<ui::UIPageControl>(e)) return pages->pageText();
    if (auto progress = as<ui::UIProgressView>(e)) return formatNumber(progress->progress());
    return "";
}

bool uikitEnabled(const Element& e) {
    // The items a view lists take no touches while the view itself takes none.
    if (auto item = itemOf(e)) return item->enabled && e.view->isUserInteractionEnabled;
    if (auto control = as<ui::UIControl>(e)) return control->isEnabled && control->isUserInteractionEnabled;
    // Something to read (a progress bar, an image) is never disabled.
    return !uikitInteractive(e) || e.view->isUserInteractionEnabled;
}

bool uikitInteractive(const Element& e) {
    if (auto item = itemOf(e)) return item->interactive;
    if (e.item) return true;  // a search bar's cancel button
    return as<ui::UIControl>(e) || as<ui::UISearchBar>(e) || as<ui::UIPickerView>(e) || hasTap(*e.view);
}

bool uikitFocused(const Element& e) {
    if (e.item && *e.item != 0) return false;
    if (e.item && as<ui::UISearchBar>(e)) return false;
    return e.view->isFirstResponder();
}

bool uikitSameAs(const Element& a, const Element& b) { return a.view == b.view && a.item == b.item; }

std::string uikitLine(const Element& e) {
    const auto text = e.text();
    if (auto item = itemOf(e)) {
        std::string indent(static_cast<size_t>(std::max(0, item->level)) * 2, ' ');
        if (item->kind == "field") return indent + text + ": \"" + item->value + "\"";
        if (item->kind == "heading") return indent + "# " + text;
        if (item->kind == "link") return indent + "(" + text + " ->)";
        if (item->kind == "image") return indent + "[image " + text + "]";
        if (item->interactive) return indent + "(" + text + ")";
        return indent + text;
    }
    if (auto field = as<ui::UITextField>(e)) {
        return text + ": \"" + (field->isSecureTextEntry ? detail::masked(field->text) : field->text) + "\"";
    }
    if (auto bar = as<ui::UISearchBar>(e)) return e.item ? "(" + text + ")" : text + ": \"" + bar->text() + "\"";
    if (as<ui::UIPickerView>(e)) return text + ": <" + uikitValue(e) + ">";
    if (auto pages = as<ui::UIPageControl>(e)) return "(" + pages->pageText() + ")";
    if (auto progress = as<ui::UIProgressView>(e)) return ui::systemText("(progress %@%)", formatNumber(progress->progress() * 100));
    if (as<ui::UIImageView>(e)) return "[image " + text + "]";
    // A control that shows only an image reads by its identifier, in words.
    if (as<ui::UIControl>(e)) return "(" + (text.empty() ? inWords(e.identifier()) : text) + ")";
    // A view that takes a tap reads as what it shows (a card's first line), as a hosted card does.
    if (!e.view->accessibilityLabel.empty()) return "(" + e.view->accessibilityLabel + ")";
    std::function<std::string(const ui::UIView&)> firstLabel = [&](const ui::UIView& view) -> std::string {
        for (const auto& sub : view.subviews()) {
            if (sub->isHidden) continue;
            if (auto label = std::dynamic_pointer_cast<ui::UILabel>(sub); label && !label->displayedText().empty())
                return label->displayedText();
            if (auto text = firstLabel(*sub); !text.empty()) return text;
        }
        return "";
    };
    if (auto text = firstLabel(*e.view); !text.empty()) return "(" + text + ")";
    return "(" + (e.identifier().empty() ? std::string("tap") : inWords(e.identifier())) + ")";
}

void uikitTap(const Element& e) {
    auto keep = e.view;
    if (e.item) {
        if (auto bar = as<ui::UISearchBar>(e)) {
            bar->userTapCancel();
            return;
        }
        if (!e.view->activateItem(*e.item)) throw DriverError("\"" + e.text() + "\" does nothing when tapped");
        return;
    }
    if (auto field = as<ui::UITextField>(e)) {
        if (!field->isEnabled) throw DriverError("\"" + e.text() + "\" is disabled and cannot be tapped");
        if (auto d = field->delegate.lock(); d && !d->textFieldShouldBeginEditing(*field)) return;
        field->becomeFirstResponder();
        return;
    }
    if (auto bar = as<ui::UISearchBar>(e)) {
        if (auto d = bar->delegate.lock(); d && !d->searchBarShouldBeginEditing(*bar)) return;
        bar->becomeFirstResponder();
        return;
    }
    if (auto pages = as<ui::UIPageControl>(e)) {
        // A tap on the dots' trailing half: the next page.
        if (!pages->userStep(true)) throw DriverError("\"" + e.text() + "\" has no page after " + pages->pageText());
        return;
    }
    if (auto control = as<ui::UIControl>(e)) {
        if (!control->userTap()) throw DriverError("\"" + e.text() + "\" is disabled and cannot be tapped");
        return;
    }
    for (auto& r : std::vector<std::shared_ptr<ui::UIGestureRecognizer>>(e.view->gestureRecognizers())) {
        if (r->kind() == ui::UIGestureRecognizer::Kind::tap && r->isEnabled) {
            r->fire();
            return;
        }
    }
    throw DriverError("\"" + e.text() + "\" does nothing when tapped");
}

void uikitType(const Element& e, const std::string& text) {
    auto keep = e.view;
    bool typed = false;
    if (auto item = itemOf(e)) {
        typed = e.view->typeIntoItem(*e.item, text);
    } else if (e.item) {
        typed = false;
    } else if (auto field = as<ui::UITextField>(e)) {
        typed = field->userType(text);
    } else if (auto bar = as<ui::UISearchBar>(e)) {
        typed = bar->userType(text);
    }
    if (!typed) throw DriverError("\"" + e.text() + "\" does not take text");
}

void uikitClear(const Element& e) {
    auto keep = e.view;
    if (!e.item) {
        if (auto field = as<ui::UITextField>(e)) {
            if (!field->isFirstResponder()) field->becomeFirstResponder();
            if (field->userClear()) return;
        } else if (auto bar = as<ui::UISearchBar>(e)) {
            if (bar->userClear()) return;
        }
    }
    throw DriverError("\"" + e.text() + "\" cannot be cleared");
}

void uikitSubmit(const Element& e) {
    auto keep = e.view;
    if (!e.item) {
        if (auto field = as<ui::UITextField>(e)) {
            if (!field->isFirstResponder()) field->becomeFirstResponder();
            field->userReturn();
            return;
        }
        if (auto bar = as<ui::UISearchBar>(e)) {
            bar->userTapSearch();
            return;
        }
    }
    throw DriverError("\"" + e.text() + "\" is not a text field");
}

namespace {

// A wheel's options for an error: all of them, or the ends of a long list.
std::string wheelOptions(ui::UIPickerView& wheel, int component) {
    const int rows = wheel.numberOfRows(component);
    constexpr int kShown = 6;
    std::string out;
    for (int r = 0; r < rows; ++r) {
        if (rows > 3 * kShown && r == kShown) {
            out += ", …";
            r = rows - kShown;
        }
        out += (out.empty() ? "" : ", ") + wheel.title(r, component);
    }
    return out.empty() ? "no options" : out;
}

// The rows that give the wanted text: one wheel's title, or one title of each wheel in order,
// separated by spaces ("March 2025" on a month and a year wheel).
std::optional<std::vector<std::pair<int, int>>> wheelRows(ui::UIPickerView& wheel, const std::string& wanted) {
    const int wheels = wheel.numberOfComponents();
    for (int c = 0; c < wheels; ++c) {
        for (int r = 0; r < wheel.numberOfRows(c); ++r) {
            if (wheel.title(r, c) == wanted) return std::vector<std::pair<int, int>>{{r, c}};
        }
    }
    if (wheels < 2) return std::nullopt;
    std::function<bool(int, std::size_t, std::vector<std::pair<int, int>>&)> match =
        [&](int c, std::size_t at, std::vector<std::pair<int, int>>& rows) {
            if (c == wheels) return at == wanted.size();
            for (int r = 0; r < wheel.numberOfRows(c); ++r) {
                const auto title = wheel.title(r, c);
                if (title.empty() || wanted.compare(at, title.size(), title) != 0) continue;
                std::size_t next = at + title.size();
                if (c + 1 < wheels) {
                    if (next >= wanted.size() || wanted[next] != ' ') continue;
                    ++next;
                }
                rows.emplace_back(r, c);
                if (match(c + 1, next, rows)) return true;
                rows.pop_back();
            }
            return false;
        };
    std::vector<std::pair<int, int>> rows;
    if (match(0, 0, rows)) return rows;
    return std::nullopt;
}

void pickOnWheels(ui::UIPickerView& wheel, const std::string& name, const std::string& option) {
    const auto rows = wheelRows(wheel, option);
    if (!rows) {
        const int wheels = wheel.numberOfComponents();
        std::string message = "Picker \"" + name + "\" has no option \"" + option + "\"";
        if (wheels == 1) throw DriverError(message + " (options: " + wheelOptions(wheel, 0) + ")");
        message += ": it has " + std::to_string(wheels) + " wheels; pick one option of a wheel, or one of each in order (\"";
        for (int c = 0; c < wheels; ++c) message += (c ? " " : "") + wheel.title(std::max(0, wheel.selectedRow(c)), c);
        message += "\")";
        for (int c = 0; c < wheels; ++c) message += "; wheel " + std::to_string(c + 1) + ": " + wheelOptions(wheel, c);
        throw DriverError(message);
    }
    for (const auto& [row, component] : *rows) {
        if (!wheel.userSelect(row, component)) throw DriverError("\"" + name + "\" takes no touches");
    }
}

}  // namespace

void uikitPick(const Element& e, const std::string& option) {
    auto keep = e.view;
    // A field whose keyboard is a picker: it opens as a tap opens it, then the option is chosen there.
    if (auto field = as<ui::UITextField>(e); field && !e.item) {
        auto wheel = std::dynamic_pointer_cast<ui::UIPickerView>(field->inputView);
        if (!wheel) throw DriverError("\"" + e.text() + "\" is not a picker");
        if (!field->isFirstResponder()) uikitTap(e);
        if (!field->isFirstResponder()) throw DriverError("\"" + e.text() + "\" does not open");
        pickOnWheels(*wheel, e.text(), option);
        return;
    }
    // The dots: a page by its number, one step at a time as a person taps.
    if (auto pages = as<ui::UIPageControl>(e); pages && !e.item) {
        int page = 0;
        try {
            page = std::stoi(option);
        } catch (const std::exception&) {
            throw DriverError("Pick a page by its number, not \"" + option + "\"");
        }
        if (page < 1 || page > pages->numberOfPages()) throw DriverError("There is no page " + option);
        while (pages->currentPage() + 1 != page) {
            if (!pages->userStep(pages->currentPage() + 1 < page)) throw DriverError("\"" + e.text() + "\" takes no touches");
        }
        return;
    }
    auto picker = as<ui::UIPickerView>(e);
    if (!picker || e.item) throw DriverError("\"" + e.text() + "\" is not a picker");
    pickOnWheels(*picker, e.text(), option);
}

}  // namespace views
