/*
 * Builds the start screen from the texts and image names already held by the view model. The body
 * measures the available height first and leaves out the logo and then the companies block when
 * there is too little of it; the phrases and the two buttons stay at any height. A tap opens
 * nothing here: it sends a navigation action through the model's subject, and a subscriber decides
 * what follows. The container wraps this content with the navigation bar settings and the screen
 * tracking.
 */
#include "app/auth/LandingView.h"

#include "Analytics/AnalyticsType.h"
#include "app/core/AppEnvironment.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

namespace {

Node catchPhrases(const LandingViewModel& model) {
    std::vector<Node> lines;
    // Counts the phrases to pick their color: indices 0 to 2 take design color 7, and index 3, the
    // last phrase, takes 0. Reordering the list below therefore also changes which phrase stands
    // out.
    int index = 0;
    for (const auto* phrase : {&model.catchPhraseOne, &model.catchPhraseTwo, &model.catchPhraseThree, &model.catchPhraseFour}) {
        lines.push_back(TextVerbatim(*phrase)
                            .apply(lumaform::typography(lumaform::Typography::headingBig, lumaform::FontWeight(6)))
                            .foregroundColor(lumaform::designColor(index++ < 3 ? 7 : 0))
                            .fixedSize(false, true)
                            .padding(Edge::horizontal, 24));
    }
    return VStack(Alignment::leading, std::nullopt, std::move(lines))
        .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading});
}

Node companies(const LandingViewModel& model) {
    std::vector<Node> logos;
    // The image name doubles as the identity of the logo in the row, so two entries must not share
    // a name.
    for (const auto& name : model.companiesLogos) logos.push_back(Image(name).id(name));
    return VStack(Alignment::center, lumaform::LumaformConstant::defaultPadding,
                  {HStack(Alignment::center, 12, std::move(logos)),
                   TextVerbatim(model.companiesDescription)
                       .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)))
                       .multilineTextAlignment(Alignment::center)
                       .foregroundColor(lumaform::designColor(7))})
        .padding(Edge::horizontal, 24)
        .padding(Edge::bottom, 48);
}

// Both closures hold the shared pointer, which keeps the model alive as long as a button can still
// be tapped. The inset is added under the second button and taken off again by the caller's
// negative padding: with an inset of 34 the button gets 46 below it, and the bar is then shifted
// by -34, so its background covers the inset area while the button stays above it.
Node bottom(const std::shared_ptr<LandingViewModel>& model, double bottomInset) {
    const auto typography = lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2));
    const double wide = std::numeric_limits<double>::infinity();
    return VStack(Alignment::center, 8,
                  {lumaform::MainButton(model->createAccountButtonTitle, typography, Binding<bool>::constant(false),
                                        lumaform::LumaformColor(12),
                                        [model] { model->navigationPublisher.send(LandingViewModel::NavigationAction::createAccount()); })
                       .apply(lumaform::PrimaryButtonStyle(wide))
                       .accessibilityIdentifier("landing_create_account_button_title"),
                   lumaform::MainButton(model->loginButtonTitle, typography, Binding<bool>::constant(false),
                                        lumaform::LumaformColor(12),
                                        [model] { model->navigationPublisher.send(LandingViewModel::NavigationAction::logIn()); })
                       .apply(lumaform::SecondaryButtonStyle(wide))
                       .padding(Edge::bottom, bottomInset + 12)
                       .accessibilityIdentifier("landing_log_in_button_title")})
        .padding(Edge::top, 12)
        .padding(Edge::horizontal, lumaform::LumaformConstant::defaultPadding)
        .background(lumaform::designColor(13));
}

}  // namespace

Node LandingView::body() const {
    // Captured by value below, so the reader's closure does not depend on this view object when it
    // runs with the measured size.
    auto model = viewModel.get();
    return GeometryReader([model](const GeometryProxy& proxy) {
        const double h = proxy.size.height;
        std::vector<Node> upper;
        // Both height limits are exclusive. At 700 the logo and the companies block are shown, at
        // 667 only the companies block, and at 548 neither.
        if (h > 667) upper.push_back(Image("qz_logo").padding(Edge::top, 56));
        // This spacer and the one after the phrases share the free height, which keeps the phrases
        // centered in what the other blocks leave.
        upper.push_back(Spacer());
        upper.push_back(catchPhrases(*model));
        upper.push_back(Spacer());
        if (h > 548) upper.push_back(companies(*model));
        upper.push_back(Divider().background(lumaform::designColor(10)));
        upper.push_back(bottom(model, proxy.safeAreaInsets.bottom).padding(Edge::bottom, -proxy.safeAreaInsets.bottom));
        return VStack(Alignment::center, 0, std::move(upper)).apply(lumaform::applyBackgroundStyle());
    });
}

Node LandingViewContainer::body() const {
    // The content view is created without a model, because it takes its own from the environment;
    // one must be provided above this container.
    return Node(LandingView{})
        .navigationTitle("")
        .navigationBarTitleDisplayMode("inline")
        .navigationBarHidden(true)
        .navigationBarBackButtonHidden(true)
        .onAppear([] {
            // The environment is read when the screen appears, not when the body is built, so the
            // event goes to the analytics client current at that moment.
            AppEnvironment::current().analytics->track(TrackingEvent::screenViewed("landing", std::nullopt, std::nullopt));
        });
}

}  // namespace kestrova
