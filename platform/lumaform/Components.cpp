/*
 * Builds design-system components as views::Node trees and records named modifiers that describe
 * the values used. The plain and secure text fields share FieldContainer, whose state decides when
 * a validation message may show. The picker field wraps a ui::UITextField instead and keeps it in
 * step with its binding through a coordinator. Attributed text is stored as runs of UTF-8 but
 * addressed in UTF-16 units, so ranges are converted to byte offsets before runs are split.
 */
#include "platform/lumaform/Components.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "platform/ui/SystemTexts.h"
#include "platform/ui/UITextField.h"
#include "platform/views/Localizer.h"

namespace lumaform {

AlertBannerViewModel::AlertBannerViewModel(const AlertBannerViewModel&) = default;
AlertBannerViewModel::AlertBannerViewModel(AlertBannerViewModel&&) noexcept = default;
AlertBannerViewModel& AlertBannerViewModel::operator=(const AlertBannerViewModel&) = default;
AlertBannerViewModel& AlertBannerViewModel::operator=(AlertBannerViewModel&&) noexcept = default;
AlertBannerViewModel::~AlertBannerViewModel() = default;

using views::Node;

namespace {
// Gives the number passed to designColor() for the background. A value that matches no case falls
// back to the error colour.
int bannerColour(AlertBannerType type) {
    switch (type) {
        case AlertBannerType::error: return 15;
        case AlertBannerType::warning: return 18;
        case AlertBannerType::info: return 11;
        case AlertBannerType::success: return 17;
    }
    return 15;
}
int bannerImage(AlertBannerType type) {
    switch (type) {
        case AlertBannerType::error: return 48;
        case AlertBannerType::warning: return 49;
        case AlertBannerType::info: return 50;
        case AlertBannerType::success: return 51;
    }
    return 48;
}
// The enumerator's integer value is the index, so this relies on error, warning, info and success
// being 0 to 3 in that order.
const char* bannerName(AlertBannerType type) {
    static const char* names[] = {"error", "warning", "info", "success"};
    return names[static_cast<int>(type)];
}

std::string describe(const TextFieldConfiguration& c) {
    return "tag " + std::to_string(c.tag) + ", returnKeyType " + std::to_string(c.returnKeyType) + ", autocorrectionType " +
           std::to_string(c.autocorrectionType) + ", keyboardType " + std::to_string(c.keyboardType) +
           ", textContentType " + c.textContentType + ", autocapitalizationType " +
           std::to_string(c.autocapitalizationType);
}

// Common body of the plain and secure fields, with `secure` choosing between them. Validation
// waits for wasEdited, which is set on commit or when editing ends, so a field being filled in for
// the first time shows no error yet.
struct FieldContainer {
    std::string placeholder;
    views::Binding<std::string> text;
    TextFieldOptions options;
    bool secure = false;
    views::State<bool> isEditing{false};
    views::State<bool> wasEdited{false};

