/*
 * Builds the section's content from an event's organiser: a localized title and the row model made
 * from the name, page and logo.
 */
#include "app/events/OrganizationSectionViewModel.h"

#include <limits>

#include "app/core/Localized.h"
#include "platform/lumaform/Components.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

// The eventOrganiser context goes into the row model together with the caller's content context.
OrganizationSectionViewModel::OrganizationSectionViewModel(const Event::Organizer& organizer, const ContentContext& contentContext)
    : title(localized("event_detail_organizer_section_title")),
      organizationViewModel(OrganizationViewModel::make(organizer.name, organizer.url, organizer.logoUrl,
                                                        TrackingEvent::CompanyPageClickedContext::eventOrganiser, contentContext)) {}

}  // namespace kestrova
