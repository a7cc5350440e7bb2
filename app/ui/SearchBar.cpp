/*
 * Wraps a UIKit search bar so that its text and a binding follow each other. `body` hands the
 * representable three closures: one makes the coordinator, one builds the bar with it as delegate,
 * and one pushes the binding's text into the bar on updates. In the other direction, typing
 * reaches the binding through the coordinator.
 */
#include "app/ui/SearchBar.h"

#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

void SearchBar::Coordinator::searchBarTextDidChange(ui::UISearchBar&, const std::string& text) { searchText.set(text); }

void SearchBar::Coordinator::searchBarTextDidBeginEditing(ui::UISearchBar& bar) {
    // The button appears only while editing; with the flag off, the bar's own setting is left
    // alone.
    if (showsCancelButton) bar.setShowsCancelButton(true, true);
    if (isEditing) isEditing(true);
}

void SearchBar::Coordinator::searchBarTextDidEndEditing(ui::UISearchBar& bar) {
    if (showsCancelButton) bar.setShowsCancelButton(false, true);
    if (isEditing) isEditing(false);
}

// Cancel and the keyboard's search key only close the keyboard: the text stays.
void SearchBar::Coordinator::searchBarCancelButtonClicked(ui::UISearchBar& bar) { bar.resignFirstResponder(); }
void SearchBar::Coordinator::searchBarSearchButtonClicked(ui::UISearchBar& bar) { bar.resignFirstResponder(); }

std::shared_ptr<SearchBar::Coordinator> SearchBar::makeCoordinator() const {
    return std::make_shared<Coordinator>(searchText, showsCancelButton, isEditing);
}

std::shared_ptr<ui::UISearchBar> SearchBar::makeUIView(const std::shared_ptr<Coordinator>& coordinator) const {
    auto bar = ui::UISearchBar::make();
    bar->frame = {};
    bar->delegate = coordinator;
    bar->tintColor = lumaform::uiColor(7);
    bar->searchBarStyle = ui::UISearchBar::Style::minimal;
    auto attributes = lumaform::uiTextAttributes(lumaform::Typography::body, lumaform::FontWeight(2));
    attributes[ui::NSForegroundColorAttributeName] = lumaform::uiColor(7).name;
    auto field = bar->searchTextField();
    field->typingAttributes = attributes;
    auto placeholderAttributes = attributes;
    placeholderAttributes[ui::NSForegroundColorAttributeName] = lumaform::uiColor(8).name;
    // Only the placeholder's copy loses the paragraph style; the typing attributes set above keep
    // it.
    placeholderAttributes.erase(ui::NSParagraphStyleAttributeName);
    if (placeholder) field->attributedPlaceholder = ui::NSAttributedString(*placeholder, placeholderAttributes);
    else field->attributedPlaceholder.reset();
    bar->placeholder = placeholder;  // what assistive technology and the driver read
    // Runs last, so a caller's closure can override any of the styling above.
    if (configuration) configuration(*bar);
    return bar;
}

// Only the text is refreshed; placeholder, colours and configuration are applied once, in
// `makeUIView`.
void SearchBar::updateUIView(ui::UISearchBar& bar) const { bar.setText(searchText.get()); }

views::Node SearchBar::body() const {
    // The closures hold a copy of the struct, since they can outlive the value `body` was called
    // on.
    auto self = *this;
    return views::ViewRepresentable<ui::UISearchBar, Coordinator>(
        "SearchBar", [self] { return self.makeCoordinator(); },
        [self](const std::shared_ptr<Coordinator>& c) { return self.makeUIView(c); },
        [self](ui::UISearchBar& bar, Coordinator&) { self.updateUIView(bar); });
}

}  // namespace kestrova
