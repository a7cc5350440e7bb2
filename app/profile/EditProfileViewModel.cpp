#include "app/profile/EditProfileViewModel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "NetworkKit/ConfigService.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/EndedByItsRead.h"
#include "app/core/KeptRequest.h"
#include "app/core/Localized.h"
#include "app/core/ScreenOfAThing.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "app/core/WiringFault.h"
#include "app/ui/ErrorBanner.h"
#include "models/DateHelpers/CalendarHelpers.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/http/Request.h"
#include "platform/reactive/Fail.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

std::shared_ptr<ProfileHub::GoalCard> makeGoalCard() {
    const auto& make = profileHub().goalCard;
    if (!make) {
        logWiringFault("goal card");
        return nullptr;
    }
    return make();
}

// The fields of a save that failed while what the server kept could not be read back either: a
// form opened before a read-back succeeds starts from them, so that the student can send them again
// without typing them anew. One session's at a time; main queue only.
struct UnsavedEdit {
    std::weak_ptr<SessionManager> sessions;
    SessionOwner failedAt;
    UserProfileModel fields;
    std::optional<StudyCountry> studyCountry;
};

std::optional<UnsavedEdit>& unsavedEdit() {
    static std::optional<UnsavedEdit> edit;
    return edit;
}

// The unsaved edit, while it is the current session's and no read-back since told what the server holds.
const UnsavedEdit* unsavedEditToShow() {
    auto& edit = unsavedEdit();
    if (!edit) return nullptr;
    const bool current = edit->sessions.lock() == AppEnvironment::current().sessionManager.shared() &&
                         isCurrentSession(edit->failedAt.session) && !profileReadBackSince(edit->failedAt);
    if (!current) edit.reset();
    return edit ? &*edit : nullptr;
}

// Whether the save on its way waited out a whole time-out (its last try left): a form opened on her
// profile meanwhile lets her go then, as the form that made it does. Main queue only.
bool& slowProfileSave() {
    static bool slow = false;
    return slow;
}

// The forms opened while a save was on its way, to be told when it turns slow.
std::vector<std::weak_ptr<EditProfileViewModel>>& slowSaveFollowers() {
    static std::vector<std::weak_ptr<EditProfileViewModel>> followers;
    return followers;
}

void notifySlowProfileSave() {
    auto followers = std::exchange(slowSaveFollowers(), {});
    for (const auto& weak : followers) {
        if (auto form = weak.lock(); form && form->isLoading.get()) form->mayLeaveWhileSaving.set(true);
    }
}

// The form's fields as a profile, over the one it was measured against.
UserProfileModel typedFields(const EditProfileState& typed) {
    UserProfile profile = typed.userProfile.toUserProfile();
    profile.firstName = typed.firstName.get();
    profile.lastName = typed.lastName.get();
    profile.school = typed.school.get();
    profile.yearOfGraduation = typed.graduationYear.get() == 0 ? std::nullopt : std::optional(typed.graduationYear.get());
    profile.courses = typed.courses.get();
    return UserProfileModel(std::move(profile), typed.studyLevel.get());
}

// Whether the server's profile holds the fields `form` sent to UpdateProfile.
bool holdsFields(const UserProfile& server, const UpdateProfileForm& form) {
    std::vector<foundation::UUID> held;
    for (const auto& course : server.courses) held.push_back(course.id);
    auto sent = form.courseIds;
    std::sort(held.begin(), held.end());
    std::sort(sent.begin(), sent.end());
    return server.firstName == form.firstName && server.lastName == form.lastName && server.school.uuid == form.schoolId &&
           server.yearOfGraduation == form.yearOfGraduation && held == sent;
}

// What an answered update is checked against, should a late try of an earlier one land after it:
// the profile read again holds its fields, or the update is made again, with no screen to hear it.
KeptAs profileUpdateChecked(KeptAs as, const UpdateProfileFormWrapper& form);

