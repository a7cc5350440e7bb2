/*
 * Gives scroll and text views their behaviour: starting defaults, scrolling, text measuring and
 * the items a driver can act on. Each appearance() hands out one shared record that constructors
 * read, so a change there reaches only views built afterwards. A driver lists a text view's items,
 * then sends an index back to activateItem or typeIntoItem, so their index rules must stay in
 * step.
 */
#include "platform/ui/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/TextLayout.h"
#include "platform/ui/UIApplication.h"

namespace ui {

UIScrollViewAppearanceProxy& UIScrollView::appearance() {
    static UIScrollViewAppearanceProxy proxy;
    return proxy;
}

UITextViewAppearanceProxy& UITextView::appearance() {
    static UITextViewAppearanceProxy proxy;
    return proxy;
}

UIScrollView::UIScrollView() {
    if (auto mode = appearance().keyboardDismissMode) keyboardDismissMode = *mode;
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
    if (animated) {
        animate(0.3, [&] { contentOffset = offset; });
    } else {
        contentOffset = offset;
    }
}

CGSize UITextView::sizeThatFits(CGSize size) const {
    // Not laid out yet: the width the view would take on a phone's screen.
    double width = size.width > 0 ? size.width : frame.width() > 0 ? frame.width() : kDefaultScreenSize.width;
    // With the default 5 points of padding and no side insets, 100 points leave 90 for text; three
    // lines then measure 3 * kTextLineHeight + 16 high. The floor of one glyph applies when insets
    // use up the width.
    const double usable = std::max(kGlyphWidth, width - textContainerInset.left - textContainerInset.right -
                                                    2 * lineFragmentPadding);
    const double lines = static_cast<double>(wrappedLineCount(text(), usable));
    return {width, lines * kTextLineHeight + textContainerInset.top + textContainerInset.bottom};
}

bool UITextView::userTapLink(size_t index, UITextItemInteraction interaction) {
    auto links = attributedText_.links();
    if (!isSelectable || isHidden || index >= links.size()) return false;
    auto [range, address] = links[index];
    auto url = foundation::URL::fromString(address);
    if (!url) return false;
    // Holds the view through the delegate call, which may drop its last owner.
    auto keep = weak_from_this().lock();
    bool open = true;
    if (auto d = delegate.lock()) open = d->textViewShouldInteractWithURL(*this, *url, range, interaction);
    if (open) UIApplication::shared().open(*url);
    // True even when the delegate refuses: the tap was taken, only the opening was left out.
    return true;
}

std::vector<AccessibleItem> UITextView::accessibleItems() const {
    std::vector<AccessibleItem> items;
    items.push_back({isEditable ? "field" : "text", text(), accessibilityIdentifier, isEditable ? text() : "",
                     isEditable && isUserInteractionEnabled, true, 0});
    for (auto& [range, address] : attributedText_.links()) {
        items.push_back({"link", attributedText_.substring(range), "", address, isSelectable && isUserInteractionEnabled,
                         true, 0});
    }
    return items;
}

bool UITextView::activateItem(size_t index) {
    // Item 0 is the text itself, so link n of accessibleItems sits at index n + 1.
    if (index == 0) return isEditable && becomeFirstResponder();
    return userTapLink(index - 1);
}

bool UITextView::typeIntoItem(size_t index, const std::string& typed) {
    if (index != 0 || !isEditable || !becomeFirstResponder()) return false;
    attributedText_.string += typed;
    if (auto d = delegate.lock()) d->textViewDidChange(*this);
    return true;
}

}  // namespace ui
