#pragma once
// The library's components as declarative views over the primitives.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/State.h"

namespace ui {
class UITextField;
}

namespace lumaform {

// ---- Alert banners
enum class AlertBannerType { error = 0, warning = 1, info = 2, success = 3 };

struct AlertBannerViewModel {
    std::string message;  // already localized
    AlertBannerType type = AlertBannerType::error;
    AlertBannerViewModel(std::string message, AlertBannerType type) : message(std::move(message)), type(type) {}
    // The banner type given by its number (0 error, 1 warning, 2 info, 3 success).
    AlertBannerViewModel(std::string message, int typeNumber)
        : AlertBannerViewModel(std::move(message), static_cast<AlertBannerType>(typeNumber < 0 || typeNumber > 3 ? 0 : typeNumber)) {}
    // Out of line: inlined into a variant's copy, GCC at -O2 loses track of which alternative is held.
    AlertBannerViewModel(const AlertBannerViewModel&);
    AlertBannerViewModel(AlertBannerViewModel&&) noexcept;
    AlertBannerViewModel& operator=(const AlertBannerViewModel&);
    AlertBannerViewModel& operator=(AlertBannerViewModel&&) noexcept;
    ~AlertBannerViewModel();
    friend bool operator==(const AlertBannerViewModel&, const AlertBannerViewModel&) = default;
};
views::Node AlertBannerView(const AlertBannerViewModel& viewModel);

// ---- Buttons
// While isLoading is true the button shows a progress indicator of the given colour instead of
// its title, and taps do nothing.
views::Node MainButton(std::string title, views::Font typography, views::Binding<bool> isLoading,
                       LumaformColor progressViewColor, std::function<void()> action);
views::Node CloseButton(std::function<void()> action);

// The platform's spinner styles, with their raw values.
enum class ActivityIndicatorStyle { medium = 100, large = 101 };
views::Node ActivityIndicator(bool isAnimating = true, std::optional<LumaformColor> color = std::nullopt,
                              ActivityIndicatorStyle style = ActivityIndicatorStyle::medium);
// A spinner in any colour (white on a button).
views::Node ActivityIndicator(ActivityIndicatorStyle style, const views::Color& color, bool isAnimating = true);

// ---- Titles, tags, texts
struct TitleComponentStringType {
    enum class Kind { plain, localized } kind = Kind::plain;
    std::string text;
    static TitleComponentStringType plain(std::string text) { return {Kind::plain, std::move(text)}; }
    static TitleComponentStringType localized(std::string key) { return {Kind::localized, std::move(key)}; }
};
views::Node TitleComponentView(std::string title, std::optional<TitleComponentStringType> subtitle = std::nullopt,
                               std::optional<std::string> imageName = std::nullopt);

views::Node TagView(std::string text, int style = 0);

// A range of a text counted in UTF-16 code units, as the platform's attributed text counts.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
};
// The range of the bytes [byteLocation, byteLocation + byteLength) of a UTF-8 text, in UTF-16 units:
// where a found substring stands, for attributes set over it.
TextRange textRange(const std::string& text, size_t byteLocation, size_t byteLength);

struct TextAttributes {
    std::optional<views::Font> font;
    std::optional<LumaformColor> color;
    std::optional<std::string> link;
};

// Styled runs of text; a run may carry a link.
struct AttributedText {
    struct Run {
        std::string text;
        std::optional<views::Font> font;
        std::optional<LumaformColor> color;
        std::optional<std::string> link;
    };
    std::vector<Run> runs;

    AttributedText() = default;
    AttributedText(std::vector<Run> r) : runs(std::move(r)) {}  // NOLINT: runs read as the text
    // One run of the whole text with the base attributes.
    AttributedText(const std::string& text, const TextAttributes& base);

    std::string plainText() const;
    // Sets the given attributes over the range, splitting runs at its ends; attributes not
    // given stay. A range past the end of the text throws std::out_of_range.
    void addAttributes(const TextAttributes& attributes, TextRange range);
    // The UTF-16 length of the text.
    size_t length() const;
};
views::Node TextWithAttributedString(const AttributedText& text, views::Font defaultTypography);

class TextViewWithLinkViewModelType {
public:
    virtual ~TextViewWithLinkViewModelType() = default;
    virtual AttributedText attributedText() const = 0;
    virtual void open(const std::string& url) = 0;
};
// The text, with each link run tappable (it calls open with the run's link).
views::Node TextViewWithLinkView(std::shared_ptr<TextViewWithLinkViewModelType> viewModel);

// ---- Fields
// The platform text field's settings, with the platform's raw values.
struct TextFieldConfiguration {
    int tag = 0;                     // orders the fields of a form
    int returnKeyType = 0;           // 9 done
    int autocorrectionType = 0;      // 1 off
    int keyboardType = 0;            // 7 e-mail address
    std::string textContentType;     // "username", "password", ...
    int autocapitalizationType = 2;  // 0 none
    bool isSecureTextEntry = false;
};

struct TextFieldOptions {
    std::function<std::optional<std::string>(const std::string&)> validation;
    std::function<void()> onCommit;
    std::function<void(bool)> onEditingChanged;
    std::function<void(TextFieldConfiguration&)> configuration;
};

// A field with a floating placeholder and a validation message. The message (the validation's
// answer for the current text) shows once the user has finished editing the field at least
// once, and goes as soon as the text is valid.
views::Node TextFieldContainer(std::string placeholder, views::Binding<std::string> text, TextFieldOptions options = {});
views::Node SecureTextFieldContainer(std::string placeholder, views::Binding<std::string> text, TextFieldOptions options = {});
// A field whose value comes from a picker: a platform text field that shows the bound text and
// the placeholder (a localization key, or the text itself), with the error border while
// hasError is true. The configuration runs once, when the field is made, on the platform field:
// it gives the field its input view (the picker that replaces the keyboard), its accessory view
// (the picker's toolbar) and its tint (clear hides the caret). Without an input view the field
// takes typing, which goes to the binding.
views::Node PickerTextFieldContainer(std::string placeholder, views::Binding<std::string> text, bool hasError,
                                     std::function<void(ui::UITextField&)> configuration = nullptr);

}  // namespace lumaform