WritesOnTheirWay::LastChange profileUpdateChange(const UpdateProfileFormWrapper& form) {
    return {profileReadBack([sent = form.form](const UserProfile& server) { return holdsFields(server, sent); }),
            [form] {
                const auto& update = AppEnvironment::current().services->userProfile.updateProfile;
                if (!update) return;
                keepUntilDone<UserProfileModel, UserProfileServiceError>(
                    update(form),
                    [sender = sessionOwner()](const UserProfileModel& model) { publishProfile(model.toUserProfile(), sender); }, nullptr,
                    profileUpdateChecked(KeptAs::write(WriteKind::profile), form));
            },
            keptProfileFields(form)};
}

KeptAs profileUpdateChecked(KeptAs as, const UpdateProfileFormWrapper& form) {
    auto change = profileUpdateChange(form);
    return std::move(as).on(kProfileThing, change.holds).lastChangeCheckedBy(std::move(change.holds), std::move(change.makeAgain), std::move(change.kept));
}

}  // namespace

EditProfileState::EditProfileState(const UserProfileModel& profile, std::optional<StudyCountry> country, bool savedIsKnown)
    : firstName(*this, profile.firstName().value_or("")), lastName(*this, profile.lastName().value_or("")), school(*this, profile.school()),
      graduationYear(*this, profile.yearOfGraduation().value_or(0)), studyLevel(*this, profile.studyLevel()),
      studyCountry(*this, std::move(country)), courses(*this, profile.courses()), userProfile(profile), nameValidator(),
      savedIsKnown(savedIsKnown) {}

bool EditProfileState::hasRequiredCourses() const { return !school->hasCourses || !courses->empty(); }

std::optional<UpdateProfileFormWrapper> EditProfileState::updateProfileForm() const {
    if (!studyLevel.get() || firstName->empty() || lastName->empty() || graduationYear.get() == 0 || !hasRequiredCourses()) {
        return std::nullopt;
    }
    const auto sortedByTitle = [](std::vector<Course> list) {
        std::stable_sort(list.begin(), list.end());
        return list;
    };
    const bool changed = !savedIsKnown || !userProfile.firstName() || *userProfile.firstName() != firstName.get() || !userProfile.lastName() ||
                         *userProfile.lastName() != lastName.get() || !userProfile.yearOfGraduation() ||
                         *userProfile.yearOfGraduation() != graduationYear.get() || school->uuid != userProfile.school().uuid ||
                         !userProfile.studyLevel() || *userProfile.studyLevel() != *studyLevel.get() ||
                         sortedByTitle(courses.get()) != sortedByTitle(userProfile.courses());
    if (!changed) return std::nullopt;
    using Kind = NameValidator::NameValidationResult::Kind;
    if (nameValidator.validate(firstName.get()).kind() != Kind::valid || nameValidator.validate(lastName.get()).kind() != Kind::valid) {
        return std::nullopt;
    }
    std::vector<foundation::UUID> courseIds;
    for (const auto& course : courses.get()) courseIds.push_back(course.id);
    return UpdateProfileFormWrapper(firstName.get(), lastName.get(), school->uuid, graduationYear.get(), std::move(courseIds),
                                    *studyLevel.get());
}

std::string EditProfileViewModel::coursesText(const std::vector<Course>& courses) {
    std::string text;
    for (const auto& course : courses) text += (text.empty() ? "" : " | ") + course.title;
    return text;
}

std::optional<StudyCountry> EditProfileViewModel::countryNamed(const std::string& code) const {
    const auto name = AppEnvironment::current().locale.localizedStringForRegionCode(code);
    if (!name) return std::nullopt;
    return StudyCountry{code, *name, false};
}

