/*
 * Builds the node trees of the loader, the end-of-list footer and the empty state from the texts
 * held in their models. Drawing and effects are kept apart: body() only describes the row, and
 * whatever must happen on screen waits in an appear callback. The loader's callback hands the
 * event to its model's closure. The footer's callback tracks the end of the scroll and changes the
 * scale state that body() reads for its badge.
 */
#include "app/jobs/JobListRows.h"

#include <limits>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using lumaform::FontWeight;
using lumaform::Typography;
using EmptyId = AccessibilityIdentifier::EmptyJobsListView;
// As a maximum width this sets no upper bound, so the loader's frame can stretch beyond the
// spinner's own size.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::string emptyItemIdentifier(EmptyId element) { return AccessibilityIdentifier::emptyJobItem(element).identifier(); }

}  // namespace

// The texts are looked up once, here, and kept as plain strings, so a model that already exists
// keeps its wording if the language changes.
EmptyJobsListViewModel::EmptyJobsListViewModel()
    : iconName("img_jobs_empty"),
      title(localized("shortlist_job_offers_empty_title")),
      body(localized("shortlist_job_offers_empty_body")) {}

views::Node LoadingMoreView::body() const {
    // The closure is copied so that the callback owns what it runs and does not depend on this
    // view value still existing when the row appears.
    auto onAppear = viewModel.onAppear;
    return lumaform::ActivityIndicator(true, lumaform::LumaformColor(0), lumaform::ActivityIndicatorStyle::medium)
        .padding(lumaform::LumaformConstant::defaultPadding)
        .frame(views::Node::FrameLimits{.maxWidth = kInfinity})
        .onAppear([onAppear] {
            // Calling an empty std::function throws, so a model without a callback simply shows
            // the spinner.
            if (onAppear) onAppear();
        });
}

views::Node JobListUpToDateView::body() const {
    const double padding = lumaform::LumaformConstant::defaultPadding;
    auto line = [] { return views::Rectangle().frame(std::nullopt, 1).foregroundColor(lumaform::designColor(14)); };
    // The scale comes last so that icon and circle grow as one: at the initial 0.25 the 36-point
    // badge is drawn 9 points wide.
    auto badge = lumaform::image(lumaform::LumaformImage(23), lumaform::size24)
                     .foregroundColor(views::Color::white())
                     .background(views::Circle().foregroundColor(lumaform::designColor(2)).frame(36, 36))
                     .frame(36, 36)
                     .scaleEffect(_scale.get());
    const auto scale = _scale;
    return views::VStack(views::Alignment::center, 8,
                         {views::HStack(views::Alignment::center, padding, {line(), std::move(badge), line()}),
                          views::TextVerbatim(viewModel.title)
                              .apply(lumaform::typography(Typography::subheadSmall, FontWeight(5)))
                              .foregroundColor(lumaform::designColor(7)),
                          views::TextVerbatim(viewModel.message)
                              .apply(lumaform::typography(Typography::bodySmall, FontWeight(2)))
                              .foregroundColor(lumaform::designColor(8))
                              .multilineTextAlignment(views::Alignment::center)})
        .padding(padding)
        .onAppear([scale] {
            const auto& analytics = AppEnvironment::current().analytics;
            analytics->track(TrackingEvent::infiniteScroll(TrackingEvent::InfiniteScrollStatus::finished));
            // The write sits inside withAnimation so that the step from 0.25 to 1.0 springs; a
            // bare set would make the badge jump.
            views::withAnimation(views::Animation::interactiveSpring(0.35, 0.3, 0.33), [scale] { scale.set(1.0); });
        });
}

views::Node EmptyJobsListView::body() const {
    // On both texts, fixedSize(false, true) lets the width follow the row but keeps the full
    // height, so a long translation wraps instead of being cut off. The title's top padding of 28
    // adds to the stack spacing of 8.
    return views::VStack(views::Alignment::center, 8,
                         {lumaform::imageNamed(viewModel.iconName, {112, 112}).accessibilityIdentifier(emptyItemIdentifier(EmptyId::icon)),
                          views::TextVerbatim(viewModel.title)
                              .foregroundColor(lumaform::designColor(7))
                              .apply(lumaform::typography(Typography::subheadSmall, FontWeight(4)))
                              .fixedSize(false, true)
                              .multilineTextAlignment(views::Alignment::center)
                              .padding(views::Edge::top, 28)
                              .accessibilityIdentifier(emptyItemIdentifier(EmptyId::title)),
                          views::TextVerbatim(viewModel.body)
                              .foregroundColor(lumaform::designColor(7))
                              .apply(lumaform::typography(Typography::body, FontWeight(2)))
                              .fixedSize(false, true)
                              .multilineTextAlignment(views::Alignment::center)
                              .accessibilityIdentifier(emptyItemIdentifier(EmptyId::body))});
}

}  // namespace kestrova
