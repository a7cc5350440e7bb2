#pragma once
// The scroll view (content offset, insets, size) and the text view with links.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/ui/NSAttributedString.h"
#include "platform/ui/UIView.h"

namespace ui {

enum class UIScrollViewKeyboardDismissMode { none, onDrag, interactive };

// What `UIScrollView::appearance()` records: scroll views created later start from it.
struct UIScrollViewAppearanceProxy {
    std::optional<UIScrollViewKeyboardDismissMode> keyboardDismissMode;
};

class UIScrollView : public UIView {
public:
    UIScrollView();
    std::string className() const override { return "UIScrollView"; }
    static UIScrollViewAppearanceProxy& appearance();

    CGPoint contentOffset;
    UIEdgeInsets contentInset;
    CGSize contentSize;
    UIScrollViewKeyboardDismissMode keyboardDismissMode = UIScrollViewKeyboardDismissMode::none;
    bool isScrollEnabled = true;
    bool showsVerticalScrollIndicator = true;

    // The offset moves at once; an animated move is recorded as one animation.
    void setContentOffset(CGPoint offset, bool animated);
    CGRect bounds() const override { return {contentOffset, frame.size}; }
};

enum class UITextItemInteraction { invokeDefaultAction, presentActions, preview };

class UITextView;

class UITextViewDelegate {
public:
    virtual ~UITextViewDelegate() = default;
    // Answering true lets the text view open the address itself.
    virtual bool textViewShouldInteractWithURL(UITextView&, const foundation::URL&, NSRange, UITextItemInteraction) {
        return true;
    }
    virtual void textViewDidChange(UITextView&) {}
};

// What `UITextView::appearance()` records: text views created later start from it.
struct UITextViewAppearanceProxy {
    std::optional<UIColor> backgroundColor;
};

// A text view: its text, then each link, are the items it offers the driver; a link is
// interactive while the view is selectable, the text when it is editable.
class UITextView : public UIScrollView {
public:
    UITextView() {
        isScrollEnabled = true;
        if (auto colour = appearance().backgroundColor) backgroundColor = colour;
    }
    std::string className() const override { return "UITextView"; }
    static UITextViewAppearanceProxy& appearance();

    const std::string& text() const { return attributedText_.string; }
    void setText(std::string text) { attributedText_ = NSAttributedString(std::move(text)); }
    const NSAttributedString& attributedText() const { return attributedText_; }
    void setAttributedText(NSAttributedString text) { attributedText_ = std::move(text); }

    bool isEditable = true;
    bool isSelectable = true;
    TextAttributes linkTextAttributes;
    UIEdgeInsets textContainerInset{8, 0, 8, 0};
    double lineFragmentPadding = 5;
    std::optional<UIColor> textColor;
    std::string font;
    std::weak_ptr<UITextViewDelegate> delegate;

    // 8 points a character, 20 a line, wrapped to the width given (the frame's when 0).
    CGSize sizeThatFits(CGSize size) const override;
    bool canBecomeFirstResponder() const override { return isEditable && !isHidden; }

    // The user's tap on the link at `index` (in text order): the delegate decides whether the
    // address opens. False when there is no such link or the view is not selectable.
    bool userTapLink(size_t index, UITextItemInteraction interaction = UITextItemInteraction::invokeDefaultAction);

    std::vector<AccessibleItem> accessibleItems() const override;
    bool activateItem(size_t index) override;
    bool typeIntoItem(size_t index, const std::string& text) override;

private:
    NSAttributedString attributedText_;
};

}  // namespace ui