EditProfileViewModel::EditProfileViewModel(Token, const UserProfileModel& profile)
    : errorBannerViewModel(*this, std::nullopt), state(*this), isLoading(*this, false), mayLeaveWhileSaving(*this, false),
      sheet(*this, std::nullopt),
      schoolName(*this, profile.school().name),
      graduationYear(*this, profile.yearOfGraduation() ? std::to_string(*profile.yearOfGraduation()) : std::string()),
      schoolCountry(*this, std::nullopt), studyLevel(*this, profile.studyLevel() ? profile.studyLevel()->name : std::string()),
      courseValue(*this, coursesText(profile.courses())), snackbarViewModel(*this, std::nullopt), title(localized("edit_profile_view_title")),
      firstnamePlaceholder(localized("edit_profile_first_name_placeholder")), lastnamePlaceholder(localized("edit_profile_last_name_placeholder")),
      schoolPickerPlaceholder(localized("edit_profile_school_placeholder")),
      graduationYearPickerPlaceholder(localized("edit_profile_graduation_year_placeholder")), saveButtonTitle(localized("button_save_text")),
      segmentationChoiceTitle(localized("edit_profile_goal_section_title")),
      schoolCountryPlaceholder(localized("edit_profile_school_country_placeholder")),
      studyLevelPlaceholder(localized("edit_profile_study_level_placeholder")), coursesPlaceholder(localized("edit_profile_courses_placeholder")),
      pickerUnavailableMessage(localized("edit_profile_picker_unavailable")),
      graduationYearPickerViewModel(std::make_shared<GraduationYearPickerViewModel>(profile.yearOfGraduation())),
      editSegmentationCardViewModel(makeGoalCard()) {
    auto code = profile.school().country;
    if (!code) {
        const auto& services = AppEnvironment::current().services;
        if (!services->config.getCountryIsoCode) environmentFieldMissing("services.config.getCountryIsoCode");
        code = services->config.getCountryIsoCode();
    }
    if (code) schoolCountry.set(countryNamed(*code));
    setState(std::make_shared<EditProfileState>(profile, schoolCountry.get()));
    graduationYearPickerViewModel->selectedItem
        .sink([this](std::int64_t year) { didPickYear(year); })
        .store(cancellables_);
}

std::shared_ptr<EditProfileViewModel> EditProfileViewModel::make() {
    const auto& services = AppEnvironment::current().services;
    const auto profile = services->userProfile.profile();
    if (!profile) return nullptr;
    const auto* edit = unsavedEditToShow();
    if (!edit) {
        auto model = std::make_shared<EditProfileViewModel>(Token{}, *profile);
        model->followSaveOnItsWay();
        return model;
    }
    auto model = std::make_shared<EditProfileViewModel>(Token{}, edit->fields);
    model->schoolCountry.set(edit->studyCountry);
    model->state.get()->studyCountry.set(edit->studyCountry);
    model->rebase(*profile, false);
    return model;
}

void EditProfileViewModel::followSaveOnItsWay() {
    std::weak_ptr<EditProfileViewModel> weak = weak_from_this();
    showThing(kProfileThing, weak, [weak](bool onItsWay) {
        auto self = weak.lock();
        if (!self) return;
        self->isLoading.set(onItsWay);
        if (onItsWay) {
            // No form holds her past one time-out: this one lets her go once the save has waited
            // one out (at once, when it has already), and one time-out after it opened at the latest
            // (a save made again after a late try, or carried from the last launch, tells no form).
            if (slowProfileSave()) return self->mayLeaveWhileSaving.set(true);
            slowSaveFollowers().push_back(weak);
            AppEnvironment::current().scheduler->scheduleAfter(http::kDefaultTimeoutInterval, [weak] {
                if (auto form = weak.lock(); form && form->isLoading.get()) form->mayLeaveWhileSaving.set(true);
            });
            return;
        }
        self->mayLeaveWhileSaving.set(false);
        self->startFromLastChange();
    });
}

void EditProfileViewModel::startFromLastChange() {
    // Opened on the profile as it stood before that save, and taking no input meanwhile: the form
    // starts again from what the save left, so that her next save is built on it. That is her
    // change when the server may hold it (its outcome unknown), else what the server holds.
    const auto saved = AppEnvironment::current().services->userProfile.profile();
    if (!saved) return;
    const auto* edit = unsavedEditToShow();
    const UserProfileModel& start = edit ? edit->fields : *saved;
    if (edit) schoolCountry.set(edit->studyCountry);
    schoolName.set(start.school().name);
    graduationYear.set(start.yearOfGraduation() ? std::to_string(*start.yearOfGraduation()) : std::string());
    studyLevel.set(start.studyLevel() ? start.studyLevel()->name : std::string());
    courseValue.set(coursesText(start.courses()));
    setState(std::make_shared<EditProfileState>(start, schoolCountry.get()));
    if (edit) rebase(*saved, false);
}

