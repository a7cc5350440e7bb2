#pragma once
// Text input: the text field (with an input view and accessory view in place of the keyboard,
// and the editing notifications) and the search bar with its delegate.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Notification.h"
#include "platform/ui/NSAttributedString.h"
#include "platform/ui/UIControl.h"

namespace ui {

class UITextField;

class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField&) { return true; }
    virtual void textFieldDidBeginEditing(UITextField&) {}
    virtual void textFieldDidEndEditing(UITextField&) {}
    virtual bool textFieldShouldChangeCharacters(UITextField&, NSRange, const std::string& /*replacement*/) {
        return true;
    }
    virtual bool textFieldShouldReturn(UITextField&) { return true; }
    virtual bool textFieldShouldClear(UITextField&) { return true; }
};

class UITextField : public UIControl {
public:
    std::string className() const override { return "UITextField"; }

    std::string text;
    std::string placeholder;
    std::optional<NSAttributedString> attributedPlaceholder;
    TextAttributes typingAttributes;
    std::optional<UIColor> textColor;
    bool isSecureTextEntry = false;
    // Raw values of the platform's enumerations (keyboard type 7: e-mail address, ...).
    int keyboardType = 0;
    int returnKeyType = 0;
    int autocorrectionType = 0;
    int autocapitalizationType = 2;
    std::string textContentType;
    // Shown in place of the keyboard (a picker) and above it (a toolbar) while editing: they
    // are placed in the keyboard's area when editing begins (a view told so through
    // didMoveToSuperview) and taken out when it ends. A field with an input view takes no
    // typing: the view replaces the keyboard.
    std::shared_ptr<UIView> inputView;
    std::shared_ptr<UIView> inputAccessoryView;
    // Where the keyboard's views sit while this field edits; null otherwise.
    std::shared_ptr<UIView> inputArea() const { return inputArea_; }
    // A view inside the field before its text (a search field's magnifier); it takes the
    // field's tint unless it has its own.
    enum class ViewMode { never, whileEditing, unlessEditing, always };
    std::shared_ptr<UIView> leftView;
    ViewMode leftViewMode = ViewMode::never;
    bool showsLeftView() const;
    std::weak_ptr<UITextFieldDelegate> delegate;

    bool isEditing() const { return isFirstResponder(); }
    bool canBecomeFirstResponder() const override { return isEnabled && !isHidden; }
    CGSize intrinsicContentSize() const override { return {-1, 34}; }

    // The user's typing: one edit per character, each asked of the delegate; false when the
    // field does not take it (disabled, or it cannot get focus).
    bool userType(const std::string& text);
    bool userClear();
    // The return key: the delegate decides; the field then ends editing.
    bool userReturn();

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    void post(const std::string& name);
    std::shared_ptr<UIView> inputArea_;
};

// The field a text-field notification is about. Every poster of those notifications passes the
// field as a `std::shared_ptr<UIView>`, so the object can be checked for its kind here.
std::shared_ptr<UITextField> textFieldOf(const foundation::Notification& notification);

class UISearchBar;

class UISearchBarDelegate {
public:
    virtual ~UISearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(UISearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(UISearchBar&) {}
    virtual void searchBarTextDidEndEditing(UISearchBar&) {}
    virtual void searchBarTextDidChange(UISearchBar&, const std::string& /*searchText*/) {}
    virtual void searchBarCancelButtonClicked(UISearchBar&) {}
    virtual void searchBarSearchButtonClicked(UISearchBar&) {}
};

class UISearchBar : public UIView {
public:
    UISearchBar();
    static std::shared_ptr<UISearchBar> make();
    std::string className() const override { return "UISearchBar"; }

    enum class Style { defaultStyle, prominent, minimal };
    Style searchBarStyle = Style::defaultStyle;
    std::optional<std::string> placeholder;
    std::weak_ptr<UISearchBarDelegate> delegate;

    // Setting the text in code does not tell the delegate, as on the platform.
    const std::string& text() const { return field_->text; }
    void setText(std::string text) { field_->text = std::move(text); }
    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows, bool animated = false);
    // Where typing attributes and the attributed placeholder are set.
    std::shared_ptr<UITextField> searchTextField() const { return field_; }

    bool canBecomeFirstResponder() const override { return !isHidden; }
    CGSize intrinsicContentSize() const override { return {-1, 56}; }

    // The user's actions, each telling the delegate.
    bool userType(const std::string& text);
    bool userClear();
    void userTapSearch();
    bool userTapCancel();

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    void edited(std::string text);
    std::shared_ptr<UITextField> field_;
    bool showsCancel_ = false;
};

}  // namespace ui
