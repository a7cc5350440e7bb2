/*
 * Lays out the walkthrough panel: a two-page pager with a button under it, pushed to the bottom of
 * the screen. Swipes and taps both go to the WalkthroughViewModel, which sets the page, the button
 * title and the tracking; the views keep no state of their own. Each page is a WalkthroughStepView
 * that draws a title, a WalkthroughNavBarView and a description whose bold runs are converted for
 * the text component.
 */
#include "app/jobdetails/WalkthroughView.h"

#include <limits>
#include <string>
#include <vector>

#include "AnimationView/AnimationView.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/jobdetails/JobDetailsLayout.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/ui/UIPageControl.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using views::Alignment;
using views::Edge;
using views::Node;
using lumaform::LumaformConstant;
using WalkthroughId = AccessibilityIdentifier::WalkthroughAccessibilityIdentifiers;

using jobdetails_layout::unlimited;

Node walkthroughIdentified(const Node& node, WalkthroughId identifier) {
    return accessibilityIdentifier(node, AccessibilityIdentifier::jobDetailWalkthrough(identifier));
}

// Both forms take the same width: the animation is framed at 48, and the image of size 24 has 12
// on each side, 12 + 24 + 12 = 48. The bar therefore does not shift between pages when the
// animated icon changes sides.
Node navBarIcon(const WalkthroughNavBarViewModel::ContentType& content) {
    if (const auto* animation = std::get_if<KestrovaAnimation>(&content)) {
        return Node(AnimationView(*animation, animation::LoopMode::loop())).frame(48, 48, Alignment::center);
    }
    return lumaform::image(std::get<lumaform::LumaformImage>(content), lumaform::size24)
        .padding(Edge::horizontal, 12)
        .foregroundColor(lumaform::designColor(14));
}

// The page's description with its emphasised phrases in the bold weight.
lumaform::AttributedText attributed(const ui::NSAttributedString& message) {
    const auto bodyFont = lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2));
    lumaform::AttributedText text(message.string, lumaform::TextAttributes{bodyFont, lumaform::LumaformColor(7), std::nullopt});
    // Bold runs are recognised by comparing font values, so this style and weight must stay equal
    // to those in the step model's emphasized(). If they differed, no run would match and the
    // phrases would show in the plain weight.
    const auto bold = lumaform::uiTextAttributes(lumaform::Typography::body, lumaform::FontWeight(5)).at(ui::NSFontAttributeName);
    for (const auto& run : message.runs) {
        const auto fontName = run.attributes.find(ui::NSFontAttributeName);
        // Skips runs without a font, runs in another font and runs that start at or past the end
        // of the text, so textRange is given only a start inside the string.
        if (fontName == run.attributes.end() || fontName->second != bold || run.range.location >= message.string.size()) continue;
        // Only the font is given; the two empty values leave the base colour in place. A bold run
        // at 10 of length 3 changes just those three positions.
        text.addAttributes({lumaform::font(lumaform::Typography::body, lumaform::FontWeight(5)), std::nullopt, std::nullopt},
                           lumaform::textRange(message.string, run.range.location, run.range.length));
    }
    return text;
}

}  // namespace

Node WalkthroughNavBarView::body() const {
    const Node outline = views::RoundedRectangle(8)
                             .recordModifier("cornerStyle", {{"style", "circular"}})
                             .apply(views::stroke(lumaform::designColor(14), 0.5));
    // The clip uses the same radius of 8 as the outline, so the background's corners do not show
    // outside the line.
    return views::HStack(Alignment::center, 0, {navBarIcon(viewModel.likeContent), navBarIcon(viewModel.shareContent)})
        .padding(lumaform::setPadding(14, 4))
        .background(lumaform::designColor(19))
        .overlay(outline)
        .apply(views::clipShape(views::RoundedRectangle(8)));
}

