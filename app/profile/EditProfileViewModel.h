#pragma once
// The edit-profile form's model: first and last name, school, country of study, study level,
// graduation year and courses, starting from the profile service's current profile. It opens one
// picker at a time, keeps the fields that depend on one another consistent, decides whether the
// edits can be saved, and saves them in one update whose profile reaches the session; after a
// failed update, the session and the form learn what the server holds.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "UserProfileService/ProfileForms.h"
#include "UserProfileService/StudyCountry.h"
#include "UserProfileService/StudyLevel.h"
#include "UserProfileService/UserProfileModel.h"
#include "app/auth/EmailValidator.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/ui/CountryPicker.h"
#include "app/profile/ProfileHub.h"
#include "app/ui/GraduationYearPickerViewModel.h"
#include "app/ui/SnackbarView.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class EditProfileState : public reactive::ObservableObject {
public:
    // `savedIsKnown` false: what the server holds could not be read after a failed save, and
    // `userProfile` may not be it; every valid form can then be sent.
    EditProfileState(const UserProfileModel& userProfile, std::optional<StudyCountry> studyCountry, bool savedIsKnown = true);

    reactive::Published<std::string> firstName;
    reactive::Published<std::string> lastName;
    reactive::Published<SchoolAutoComplete> school;
    reactive::Published<std::int64_t> graduationYear;  // 0: none chosen
    reactive::Published<std::optional<StudyLevel>> studyLevel;
    reactive::Published<std::optional<StudyCountry>> studyCountry;
    reactive::Published<std::vector<Course>> courses;
    const UserProfileModel userProfile;
    const NameValidator nameValidator;
    const bool savedIsKnown;

    // The update for the current edits: none while a field is missing or invalid, or nothing changed
    // from what the server is known to hold.
    std::optional<UpdateProfileFormWrapper> updateProfileForm() const;
    // The school has no courses, or one is chosen at least.
    bool hasRequiredCourses() const;
};

class EditProfileViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<EditProfileViewModel> {
public:
    using Sheet = std::variant<std::shared_ptr<ProfileSheet<SchoolAutoComplete>>, std::shared_ptr<CountryPickerViewModel>,
                               std::shared_ptr<ProfileSheet<StudyLevel>>, std::shared_ptr<ProfileSheet<std::vector<Course>>>>;

private:
    struct Token {};

public:
    // From the profile service's current profile; use `make` (the pickers call back weakly).
    EditProfileViewModel(Token, const UserProfileModel& profile);
    // None while the service holds no profile (a logout meanwhile): the screen is not opened then.
    // After a save that failed and whose read-back failed too, until a read-back succeeds, the form
    // opens on the fields that save sent, which the server may not hold: they can be sent again.
    static std::shared_ptr<EditProfileViewModel> make();

    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> errorBannerViewModel;
    reactive::Published<std::shared_ptr<EditProfileState>> state;
    reactive::Published<bool> isLoading;
    // The save's try waited out the whole time-out and its last try is on its way: she may leave.
    reactive::Published<bool> mayLeaveWhileSaving;
    reactive::Published<std::optional<Sheet>> sheet;
    reactive::Published<std::string> schoolName;
    reactive::Published<std::string> graduationYear;
    reactive::Published<std::optional<StudyCountry>> schoolCountry;
    reactive::Published<std::string> studyLevel;
    reactive::Published<std::string> courseValue;
    reactive::Published<std::optional<SnackbarViewModel>> snackbarViewModel;
    std::string title;
    std::string firstnamePlaceholder;
    std::string lastnamePlaceholder;
    std::string schoolPickerPlaceholder;
    std::string graduationYearPickerPlaceholder;
    std::string saveButtonTitle;
    std::string segmentationChoiceTitle;
    std::string schoolCountryPlaceholder;
    std::string studyLevelPlaceholder;
    std::string coursesPlaceholder;
    // Said on a picker field whose picker is not in the app.
    std::string pickerUnavailableMessage;
    const std::shared_ptr<GraduationYearPickerViewModel> graduationYearPickerViewModel;
    // The goal card; none while the onboarding is not in the app.
    const std::shared_ptr<ProfileHub::GoalCard> editSegmentationCardViewModel;

    // Nothing while an update runs or nothing can be saved.
    void save();
    void showSchoolPicker();
    void showCountryPicker();
    void showStudyLevelPicker();
    void showCoursesPicker();

    void didPickSchool(const SchoolAutoComplete& school);
    void didPickCountry(const StudyCountry& country);
    void didPickStudyLevel(const StudyLevel& level);
    void didPickCourses(const std::vector<Course>& courses);
    void didPickYear(std::int64_t year);

    static std::string coursesText(const std::vector<Course>& courses);

private:
    void setState(std::shared_ptr<EditProfileState> newState);
    // A save of her profile made on another form is still on its way: this one waits for it.
    void followSaveOnItsWay();
    // That save has ended: the form starts from its change, unless it was refused.
    void startFromLastChange();
    // The read of the server after a failed save has its answer (`read`: the server's profile was read).
    void afterReadBack(bool read);
    // The form's fields as they are, measured against `saved` from now on (against nothing known
    // when `savedIsKnown` is false).
    void rebase(const UserProfileModel& saved, bool savedIsKnown = true);
    static void readBackAfterFailedSave(std::weak_ptr<EditProfileViewModel> weak, UserProfileModel sent,
                                        std::optional<StudyCountry> sentCountry);
    std::optional<StudyCountry> countryNamed(const std::string& code) const;

    std::optional<reactive::AnyCancellable> stateChanges_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables_;
};

// Her profile's fields as a quit keeps them once an update of them was answered, and how a launch
// checks the server holds them and makes the update again.
KeptRecord keptProfileFields(const UpdateProfileFormWrapper& form);
std::optional<WritesOnTheirWay::LastChange> carriedProfileFieldsChange(const KeptRecord& record);

}  // namespace kestrova
