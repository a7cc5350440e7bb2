#pragma once
// Who organises an event: a section title and the organiser's row, which opens the organiser's
// page when there is one and reports the opening.
#include <string>

#include "Analytics/ContentContext.h"
#include "app/ui/OrganizationView.h"
#include "models/SharedModels/Event.h"
#include "platform/views/Node.h"

namespace kestrova {

struct OrganizationSectionViewModel {
    std::string title;
    OrganizationViewModel organizationViewModel;

    OrganizationSectionViewModel(const Event::Organizer& organizer, const ContentContext& contentContext);
};

}  // namespace kestrova
