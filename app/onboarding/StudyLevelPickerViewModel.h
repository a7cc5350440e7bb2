#pragma once
// The study level picker: a sheet listing the levels the platform offers for a country of study
// and a school, loaded each time the sheet comes into view. A tapped level is published; the owner
// closes the sheet. A failed load shows the load-error view with its reload button.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UserProfileService/StudyCountry.h"
#include "UserProfileService/StudyLevel.h"
#include "app/ui/LoadingState.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

class StudyLevelPickerViewModel : public reactive::ObservableObject {
public:
    struct CellViewModel {
        StudyLevel level;
        bool isSelected = false;
        const foundation::UUID& id() const { return level.id; }
        bool operator==(const CellViewModel&) const = default;
    };
    using Rows = std::vector<CellViewModel>;

    StudyLevelPickerViewModel(StudyCountry studyCountry, foundation::UUID schoolId, std::optional<StudyLevel> selectedStudyLevel);

    reactive::Published<LoadingState<Rows>> state;
    const std::string title;
    const std::string cancelButtonTitle;
    reactive::AnyPublisher<StudyLevel, reactive::Never> selectedStudyLevel;
    reactive::PassthroughSubject<StudyLevel, reactive::Never> selectedStudyLevelSubject;
    reactive::PassthroughSubject<reactive::Unit, reactive::Never> requestSubject;

    // The appear and reload action: placeholders again, then one request.
    void reload();
    // Eight rows of made-up levels, redacted while the list loads.
    static Rows placeholders();

private:
    reactive::SubscriptionBag cancellables_;
};

}  // namespace kestrova