    Node body() const {
        // The callbacks below capture these copies rather than `this`, so they do not depend on
        // the container still existing when they run.
        auto editing = isEditing;
        auto edited = wasEdited;
        auto onEditing = options.onEditingChanged;
        auto onCommit = options.onCommit;
        TextFieldConfiguration configuration;
        configuration.isSecureTextEntry = secure;
        // Runs after isSecureTextEntry is set, so the caller's hook sees the kind of field. The
        // choice of node below follows `secure`, not this configuration.
        if (options.configuration) options.configuration(configuration);
        auto value = text.get();
        std::optional<std::string> message;
        // Evaluated anew in each body() call, against the binding's current text. An empty result
        // means the text is valid and no message is shown.
        if (options.validation && *wasEdited) message = options.validation(value);
        // A secure field says nothing of its editing: its focus does, so its message shows once
        // it is left, as a plain field's does.
        Node field = secure ? views::SecureField(placeholder, text,
                                                 [edited, onCommit] {
                                                     // A commit counts as an edit even if the field keeps
                                                     // its focus, so validation starts without waiting
                                                     // for the field to be left.
                                                     edited.set(true);
                                                     if (onCommit) onCommit();
                                                 })
                                  .focused(views::Binding<bool>([editing] { return *editing; },
                                                                [editing, edited, onEditing](bool isNowEditing) {
                                                                    // Drops reports that change nothing. A first `false`
                                                                    // on a field that never had focus therefore neither
                                                                    // marks it as edited nor reaches the caller.
                                                                    if (*editing == isNowEditing) return;
                                                                    editing.set(isNowEditing);
                                                                    if (!isNowEditing) edited.set(true);
                                                                    if (onEditing) onEditing(isNowEditing);
                                                                }))
                            : views::TextField(
                                  placeholder, text,
                                  [editing, edited, onEditing](bool isNowEditing) {
                                      // Unlike the focus setter above, this passes on each report
                                      // without comparing it with the current state.
                                      editing.set(isNowEditing);
                                      if (!isNowEditing) edited.set(true);
                                      if (onEditing) onEditing(isNowEditing);
                                  },
                                  [edited, onCommit] {
                                      edited.set(true);
                                      if (onCommit) onCommit();
                                  });
        // The border's error flag is set just when a message exists, so it too stays off until
        // wasEdited is true.
        field = field.font(font(Typography::body, FontWeight(2)))
                    .recordModifier("textFieldConfiguration", {{"configuration", describe(configuration)}})
                    .apply(TextFieldBorderViewModifier(*isEditing, message.has_value()));
        // With no message an empty Node takes its slot, so the stack has two children in either
        // case.
        return views::VStack(views::Alignment::leading, 4,
                             {field.apply(TextFieldPlaceholderViewModifier(placeholder, value, *isEditing)),
                              message ? views::TextVerbatim(*message)
                                            .font(font(Typography::caption1, FontWeight(2)))
                                            .foregroundColor(designColor(13))
                                            .accessibilityIdentifier("text_field_error_message")
                                      : Node()});
    }
};
}  // namespace

Node AlertBannerView(const AlertBannerViewModel& viewModel) {
    // Padding comes before the background, so the colour extends over the 12-point margin as well.
    return views::HStack(views::Alignment::top, 8,
                         {image(LumaformImage(bannerImage(viewModel.type)), size20),
                          views::TextVerbatim(viewModel.message).font(font(Typography::bodySmall, FontWeight(2))).foregroundColor(designColor(0)),
                          views::Spacer()})
        .padding(12)
        .background(designColor(bannerColour(viewModel.type)))
        .cornerRadius(LumaformConstant::cornerRadius)
        .recordModifier("AlertBannerView", {{"type", bannerName(viewModel.type)}});
}

// Shows a spinner in place of the title while loading. The flag is read here for the label and
// again on each press, because it may have turned true since this node was built; the press is
// then ignored. An empty action is allowed and does nothing.
Node MainButton(std::string title, views::Font typography, views::Binding<bool> isLoading, LumaformColor progressViewColor,
                std::function<void()> action) {
    bool loading = isLoading.get();
    Node label = loading ? views::ProgressView().tint(designColor(progressViewColor))
                         : views::TextVerbatim(std::move(title)).font(typography);
    return views::Button(label, [isLoading, action] {
               if (!isLoading.get() && action) action();
           })
        .recordModifier("MainButton", {{"isLoading", loading ? "true" : "false"}});
}

Node CloseButton(std::function<void()> action) {
    // The cross reads as the word the system uses for closing, in the person's language.
    return views::Button(image(LumaformImage(13), size24).accessibilityLabel(ui::systemText("Close")),
                         std::move(action))
        .recordModifier("CloseButton");
}

namespace {
Node styled(Node n, ActivityIndicatorStyle style) {
    bool large = style == ActivityIndicatorStyle::large;
    return n.recordModifier("activityIndicatorStyle",
                            {{"style", large ? "large" : "medium"}, {"rawValue", std::to_string(static_cast<int>(style))}});
}
}  // namespace

// Without a colour the node gets no tint at all, rather than a default one.
Node ActivityIndicator(bool isAnimating, std::optional<LumaformColor> color, ActivityIndicatorStyle style) {
    Node n = views::ActivityIndicatorView(isAnimating);
    return styled(color ? n.tint(designColor(*color)) : n, style);
}

Node ActivityIndicator(ActivityIndicatorStyle style, const views::Color& color, bool isAnimating) {
    return styled(views::ActivityIndicatorView(isAnimating).tint(color), style);
}

// A missing subtitle or image leaves an empty Node in its slot, so the order of the stack's three
// children is fixed. The title is shown verbatim; a subtitle is verbatim only when its kind is
// plain.
Node TitleComponentView(std::string title, std::optional<TitleComponentStringType> subtitle,
                        std::optional<std::string> imageName) {
    Node subtitleNode;
    if (subtitle) {
        subtitleNode = (subtitle->kind == TitleComponentStringType::Kind::plain ? views::TextVerbatim(subtitle->text)
                                                                                : views::Text(subtitle->text))
                           .font(font(Typography::body, FontWeight(2)))
                           .foregroundColor(designColor(2));
    }
    return views::VStack(views::Alignment::leading, 8,
                         {imageName ? imageNamed(*imageName, size28) : Node(),
                          views::TextVerbatim(std::move(title)).font(font(Typography::headingBig, FontWeight(5))).foregroundColor(designColor(0)),
                          subtitleNode})
        .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = views::Alignment::leading})
        .recordModifier("TitleComponentView");
}

