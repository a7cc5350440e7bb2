#pragma once
// The experience the profile's tests type into the add form, shared by the tests that carry it
// across a quit.
#include "app/profile/experiences/AddExperience.h"
#include "app/profile/experiences/ExperienceViewModel.h"
#include "platform/foundation/Date.h"

namespace profiletest {

// A complete addition: an internship at Veltrane in Lyon, begun in September 2023 and still held.
inline void fillTheVeltraneInternship(kestrova::AddExperienceViewModel& add) {
    add.formViewModel->store->update([](kestrova::NewExperience& e) {
        e.title = "Stagiaire";
        e.contractType = kestrova::ContractType{"internship", "Stage"};
        e.organization = kestrova::Organization{"Veltrane", std::nullopt};
        e.location = kestrova::GooglePlaceLocation{"place-lyon", std::nullopt, "France", "Lyon", std::nullopt};
        e.setStartDate(foundation::Date::fromTimeIntervalSince1970(1693526400));
        e.setIsCurrentlyWorkingAtThisRole(true);
    });
}

}  // namespace profiletest
