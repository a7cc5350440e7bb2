/*
 * Shows the terms sentence in a platform text view with tappable links. The model's text and link
 * ranges become styled runs, the runs become one platform string, and the view gets that string
 * once, when it is made. A tapped link goes out through the model's urlToOpenSubject. Updates
 * measure the text at the current width and may raise the host's bound height.
 */
#include "app/auth/TermsAndConditionsView.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <cmath>
#include <limits>

#include "app/auth/WebSiteLinks.h"
#include "app/core/AppEnvironment.h"
#include "clients/Localization/Localization.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/lumaform/Design.h"
#include "platform/ui/UIScrollView.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

// The text view's delegate: a tapped link is published and the view opens nothing itself.
class TermsTextViewCoordinator : public ui::UITextViewDelegate {
public:
    explicit TermsTextViewCoordinator(std::shared_ptr<TermsAndConditionsViewModel> model) : model_(std::move(model)) {}
    bool textViewShouldInteractWithURL(ui::UITextView&, const foundation::URL& url, ui::NSRange,
                                       ui::UITextItemInteraction) override {
        model_->urlToOpenSubject.send(url);
        return false;
    }

private:
    std::shared_ptr<TermsAndConditionsViewModel> model_;
};

// The platform text of the sentence: each run's font, colour and link over its bytes.
ui::NSAttributedString platformText(const lumaform::AttributedText& text) {
    ui::NSAttributedString out(text.plainText());
    // Ranges are laid end to end, so they fit only while plainText() is the runs' texts joined in
    // order. Runs of 10 and 5 bytes get {0, 10} and {10, 5}.
    size_t at = 0;
    for (const auto& run : text.runs) {
        const ui::NSRange range{at, run.text.size()};
        at += run.text.size();
        if (run.font) out.addAttribute(ui::NSFontAttributeName, run.font->description(), range);
        if (run.color) out.addAttribute(ui::NSForegroundColorAttributeName, lumaform::uiColor(*run.color).name, range);
        if (run.link) out.addAttribute(ui::NSLinkAttributeName, *run.link, range);
    }
    return out;
}

}  // namespace

lumaform::AttributedText TermsAndConditionsView::makeAttributedText(const TermsAndConditionsViewModel& viewModel) {
    lumaform::AttributedText text(viewModel.text,
                                  {.font = lumaform::font(lumaform::Typography::bodySmall, lumaform::FontWeight(2)),
                                   .color = lumaform::LumaformColor(7),
                                   .link = std::nullopt});
    // Links go on after the base style, replacing weight 2 and colour 7 with weight 4 and colour 0
    // inside their ranges.
    for (const auto& [address, range] : viewModel.links) {
        text.addAttributes({.font = lumaform::font(lumaform::Typography::bodySmall, lumaform::FontWeight(4)),
                            .color = lumaform::LumaformColor(0),
                            .link = address},
                           range);
    }
    return text;
}

void TermsAndConditionsView::reportHeight(views::Binding<double> desiredHeight, double measured) {
    // Rounded up so that a fraction cannot clip the last line: 40.2 becomes 41.
    const double height = std::ceil(measured);
    // An equal height stops here too, which ends the cycle of setting, updating and measuring
    // again.
    if (height <= desiredHeight.get()) return;
    // Never within the update that measured it.
    dispatch::DispatchQueue::main().async([desiredHeight, height] {
        // Compared again because the height may have grown while this waited: with 60 and then 41
        // queued at height 20, the second must not lower it.
        if (height > desiredHeight.get()) desiredHeight.set(height);
    });
}

views::Node TermsAndConditionsView::body() const {
    // The closures capture these copies, not `this`, so they can outlive this view value.
    auto model = viewModel;
    auto height = desiredHeight;
    return views::ViewRepresentable<ui::UITextView, TermsTextViewCoordinator>(
        "TermsAndConditionsView", [model] { return std::make_shared<TermsTextViewCoordinator>(model); },
        [model](const std::shared_ptr<TermsTextViewCoordinator>& coordinator) {
            auto view = std::make_shared<ui::UITextView>();
            // Links in a text view respond to taps only while it is selectable and not editable.
            view->isEditable = false;
            view->isSelectable = true;
            view->backgroundColor = ui::UIColor::clear();
            view->translatesAutoresizingMaskIntoConstraints = false;
            view->lineFragmentPadding = 0;
            // Low resistance: the text wraps instead of widening what holds it.
            view->setContentCompressionResistancePriority(250, ui::UIView::Axis::horizontal);
            // Colour 0 is also set on the link runs in makeAttributedText; change both together.
            view->linkTextAttributes = {{ui::NSForegroundColorAttributeName, lumaform::uiColor(0).name},
                                        {ui::NSUnderlineColorAttributeName, lumaform::uiColor(0).name},
                                        {ui::NSUnderlineStyleAttributeName, "single"}};
            view->font = lumaform::scaledFont(lumaform::FontWeight(2), lumaform::pointSize(lumaform::Typography::bodySmall))
                             .description();
            view->textColor = lumaform::uiColor(7);
            view->delegate = coordinator;
            // Comes after font and textColor, since setting those restyles text already in the
            // view and would overwrite the runs' own styles.
            view->setAttributedText(platformText(makeAttributedText(*model)));
            return view;
        },
        [height](ui::UITextView& view, TermsTextViewCoordinator&) {
            // The height the text needs at the view's width, which only ever raises the host's.
            reportHeight(height, view.sizeThatFits({view.frame.width(), std::numeric_limits<double>::infinity()}).height);
        });
}

}  // namespace kestrova
