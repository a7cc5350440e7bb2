/*
 * Draws the tutorial as a pager with a closing button below it, inside a container that adds the
 * navigation bar and the skip button. The model's currentPage drives it all: the pager reads and
 * writes it through a string binding, and both buttons derive their visibility from it. Either
 * button sends on the same subject, so whoever listens to the model can't tell skipping from
 * finishing. Closures hold the model weakly and do nothing, or fall back to page 0, once it is
 * gone.
 */
#include "app/onboarding/SignupTutorialView.h"

#include <limits>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Backport.h"
#include "app/core/Localized.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/ui/UIPageControl.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using TutorialId = AccessibilityIdentifier::SignupTutorialIdentifier;

namespace {

// One page of the pager: the illustration over the upper half, a divider, then title and message.
struct ExplanationView {
    SignupTutorialViewModel::ExplanationViewModel viewModel;

    Node body() const {
        // The page is copied into the closure because this struct is a temporary in
        // SignupTutorialView::body and may be gone when the reader calls back with a size.
        const auto page = viewModel;
        return GeometryReader([page](const GeometryProxy& proxy) {
            // The illustration's area takes the full width and half the height, so 600 points of
            // height give it 300. The image inside is capped at 248 each way, which leaves the
            // coloured background visible around it on larger screens.
            auto illustration = VStack(Alignment::center, 0,
                                       {accessibilityIdentifier(Image(page.imageName).frame(Node::FrameLimits{.maxWidth = 248, .maxHeight = 248}),
                                                                AccessibilityIdentifier::signupTutorial(TutorialId::illustration))})
                                    .frame(proxy.size.width, proxy.size.height / 2)
                                    .background(lumaform::designColor(13));
            // fixedSize(false, true) lets the texts wrap to the width but keeps their full height,
            // so long translations aren't cut to one line.
            auto texts = VStack(Alignment::center, 8,
                                {TextVerbatim(page.title)
                                     .font(lumaform::font(lumaform::Typography::headingSmall, lumaform::FontWeight(5)))
                                     .multilineTextAlignment(Alignment::center)
                                     .fixedSize(false, true)
                                     .padding(Edge::vertical, 4),
                                 TextVerbatim(page.message)
                                     .font(lumaform::font(lumaform::Typography::subheadSmall, lumaform::FontWeight(2)))
                                     .multilineTextAlignment(Alignment::center)
                                     .fixedSize(false, true)})
                             .padding(EdgeInsets{24, 28, 32, 28});
            return VStack(Alignment::center, 0, {std::move(illustration), Divider(), std::move(texts)});
        });
    }
};

}  // namespace

Node SignupTutorialView::body() const {
    const auto model = viewModel.get();
    std::weak_ptr<SignupTutorialViewModel> weak = model;
    std::vector<Node> pageViews;
    for (std::size_t index = 0; index < model->pageViewModels.size(); ++index) {
        // The tag is the zero-based index as text. The selection binding compares against it and
        // parses it back, so it has to stay a plain decimal number.
        pageViews.push_back(Node(ExplanationView{model->pageViewModels[index]}).tag(std::to_string(index)));
    }
    // Translates between the pager's string tags and the model's integer page. Swiping to the
    // third page writes tag "2", which becomes setCurrentPage(2) and is tracked as "onboarding_3".
    Binding<std::string> selection([weak] { return std::to_string(weak.lock() ? weak.lock()->currentPage.get() : 0); },
                                   [weak](const std::string& tag) {
                                       // Goes through setCurrentPage rather than currentPage.set,
                                       // since the former also tracks the page.
                                       if (auto self = weak.lock()) self->setCurrentPage(std::stoi(tag));
                                   });
    // The pager's dots use the library's colours in every page control made from now on.
    auto pager = TabView(selection, std::move(pageViews)).onAppear([] {
        auto& appearance = ui::UIPageControl::appearance();
        appearance.currentPageIndicatorTintColor = lumaform::uiColor(0);
        appearance.pageIndicatorTintColor = lumaform::uiColor(10);
    });
    // The button is built on every page and merely made transparent before the last one, so it
    // keeps its place in the stack and the pager doesn't change height when it appears. Being
    // transparent isn't enough: it is also hidden from accessibility and closed to taps until
    // then.
    const bool lastPage = model->currentPage.get() == SignupTutorialViewModel::kLastPage;
    auto letsGo = accessibilityIdentifier(lumaform::MainButton(model->letsGoButtonTitle,
                                                               lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                                               Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                                               [weak] {
                                                                   if (auto self = weak.lock()) self->launchSignupCredentialsSubject.send(reactive::Unit{});
                                                               })
                                              .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity()))
                                              .apply(lumaform::BottomButtonContainerViewModifier()),
                                          AccessibilityIdentifier::signupTutorial(TutorialId::letsgoButton))
                      .opacity(lastPage ? 1 : 0)
                      .accessibilityHidden(!lastPage)
                      .allowsHitTesting(lastPage)
                      .animation(Animation::easeIn(), std::to_string(model->currentPage.get()));
    return VStack(Alignment::center, std::nullopt, {std::move(pager), std::move(letsGo)}).apply(lumaform::applyBackgroundStyle());
}

Node SignupTutorialViewContainer::body() const {
    const auto model = viewModel.get();
    std::weak_ptr<SignupTutorialViewModel> weak = model;
    // Tracks the page shown when the screen appears. The first page needs this, because
    // setCurrentPage runs on a write from the pager and page 0 is simply the starting value.
    // Coming back to the screen tracks the current page again.
    Node screen = Backport(Node(SignupTutorialView{})).navigationBarHidden(false).navigationBarTitleDisplayMode("inline").onAppear([weak] {
        if (auto self = weak.lock()) self->trackCurrentPage();
    });
    // The last page has the closing button instead, so skip is left out of the toolbar there.
    if (model->currentPage.get() == SignupTutorialViewModel::kLastPage) return screen;
    auto skip = accessibilityIdentifier(Button(TextVerbatim(model->skipButtonTitle)
                                                   .font(lumaform::font(lumaform::Typography::navigation, lumaform::FontWeight(2)))
                                                   .foregroundColor(lumaform::designColor(7)),
                                               [weak] {
                                                   if (auto self = weak.lock()) self->launchSignupCredentialsSubject.send(reactive::Unit{});
                                               }),
                                        AccessibilityIdentifier::signupTutorial(TutorialId::skipButton));
    return screen.toolbar(ToolbarPlacement::trailing, std::move(skip));
}

}  // namespace kestrova
