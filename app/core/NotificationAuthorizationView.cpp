/*
 * Builds the view tree of the push-notification pre-prompt. The container puts the explanation
 * view into a navigation bar with a skip button and tracks a screen view when it appears. Both
 * bodies take the model and the presentation mode from the environment and copy them into their
 * button closures, which run long after body() has returned. Each button tells the model first and
 * dismisses second: skip does both at once, while enable leaves the dismissal to the completion it
 * hands to the model.
 */
#include "app/core/NotificationAuthorizationView.h"

#include <limits>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Backport.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Binding.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using Id = AccessibilityIdentifier::NotificationAuthorizationIdentifier;

std::string identifier(Id element) { return AccessibilityIdentifier::notificationAuthorization(element).identifier(); }

}  // namespace

views::Node NotificationAuthorizationView::body() const {
    const auto model = viewModel.get();
    const auto mode = presentationMode.get();
    std::vector<views::Node> lines;
    // The text doubles as the row's identity, so the lines of one model have to differ from each
    // other; two equal texts would give two rows the same id.
    for (const auto& line : model->body) {
        lines.push_back(views::Label(views::TextVerbatim(line)
                                         .foregroundColor(lumaform::designColor(7))
                                         .apply(lumaform::typography(lumaform::Typography::subheadSmall, lumaform::FontWeight(2))),
                                     lumaform::image(lumaform::LumaformImage(26), lumaform::size24)
                                         .foregroundColor(lumaform::designColor(7)))
                            .id(line));
    }
    // The unbounded maximum width lets the column take all the width it is offered. Without it the
    // column would be only as wide as its longest text, and the centred stack around it would move
    // it away from the leading edge.
    auto texts = views::VStack(views::Alignment::leading, 24,
                               {views::TextVerbatim(model->title)
                                    .foregroundColor(lumaform::designColor(7))
                                    .apply(lumaform::typography(lumaform::Typography::headingSmall, lumaform::FontWeight(4)))
                                    .accessibilityIdentifier(identifier(Id::title)),
                                views::VStack(views::Alignment::leading, 20, std::move(lines))
                                    .accessibilityIdentifier(identifier(Id::body))})
                     .multilineTextAlignment(views::Alignment::leading)
                     .frame(views::Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = views::Alignment::leading});
    auto explanation =
        views::VStack(views::Alignment::center, 48,
                      {lumaform::imageNamed(model->image, {344, 230}).accessibilityIdentifier(identifier(Id::icon)),
                       std::move(texts)})
            .padding(views::Edge::horizontal, 48);
    // The dismissal travels as the completion of authorize(), so the screen stays up until the
    // system has answered. Dismissing on the tap could release the model and with it the pending
    // subscription, and the answer would then be neither tracked nor used to register.
    auto enable = lumaform::MainButton(model->authorizationButtonTitle,
                                       lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                       views::Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                       [model, mode] { model->authorize([mode] { mode.dismiss(); }); })
                      .apply(lumaform::PrimaryButtonStyle())
                      .apply(lumaform::BottomButtonContainerViewModifier())
                      .accessibilityIdentifier(identifier(Id::authorizeButton));
    // The two spacers share the free height equally, which centres the explanation above the
    // button and keeps the button at the bottom edge.
    return views::VStack(views::Alignment::center, 0, {views::Spacer(), std::move(explanation), views::Spacer(), std::move(enable)})
        .apply(lumaform::applyBackgroundStyle());
}

views::Node NotificationAuthorizationViewContainer::body() const {
    const auto model = viewModel.get();
    const auto mode = presentationMode.get();
    auto skip = views::Button(views::TextVerbatim(model->skipButtonTitle)
                                  .apply(lumaform::typography(lumaform::Typography::navigation, lumaform::FontWeight(2)))
                                  .foregroundColor(lumaform::designColor(0)),
                              [model, mode] {
                                  // skip() runs before the dismissal so that answered() is already
                                  // true for code that looks at it while the screen is being taken
                                  // down.
                                  model->skip();
                                  mode.dismiss();
                              })
                    .accessibilityIdentifier(identifier(Id::skipButton));
    auto screen = Backport(views::Node(NotificationAuthorizationView{}))
                      .navigationBarHidden(false)
                      .navigationTitle("")
                      .navigationBarTitleDisplayMode("inline")
                      .toolbar(views::ToolbarPlacement::trailing, std::move(skip));
    return views::NavigationView(std::move(screen))
        .recordModifier("navigationViewStyle", {{"style", "stack"}})
        .onAppear([] {
            // The analytics are looked up when the screen appears, not when the body is built, so
            // the event goes to the environment current at that moment.
            const auto& analytics = AppEnvironment::current().analytics;
            analytics->track(TrackingEvent::screenViewed("notification_aproval", std::nullopt, std::nullopt));
        });
}

}  // namespace kestrova