Node TagView(std::string text, int style) {
    // Style 1 gives colour 11 and style 2 gives 17; other numbers, such as 0 or 3, fall through to
    // 7.
    int background = style == 1 ? 11 : style == 2 ? 17 : 7;
    return views::TextVerbatim(std::move(text))
        .font(font(Typography::caption1, FontWeight(4)))
        .padding(setPadding(8, 4))
        .background(designColor(background))
        .cornerRadius(4)
        .recordModifier("TagView", {{"style", std::to_string(style)}});
}

// Joins the runs in order with no separator, so a run's byte offset here equals the summed sizes
// of the runs before it. addAttributes() relies on that.
std::string AttributedText::plainText() const {
    std::string out;
    for (auto& r : runs) out += r.text;
    return out;
}

namespace {
// UTF-16 units of the UTF-8 sequence starting with this byte (0 for a continuation byte).
size_t utf16Units(unsigned char lead) {
    // Continuation bytes have the form 10xxxxxx; their character was already counted at its lead
    // byte.
    if ((lead & 0xC0) == 0x80) return 0;
    // A lead byte of 0xF0 or more starts a four-byte sequence, whose code point needs a surrogate
    // pair in UTF-16. So "é" (C3 A9) counts 1 + 0, and an emoji such as F0 9F 98 80 counts 2 + 0 +
    // 0 + 0.
    return lead >= 0xF0 ? 2 : 1;
}

// The byte offset in the text where the given UTF-16 offset falls.
size_t byteOffset(const std::string& text, size_t units) {
    size_t counted = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Returning at lead bytes alone keeps a cut from splitting a character. In "éa", offset 1
        // is reached at byte 1, a continuation byte, so the result is byte 2. An offset in the
        // middle of a surrogate pair moves to the end of that character.
        if (counted >= units && utf16Units(static_cast<unsigned char>(text[i])) != 0) return i;
        counted += utf16Units(static_cast<unsigned char>(text[i]));
    }
    return text.size();
}
}  // namespace

