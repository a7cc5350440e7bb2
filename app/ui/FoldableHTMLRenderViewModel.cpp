/*
 * Keeps a description's fold state and the button title that goes with it. A toggle tracks the
 * tap, flips the state and then publishes the title, in that order.
 */
#include "app/ui/FoldableHTMLRenderViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

namespace {
// The title names what the next tap will do, so the unfolded state gets the fold title.
std::string titleFor(bool isFold) {
    return localized(isFold ? "job_details_description_fold_button_title"
                                                                   : "job_details_description_unfold_button_title");
}
}  // namespace

FoldableHTMLRenderViewModel::FoldableHTMLRenderViewModel(const std::string& html, ContentContext context)
    : htmlRenderViewModel(std::make_shared<HTMLRenderViewModel>(html, context)),
      buttonTitle(*this, titleFor(false)),
      trackingContext(std::move(context)) {}

void FoldableHTMLRenderViewModel::toggleFold() {
    // Read before the flip: the first tap finds `isFold` false and is tracked as `seeMore`.
    const auto state = isFold ? TrackingEvent::JobDescriptionFoldButtonState::seeLess
                              : TrackingEvent::JobDescriptionFoldButtonState::seeMore;
    const auto& analytics = AppEnvironment::current().analytics;
    analytics->track(TrackingEvent::didClickOnJobDescriptionFoldButton(state, trackingContext));
    isFold = !isFold;
    // Comes after the flip, so that a redraw it causes reads the new state.
    buttonTitle.set(titleFor(isFold));
}

}  // namespace kestrova