void EditProfileViewModel::setState(std::shared_ptr<EditProfileState> newState) {
    // Typing into the state redraws the form like a change of this model.
    stateChanges_ = newState->objectWillChange.eraseToAnyPublisher().sink([this](reactive::Unit) { objectWillChange.send(reactive::Unit{}); });
    state.set(std::move(newState));
}

void EditProfileViewModel::didPickYear(std::int64_t year) {
    if (isLoading.get()) return;
    state.get()->graduationYear.set(year);
    graduationYear.set(std::to_string(year));
}

void EditProfileViewModel::didPickSchool(const SchoolAutoComplete& school) {
    const auto& current = state.get();
    schoolName.set(school.name);
    current->school.set(school);
    if (school.country) {
        if (auto country = countryNamed(*school.country)) {
            current->studyCountry.set(country);
            schoolCountry.set(country);
        }
    }
    current->studyLevel.set(std::nullopt);
    studyLevel.set("");
    courseValue.set("");
    current->courses.set({});
    sheet.set(std::nullopt);
}

void EditProfileViewModel::didPickCountry(const StudyCountry& country) {
    schoolCountry.set(country);
    state.get()->studyCountry.set(country);
    state.get()->studyLevel.set(std::nullopt);
    studyLevel.set("");
    sheet.set(std::nullopt);
}

void EditProfileViewModel::didPickStudyLevel(const StudyLevel& level) {
    studyLevel.set(level.name);
    state.get()->studyLevel.set(level);
    sheet.set(std::nullopt);
}

void EditProfileViewModel::didPickCourses(const std::vector<Course>& courses) {
    courseValue.set(coursesText(courses));
    state.get()->courses.set(courses);
    sheet.set(std::nullopt);
}

void EditProfileViewModel::showSchoolPicker() {
    const auto& make = profileHub().schoolPicker;
    if (!make) return logWiringFault("school picker");
    auto picker = make();
    if (!picker || isLoading.get()) return;
    std::weak_ptr<EditProfileViewModel> weak = weak_from_this();
    picker->selection
        .sink([weak](const SchoolAutoComplete& school) {
            if (auto self = weak.lock()) self->didPickSchool(school);
        })
        .store(cancellables_);
    sheet.set(Sheet{picker});
}

void EditProfileViewModel::showCountryPicker() {
    if (isLoading.get()) return;
    const auto& country = schoolCountry.get();
    auto picker = std::make_shared<CountryPickerViewModel>(country ? std::optional<std::string>(country->code) : std::nullopt);
    std::weak_ptr<EditProfileViewModel> weak = weak_from_this();
    picker->selectedCountry
        .sink([weak](const StudyCountry& chosen) {
            if (auto self = weak.lock()) self->didPickCountry(chosen);
        })
        .store(cancellables_);
    sheet.set(Sheet{picker});
}

void EditProfileViewModel::showStudyLevelPicker() {
    const auto& country = schoolCountry.get();
    const auto& make = profileHub().studyLevelPicker;
    if (!make) return logWiringFault("study level picker");
    if (!country || isLoading.get()) return;
    auto picker = make(*country, state.get()->school->uuid, state.get()->studyLevel.get());
    if (!picker) return;
    std::weak_ptr<EditProfileViewModel> weak = weak_from_this();
    picker->selection
        .sink([weak](const StudyLevel& level) {
            if (auto self = weak.lock()) self->didPickStudyLevel(level);
        })
        .store(cancellables_);
    sheet.set(Sheet{picker});
}