Node WalkthroughStepView::body() const {
    const double padding = LumaformConstant::defaultPadding;
    return views::VStack(
               Alignment::center, 16,
               {walkthroughIdentified(views::TextVerbatim(viewModel.title)
                               .apply(lumaform::typography(lumaform::Typography::subhead, lumaform::FontWeight(6)))
                               .multilineTextAlignment(Alignment::center)
                               .padding(padding),
                           WalkthroughId::title),
                walkthroughIdentified(Node(WalkthroughNavBarView{viewModel.walkthroughViewModel}), WalkthroughId::icon),
                walkthroughIdentified(lumaform::TextWithAttributedString(attributed(viewModel.message),
                                                              lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)))
                               .multilineTextAlignment(Alignment::center)
                               .padding(padding),
                           WalkthroughId::description)})
        .fixedSize(false, true);
}

// The closures given to the pager and the button hold the model weakly, so a handler that outlives
// the panel does nothing instead of keeping the model alive.
Node WalkthroughView::body() const {
    const auto model = viewModel.get();
    std::weak_ptr<WalkthroughViewModel> weak = model;
    // The pager writes the page through the model, so a swipe changes the button and is tracked as a tap is.
    const views::Binding<std::string> page(
        [weak] {
            auto self = weak.lock();
            // The value must be one of the page tags below, which are the step numbers as text. If
            // the model is gone, the first page is named.
            return std::to_string(self ? self->currentStep.get() : 0);
        },
        [weak](std::string tag) {
            // Only the tag "1" selects the second page; any other tag falls back to the first. A
            // swipe to the second page thus calls setCurrentStep(1), which also puts the finish
            // title on the button and tracks the page.
            if (auto self = weak.lock()) self->setCurrentStep(tag == "1" ? 1 : 0);
        });
    Node::FrameLimits pagerHeight;
    pagerHeight.maxHeight = 310;
    pagerHeight.alignment = Alignment::bottom;
    const Node pager =
        views::TabView(page, {Node(WalkthroughStepView{WalkthroughStepViewModel::saveJob()}).tag("0"),
                              Node(WalkthroughStepView{WalkthroughStepViewModel::shareJob()}).tag("1")})
            .recordModifier("indexViewStyle", {{"backgroundDisplayMode", "never"}, {"indexDisplayMode", "always"}})
            // The dots' colours are process-wide: controls made later (any pager of the app) keep them.
            .onAppear([weak] {
                auto& appearance = ui::UIPageControl::appearance();
                appearance.currentPageIndicatorTintColor = lumaform::uiColor(0);
                appearance.pageIndicatorTintColor = lumaform::uiColor(10);
                // The first page needs its own report: setCurrentStep tracks page changes, and no
                // change happens when the panel opens on step 0.
                if (auto self = weak.lock()) self->trackScreen();
            })
            .frame(pagerHeight)
            .background(lumaform::designColor(13))
            .apply(lumaform::RoundedCorner(12, static_cast<lumaform::Corner>(static_cast<unsigned>(lumaform::Corner::topLeft) |
                                                                              static_cast<unsigned>(lumaform::Corner::topRight))));
    // The button sits on the panel's colour down into the bottom safe area. Its insets are those of
    // a bottom button with no safe area below it: the library's default padding on every edge.
    const Node button =
        walkthroughIdentified(lumaform::MainButton(model->buttonTitle.get(), lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                        views::Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                        [weak] {
                                            views::withAnimation(views::Animation::defaultAnimation(), [&] {
                                                // On the first page this moves to the second, inside
                                                // the animation. On the second it stores the
                                                // displayed key, and the panel is closed by the
                                                // details model that listens for that key, not from
                                                // here.
                                                if (auto self = weak.lock()) self->nextStep();
                                            });
                                        })
                       .apply(lumaform::PrimaryButtonStyle(unlimited))
                       .padding(views::EdgeInsets{LumaformConstant::defaultPadding, LumaformConstant::defaultPadding,
                                                  LumaformConstant::defaultPadding, LumaformConstant::defaultPadding})
                       .background(views::ColorView(lumaform::designColor(13)).ignoresSafeArea(Edge::bottom)),
                   WalkthroughId::nextButton);
    // The spacer takes the free height and presses the pager and button to the bottom. With zero
    // spacing, their shared background colour 13 reads as one panel.
    return views::VStack(Alignment::center, 0, {views::Spacer(), pager, button});
}

}  // namespace kestrova
