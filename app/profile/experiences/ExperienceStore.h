#pragma once
// The one experience the add and edit screens let the student fill in: a working copy that keeps
// its dates coherent and knows when it is complete enough to be sent, held by an observable store.
#include <functional>
#include <optional>
#include <string>

#include "UserProfileService/ProfileForms.h"
#include "models/SharedModels/ContractType.h"
#include "models/SharedModels/Experience.h"
#include "models/SharedModels/GooglePlaceLocation.h"
#include "models/SharedModels/Organization.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class NewExperience {
public:
    std::optional<foundation::UUID> id;
    std::string title;
    std::optional<ContractType> contractType;
    std::optional<GooglePlaceLocation> location;
    std::optional<Organization> organization;

    const std::optional<foundation::Date>& startDate() const { return startDate_; }
    const std::optional<foundation::Date>& endDate() const { return endDate_; }
    // Both dates set and the end strictly before the start.
    bool invalidExperienceDates() const { return invalidExperienceDates_; }
    bool isCurrentlyWorkingAtThisRole() const { return isCurrentlyWorkingAtThisRole_; }
    // Always a professional experience.
    Experience::ExperienceType type() const { return type_; }

    // Each date change recomputes the coherence flag.
    void setStartDate(std::optional<foundation::Date> date);
    void setEndDate(std::optional<foundation::Date> date);
    // Setting it clears the end date; clearing it changes nothing else.
    void setIsCurrentlyWorkingAtThisRole(bool value);

    // The request body when the working copy is complete: a title (spaces count), a contract type,
    // an organisation, a place, a start, coherent dates, and an end unless it is the current role.
    std::optional<UpsertExperienceForm> upsertExperienceForm() const;

private:
    void recomputeDates();

    std::optional<foundation::Date> startDate_;
    std::optional<foundation::Date> endDate_;
    bool invalidExperienceDates_ = false;
    Experience::ExperienceType type_ = Experience::ExperienceType::professionalExperience;
    bool isCurrentlyWorkingAtThisRole_ = false;
};

class ExperienceStore : public reactive::ObservableObject {
public:
    // A new experience.
    ExperienceStore();
    // An experience of the profile, loaded field by field through the working copy's rules.
    explicit ExperienceStore(const Experience& experience);
    // What a create sent, loaded back the same way: its form sends the same body again.
    explicit ExperienceStore(const UpsertExperience& sent);

    reactive::Published<NewExperience> experience;

    // Changes the working copy and publishes the whole new copy.
    void update(const std::function<void(NewExperience&)>& change);
};

}  // namespace kestrova