void EditProfileViewModel::showCoursesPicker() {
    const auto& current = state.get();
    const auto& make = profileHub().coursesPicker;
    if (!make) return logWiringFault("courses picker");
    if (!current->school->hasCourses || isLoading.get()) return;
    auto picker = make(current->school.get(), current->courses.get());
    if (!picker) return;
    std::weak_ptr<EditProfileViewModel> weak = weak_from_this();
    picker->selection
        .sink([weak](const std::vector<Course>& courses) {
            if (auto self = weak.lock()) self->didPickCourses(courses);
        })
        .store(cancellables_);
    sheet.set(Sheet{picker});
}

void EditProfileViewModel::save() {
    // One update at a time: the form takes no input meanwhile, so nothing typed is overwritten.
    if (isLoading.get()) return;
    const auto form = state.get()->updateProfileForm();
    if (!form) return;
    const auto& environment = AppEnvironment::current();
    environment.analytics->track(TrackingEvent::mainInfoProfileEdited());
    errorBannerViewModel.set(std::nullopt);
    mayLeaveWhileSaving.set(false);
    isLoading.set(true);
    slowProfileSave() = false;
    if (!environment.services->userProfile.updateProfile) environmentFieldMissing("services.userProfile.updateProfile");
    auto request = environment.services->userProfile.updateProfile(*form);
    std::weak_ptr<EditProfileViewModel> weak = weak_from_this();
    const auto sender = sessionOwner();
    UnsavedEdit edit{environment.sessionManager.shared(), sender, typedFields(*state.get()), state.get()->studyCountry.get()};
    // A lost answer is read back by the registry: the update went through when the server's
    // profile holds every field it sent.
    auto& writes = WritesOnTheirWay::shared();
    const auto entry = writes.made(
        WriteKind::profile, currentSession(),
        WritesOnTheirWay::Telling::byScreen("refused_profile_message", "EditProfileViewModel", "Profile", weak), nullptr,
        profileReadBack([sent = form->form](const UserProfile& server) { return holdsFields(server, sent); }));
    // No try answered: the registry reads the server back and tells her, once, when the read does
    // not show it; the form only gives her the controls back. Settled before the thing is free, so
    // that a form opened meanwhile starts from what it learns.
    auto lost = endedByItsRead(entry, [weak, edit](KeptEnd settled) {
        const bool done = !settled.failed;
        const bool read = profileReadBackSince(edit.failedAt);
        if (done) {
            unsavedEdit().reset();
        } else {
            // Her change may still be the server's: what she sent is what every form starts from
            // until a later read of the server says otherwise.
            unsavedEdit() = UnsavedEdit{edit.sessions, sessionOwner(), edit.fields, edit.studyCountry};
        }
        auto self = weak.lock();
        if (!self) return;
        if (done) {
            self->snackbarViewModel.set(SnackbarViewModel{SnackbarViewModel::SnackbarType::information, localized("edit_profile_success_message")});
        }
        self->afterReadBack(read);
    });
    keepUntilDone<UserProfileModel, UserProfileServiceError>(
        request,
        [weak, sender](const UserProfileModel& model) {
            // Whatever an earlier failed save left unsaved, this one sent the whole form again.
            unsavedEdit().reset();
            if (auto self = weak.lock()) {
                self->snackbarViewModel.set(SnackbarViewModel{SnackbarViewModel::SnackbarType::information, localized("edit_profile_success_message")});
                self->setState(std::make_shared<EditProfileState>(model, self->state.get()->studyCountry.get()));
            }
            // The saved profile reaches the session whatever became of the screen.
            publishProfile(model.toUserProfile(), sender);
        },
        [weak, edit = std::move(edit), endLost = std::move(lost.onEnd)](KeptEnd end) {
            slowProfileSave() = false;
            if (!end.failed) {
                if (auto self = weak.lock()) self->isLoading.set(false);
                return;
            }
            if (end.outcomeUnknown) {
                endLost(end);
                return;
            }
            if (auto self = weak.lock()) self->errorBannerViewModel.set(technicalErrorBanner());
            readBackAfterFailedSave(weak, edit.fields, edit.studyCountry);
        },
        profileUpdateChecked(std::move(lost.as), *form).onceSlow([weak] {
            // Forms opened on her profile meanwhile let her go too.
            slowProfileSave() = true;
            notifySlowProfileSave();
            if (auto self = weak.lock()) self->mayLeaveWhileSaving.set(true);
        }));
}

