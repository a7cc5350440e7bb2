/*
 * Builds a screen that explains a partnership: two logos side by side, a subtitle, a title and a
 * message, with a close button in the toolbar. The texts, logo names and logo address come from
 * the view model, and closing is left to the caller's dismiss callback. Each appearance is
 * reported to analytics as a screen view.
 */
#include "app/feed/EnhancedExplanationView.h"

#include <limits>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using lumaform::FontWeight;
using lumaform::Typography;
using Id = AccessibilityIdentifier::EnhancedExplanationIdentifier;

std::string identifier(Id element) { return AccessibilityIdentifier::enhancedExplanation(element).identifier(); }

}  // namespace

views::Node EnhancedExplanationView::body() const {
    const double padding = lumaform::LumaformConstant::defaultPadding;
    // The placeholder shows while the logo loads and stays if it fails.
    auto schoolLogo = views::AsyncImage(viewModel.schoolLogoURL.absoluteString(),
                                        views::Image(viewModel.schoolPlaceholder).resizable().frame(36, 36))
                          .resizable()
                          .frame(36, 36)
                          .transition(views::Transition::opacity())
                          .animation(views::Animation::easeInOut(0.3), viewModel.schoolLogoURL.absoluteString());
    // Both logos have the same 36 by 36 frame, so the row is 36 + 16 + 36 = 88 wide and keeps that
    // size when the placeholder gives way to the loaded image.
    auto logos = views::HStack(views::Alignment::center, 16,
                               {views::Image(viewModel.kestrovaLogo).resizable().frame(36, 36), std::move(schoolLogo)})
                     .padding(views::Edge::top, 48);
    // Copied so that the button's closure owns the callback and does not refer to this view value.
    auto close = dismiss;
    // The spacer at the end pushes the texts to the top. The message keeps its full height and
    // wraps within the available width, and the background is applied after the padding so that it
    // reaches the side edges.
    return views::VStack(views::Alignment::center, 0,
                         {std::move(logos),
                          views::TextVerbatim(viewModel.subtitle)
                              .apply(lumaform::typography(Typography::bodySmall, FontWeight(4)))
                              .padding(views::Edge::top, 12),
                          views::TextVerbatim(viewModel.title)
                              .apply(lumaform::typography(Typography::headingMedium, FontWeight(5)))
                              .padding(views::Edge::top, 36)
                              .accessibilityIdentifier(identifier(Id::title)),
                          views::TextVerbatim(viewModel.message)
                              .apply(lumaform::typography(Typography::body, FontWeight(2)))
                              .multilineTextAlignment(views::Alignment::center)
                              .fixedSize(false, true)
                              .padding(views::Edge::top, padding)
                              .accessibilityIdentifier(identifier(Id::message)),
                          views::Spacer()})
        .frame(views::Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity()})
        .padding(views::Edge::horizontal, padding)
        .apply(lumaform::applyBackgroundStyle())
        .navigationTitle("")
        .navigationBarTitleDisplayMode("inline")
        .toolbar(views::ToolbarPlacement::leading, lumaform::CloseButton([close] {
                                                       // The callback may be empty, and calling an empty
                                                       // std::function would throw; the button then does
                                                       // nothing.
                                                       if (close) close();
                                                   }).accessibilityIdentifier(identifier(Id::closeButton)))
        .onAppear([] {
            // Looked up on each appearance, so the event goes to the analytics of the environment
            // current at that moment.
            const auto& analytics = AppEnvironment::current().analytics;
            analytics->track(TrackingEvent::screenViewed("univ_partnership", std::nullopt, std::nullopt));
        });
}

}  // namespace kestrova
