#include "app/shell/AppSeams.h"

#include <memory>

#include "app/auth/SignupSteps.h"
#include "app/core/ScreenHosting.h"
#include "app/criteria/PlaceSearchSheet.h"
#include "app/onboarding/SignupRoad.h"
#include "app/search/filters/SearchLocationView.h"
#include "app/search/filters/SearchLocationViewModel.h"
#include "app/shell/ProfileWiring.h"
#include "app/shell/ShortlistWiring.h"
#include "platform/views/Node.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

// The locations steps of the criteria flow, wherever it runs, present the job search's place search.
void installPlaceSearch() {
    installPlaceSearchSheetFactory([] {
        auto model = SearchLocationViewModel::make();
        auto sheet = std::make_shared<PlaceSearchSheet>();
        sheet->model = model;
        sheet->didChooseLocation = model->didChooseLocation;
        std::weak_ptr<SearchLocationViewModel> weak = model;
        sheet->content = [weak] {
            auto held = weak.lock();
            return held ? screenContainer<SearchLocationViewContainer>(held) : views::EmptyView();
        };
        return sheet;
    });
}

}  // namespace

void installAppSeams() {
    // The sign-in flows host onboarding's sign-up screens.
    installSignupSteps(onboardingSignupSteps());
    installPlaceSearch();
    installShortlistOptinFromFeatures();
    installProfileHubFromFeatures();
}

}  // namespace kestrova