void EditProfileViewModel::readBackAfterFailedSave(std::weak_ptr<EditProfileViewModel> weak, UserProfileModel sent,
                                                   std::optional<StudyCountry> sentCountry) {
    // The names and the study level are saved by two calls side by side, and one may have gone
    // through while the other failed: the server's profile and level are read again, so that the
    // session, the profile service (a form opened later) and this form's idea of what is saved hold
    // what the server holds. The form waits until then. When that read fails too, nothing is known
    // of what the server kept: this form lets every valid edit be sent, and so does a form opened
    // before a later read-back succeeds, starting from what this save sent.
    UnsavedEdit edit{AppEnvironment::current().sessionManager.shared(), sessionOwner(), std::move(sent), std::move(sentCountry)};
    readProfileBack([weak, edit = std::move(edit)](bool read) {
        if (!read) unsavedEdit() = edit;
        if (auto self = weak.lock()) self->afterReadBack(read);
    });
}

void EditProfileViewModel::afterReadBack(bool read) {
    isLoading.set(false);
    // The service's model holds the level read with the profile.
    const auto saved = AppEnvironment::current().services->userProfile.profile();
    if (!read) {
        rebase(state.get()->userProfile, false);
    } else if (saved) {
        rebase(*saved);
    }
}

void EditProfileViewModel::rebase(const UserProfileModel& saved, bool savedIsKnown) {
    // What the student typed stays in the fields, never dropped: a retry sends it again, measured
    // against what is saved rather than against the profile the form opened on.
    const auto& typed = *state.get();
    auto next = std::make_shared<EditProfileState>(saved, typed.studyCountry.get(), savedIsKnown);
    next->firstName.set(typed.firstName.get());
    next->lastName.set(typed.lastName.get());
    next->school.set(typed.school.get());
    next->graduationYear.set(typed.graduationYear.get());
    next->studyLevel.set(typed.studyLevel.get());
    next->courses.set(typed.courses.get());
    setState(std::move(next));
}

KeptRecord keptProfileFields(const UpdateProfileFormWrapper& form) {
    std::string courses;
    for (const auto& id : form.form.courseIds) courses += (courses.empty() ? "" : ",") + id.uuidString();
    return KeptRecord{KeptRecord::Kind::profileFields,
                      {{"firstName", form.form.firstName},
                       {"lastName", form.form.lastName},
                       {"schoolId", form.form.schoolId.uuidString()},
                       {"yearOfGraduation", std::to_string(form.form.yearOfGraduation)},
                       {"courseIds", courses},
                       {"studyLevel", coding::JSONEncoder().encodeToString(form.studyLevel)}}};
}

std::optional<WritesOnTheirWay::LastChange> carriedProfileFieldsChange(const KeptRecord& record) {
    if (record.kind != KeptRecord::Kind::profileFields) return std::nullopt;
    const auto school = foundation::UUID::fromString(record.field("schoolId").value_or(""));
    const auto first = record.field("firstName");
    const auto last = record.field("lastName");
    const auto level = record.field("studyLevel");
    if (!school || !first || !last || !level) return std::nullopt;
    try {
        std::vector<foundation::UUID> courses;
        const auto listed = record.field("courseIds").value_or("");
        for (std::size_t at = 0; at < listed.size();) {
            const auto comma = std::min(listed.find(',', at), listed.size());
            const auto id = foundation::UUID::fromString(listed.substr(at, comma - at));
            if (!id) return std::nullopt;
            courses.push_back(*id);
            at = comma + 1;
        }
        const UpdateProfileFormWrapper form(*first, *last, *school, std::stoll(record.field("yearOfGraduation").value_or("0")),
                                            std::move(courses), coding::JSONDecoder().decode<StudyLevel>(*level));
        return profileUpdateChange(form);
    } catch (const std::exception&) {
        // Fields the file no longer reads are not sent: the launch tells her instead.
        return std::nullopt;
    }
}

}  // namespace kestrova