// Converts a byte range to UTF-16 units in one pass. A range that runs past the text is clamped
// rather than rejected, unlike in addAttributes().
TextRange textRange(const std::string& text, size_t byteLocation, size_t byteLength) {
    const size_t start = std::min(byteLocation, text.size());
    // The length is limited before it is added, so a huge value such as std::string::npos means
    // "to the end" instead of overflowing the sum.
    const size_t end = std::min(start + std::min(byteLength, text.size() - start), text.size());
    size_t location = 0;
    size_t length = 0;
    // Units before start go to the location, the rest to the length. For "é!" with byte location 2
    // and length 1, "é" adds 1 to the location and "!" adds 1 to the length, giving {1, 1}.
    for (size_t i = 0; i < end; ++i) {
        const size_t units = utf16Units(static_cast<unsigned char>(text[i]));
        (i < start ? location : length) += units;
    }
    return {location, length};
}

// The whole text starts as a single run with the base attributes, even when it is empty.
AttributedText::AttributedText(const std::string& text, const TextAttributes& base)
    : runs{{text, base.font, base.color, base.link}} {}

// Measured in UTF-16 units, as TextRange is, so the two can be compared directly.
size_t AttributedText::length() const {
    size_t units = 0;
    for (auto& r : runs) {
        for (unsigned char c : r.text) units += utf16Units(c);
    }
    return units;
}

// Rebuilds the run list, cutting runs where the range starts and ends and overlaying the
// attributes on the pieces inside. Attributes left unset keep the run's own values. The text stays
// the same, and neighbouring runs with equal attributes are not merged. A range past the end
// throws before anything is changed.
void AttributedText::addAttributes(const TextAttributes& attributes, TextRange range) {
    // The second test catches a sum that wraps around size_t: it comes out smaller than the
    // location and could otherwise pass the first test.
    if (range.location + range.length > length() || range.location + range.length < range.location) {
        throw std::out_of_range("Attribute range " + std::to_string(range.location) + "+" + std::to_string(range.length) +
                                " is past the end of a text of " + std::to_string(length()) + " UTF-16 units");
    }
    // Without this return, a zero-length range inside a run would still split it into two pieces
    // with equal attributes.
    if (range.length == 0) return;
    const std::string whole = plainText();
    size_t from = byteOffset(whole, range.location);
    size_t to = byteOffset(whole, range.location + range.length);
    std::vector<Run> next;
    size_t at = 0;
    for (auto& run : runs) {
        size_t start = at, end = at + run.text.size();
        at = end;
        // The run's parts before, inside and after the range.
        size_t cuts[] = {start, std::clamp(from, start, end), std::clamp(to, start, end), end};
        // For a run at bytes 3 to 8 and a range of 5 to 12, the cuts are 3, 5, 8, 8: part 0 is 3
        // to 5 and unchanged, part 1 is 5 to 8 and gets the attributes, part 2 is empty and
        // skipped. A run wholly outside the range stays in one piece.
        for (int part = 0; part < 3; ++part) {
            if (cuts[part + 1] <= cuts[part]) continue;
            Run piece = run;
            piece.text = run.text.substr(cuts[part] - start, cuts[part + 1] - cuts[part]);
            if (part == 1) {
                if (attributes.font) piece.font = attributes.font;
                if (attributes.color) piece.color = attributes.color;
                if (attributes.link) piece.link = attributes.link;
            }
            next.push_back(std::move(piece));
        }
    }
    // Replaced after the loop, since the loop is still iterating over the old runs.
    runs = std::move(next);
}

// A run's own font wins over defaultTypography. Links are not handled here; TextViewWithLinkView()
// adds them as buttons.
Node TextWithAttributedString(const AttributedText& text, views::Font defaultTypography) {
    std::vector<Node> parts;
    for (auto& run : text.runs) {
        Node part = views::TextVerbatim(run.text).font(run.font.value_or(defaultTypography));
        if (run.color) part = part.foregroundColor(designColor(*run.color));
        parts.push_back(part);
    }
    return views::TextConcat(std::move(parts)).recordModifier("TextWithAttributedString");
}

// Shows the full text, then one button for each run that has a link, in text order. Linked words
// thus appear twice, and a link spread over two runs gets two buttons. The view model must not be
// null, as it is read at once.
Node TextViewWithLinkView(std::shared_ptr<TextViewWithLinkViewModelType> viewModel) {
    auto text = viewModel->attributedText();
    std::vector<Node> links;
    for (auto& run : text.runs) {
        if (!run.link) continue;
        auto url = *run.link;
        // Capturing the shared_ptr by value keeps the view model alive for as long as the callback
        // exists.
        links.push_back(views::Button(views::TextVerbatim(run.text), [viewModel, url] { viewModel->open(url); })
                            .apply(LinkButtonStyle()));
    }
    std::vector<Node> children{TextWithAttributedString(text, font(Typography::bodySmall, FontWeight(2)))};
    children.insert(children.end(), links.begin(), links.end());
    return views::VStack(views::Alignment::leading, 4, std::move(children)).recordModifier("TextViewWithLinkView");
}

Node TextFieldContainer(std::string placeholder, views::Binding<std::string> text, TextFieldOptions options) {
    return Node(FieldContainer{std::move(placeholder), std::move(text), std::move(options), false});
}

Node SecureTextFieldContainer(std::string placeholder, views::Binding<std::string> text, TextFieldOptions options) {
    return Node(FieldContainer{std::move(placeholder), std::move(text), std::move(options), true});
}

namespace {
// Keeps the binding of the latest render, for the field's edits.
struct PickerFieldCoordinator {
    views::Binding<std::string> text;
};
}  // namespace

// Text travels both ways: the editingChanged action writes what was typed to the coordinator's
// binding, and the update callback copies the binding's text into the field.
Node PickerTextFieldContainer(std::string placeholder, views::Binding<std::string> text, bool hasError,
                              std::function<void(ui::UITextField&)> configuration) {
    auto field = views::ViewRepresentable<ui::UITextField, PickerFieldCoordinator>(
        "PickerTextField", [text] { return std::make_shared<PickerFieldCoordinator>(PickerFieldCoordinator{text}); },
        [placeholder, configuration](const std::shared_ptr<PickerFieldCoordinator>& coordinator) {
            auto made = std::make_shared<ui::UITextField>();
            made->placeholder = views::localized(placeholder);
            made->typingAttributes = uiTextAttributes(Typography::body, FontWeight(2));
            made->textColor = uiColor(7);
            // The action holds the coordinator weakly, so it does not prolong its life, and edits
            // after it is gone are ignored. Going through the coordinator, instead of capturing
            // `text`, lets the action use a binding replaced by a later update.
            std::weak_ptr<PickerFieldCoordinator> weak = coordinator;
            made->addAction(
                [weak](ui::UIControl& control) {
                    auto owner = weak.lock();
                    if (!owner) return;
                    // The cast holds because this action is added to the UITextField created
                    // above.
                    const auto& typed = static_cast<ui::UITextField&>(control).text;
                    // Skips the write when the binding already has this text, so an event without
                    // a change does not set it again.
                    if (owner->text.get() != typed) owner->text.set(typed);
                },
                ui::UIControlEvents::editingChanged);
            // Called last, so the caller can override the placeholder, typing attributes and
            // colour set above.
            if (configuration) configuration(*made);
            return made;
        },
        [text](ui::UITextField& shown, PickerFieldCoordinator& coordinator) {
            // Refreshed before the text is assigned, so an edit reported from here on goes to the
            // latest binding.
            coordinator.text = text;
            shown.text = text.get();
        });
    // The border is drawn by the platform field itself (no overlay around it), so that an
    // identifier given to the container names the field.
    return field.font(font(Typography::body, FontWeight(2)))
        .padding(12)
        .cornerRadius(LumaformConstant::cornerRadius)
        .recordModifier("TextFieldBorderViewModifier",
                        {{"isEditing", "false"}, {"hasError", hasError ? "true" : "false"},
                         {"color", designColor(hasError ? 13 : 7).name}})
        .recordModifier("PickerTextFieldContainer", {{"hasError", hasError ? "true" : "false"}});
}

}  // namespace lumaform
