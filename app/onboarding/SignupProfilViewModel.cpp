/*
 * Decides what the profile form shows, when it is complete and which request it becomes. make()
 * builds the model, then connects it to the year wheel, its own form values and the country. The
 * methods that open a picker subscribe to its result and place it in `sheet`; the result comes
 * back through an update() overload, which stores it and clears `sheet`. Year, courses and level
 * exist twice, typed in SignupState for the request and as text in the model for display, so
 * update() has to write both. While isFormLocked() holds, the open and update methods return
 * without effect.
 */
#include "app/onboarding/SignupProfilViewModel.h"

#include "NetworkKit/ConfigService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "platform/ui/SystemControllers.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

// The pointer refers into the given SignupType and must not outlive it. Null means a sign-up
// without a school, for which formType() and schoolUuidOf() use fixed self-taught identifiers.
const SchoolAutoComplete* schoolOf(const SignupType& type) {
    return type.schoolValue() ? &*type.schoolValue() : nullptr;
}

// True implies that schoolOf() is not null; the constructor relies on this when it dereferences
// the school behind this test.
bool isCareerCentre(const SignupType& type) {
    const auto* school = schoolOf(type);
    return school && school->intranet;
}

std::string firstNameOf(const SignupProfilViewModel::OperationType& operation) {
    if (const auto* connect = std::get_if<UserInfoConnect>(&operation)) return connect->givenName;
    if (const auto* profile = std::get_if<UserProfile>(&operation)) return profile->firstName.value_or("");
    return "";
}

std::string lastNameOf(const SignupProfilViewModel::OperationType& operation) {
    if (const auto* connect = std::get_if<UserInfoConnect>(&operation)) return connect->familyName;
    if (const auto* profile = std::get_if<UserProfile>(&operation)) return profile->lastName.value_or("");
    return "";
}

const UserProfile* legacyProfile(const SignupProfilViewModel::OperationType& operation) {
    return std::get_if<UserProfile>(&operation);
}

// The school's country wins; the config service is asked when there is no school or it has no
// country. A school with "FR" gives FR and its name in the current locale. No code, or a code the
// locale cannot name, gives no country, and the study level button then stays disabled until one
// is picked.
std::optional<StudyCountry> defaultStudyCountry(const SignupType& type) {
    const auto& env = AppEnvironment::current();
    std::optional<std::string> code;
    if (const auto* school = schoolOf(type); school && school->country) code = school->country;
    if (!code) {
        if (!env.services->config.getCountryIsoCode) environmentFieldMissing("services.config.getCountryIsoCode");
        code = env.services->config.getCountryIsoCode();
    }
    if (!code) return std::nullopt;
    const auto name = env.locale.localizedStringForRegionCode(*code);
    if (!name) return std::nullopt;
    return StudyCountry{*code, *name, false};
}

foundation::UUID schoolUuidOf(const SignupType& type) {
    if (const auto* school = schoolOf(type)) return school->uuid;
    return selfTaughtSchoolUuid();
}

}  // namespace

// ---- The form's values

SignupProfilViewModel::SignupState::SignupState(SignupType type, OperationType operation)
    : firstname(*this, firstNameOf(operation)),
      lastname(*this, lastNameOf(operation)),
      graduationYear(*this, legacyProfile(operation) ? legacyProfile(operation)->yearOfGraduation : std::nullopt),
      courses(*this, legacyProfile(operation) ? legacyProfile(operation)->courses : std::vector<Course>{}),
      kestrovaTermsAndConditionsAccepted(*this, false),
      // Where the school's terms are not shown they count as accepted.
      schoolTermsAndConditionsAccepted(*this, !isCareerCentre(type)),
      studyLevel(*this, std::nullopt),
      signupType(std::move(type)),
      operationType(std::move(operation)) {}

// The test is the reverse of shouldDisplayCoursesSelection and has to change with it, or the form
// would require a field it does not show. A school with courses but no intranet passes with an
// empty list; one with both needs at least one course.
bool SignupProfilViewModel::SignupState::coursesAreValid() const {
    const auto* school = schoolOf(signupType);
    if (!school || !school->intranet || !school->hasCourses) return true;
    return !courses->empty();
}

// The early returns check the values, then the operation picks the request: Credentials give a
// SignUpForm, a UserInfoConnect a CompleteAccountForm, a UserProfile a ConfirmUserForm. The view
// calls this whenever it draws the button, so it has to stay free of side effects.
std::optional<SignupProfilViewModel::SignupState::FormType> SignupProfilViewModel::SignupState::formType() const {
    // The dereferences of year and level further down depend on this line. The study country is
    // neither checked nor sent; it counts through the level chosen for it.
    if (!graduationYear.get() || !studyLevel.get() || !coursesAreValid()) return std::nullopt;
    using Kind = NameValidator::NameValidationResult::Kind;
    if (nameValidator.validate(firstname.get()).kind() != Kind::valid) return std::nullopt;
    if (nameValidator.validate(lastname.get()).kind() != Kind::valid) return std::nullopt;
    if (!kestrovaTermsAndConditionsAccepted.get() || !schoolTermsAndConditionsAccepted.get()) return std::nullopt;

    std::vector<foundation::UUID> courseIds;
    for (const auto& course : courses.get()) courseIds.push_back(course.id);
    const bool terms = kestrovaTermsAndConditionsAccepted.get() && schoolTermsAndConditionsAccepted.get();
    const auto year = *graduationYear.get();
    const auto levelId = studyLevel.get()->id;
    if (const auto* credentials = std::get_if<Credentials>(&operationType)) {
        const auto* school = schoolOf(signupType);
        return SignUpForm::make(*credentials, lastname.get(), firstname.get(), terms, year,
                                school ? school->id : std::string(kSelfTaughtSchoolId), std::move(courseIds), levelId);
    }
    if (std::holds_alternative<UserInfoConnect>(operationType)) {
        return CompleteAccountForm{lastname.get(), firstname.get(), year, std::move(courseIds), levelId};
    }
    // What remains is a UserProfile. A new alternative in OperationType needs its own branch
    // before this line, or std::get_if and holds_alternative would miss it and it would go out as
    // a legacy confirmation.
    return ConfirmUserForm{lastname.get(), firstname.get(), year, std::move(courseIds), terms, levelId};
}

// ---- The model

std::shared_ptr<SignupProfilViewModel> SignupProfilViewModel::make(SignupType signupType, OperationType operationType) {
    // The subscriptions are made here and not in the constructor because their closures need a
    // weak pointer, which exists once a shared_ptr owns the model. Strong pointers would form a
    // cycle, as the model owns the subscriptions.
    auto model = std::make_shared<SignupProfilViewModel>(Token{}, std::move(signupType), std::move(operationType));
    std::weak_ptr<SignupProfilViewModel> weak = model;
    model->graduationYearPickerViewModel->selectedItem
        .sink([weak](std::int64_t year) {
            if (auto self = weak.lock()) self->update(year);
        })
        .store(model->cancellables);
    // The screen draws the form's values through this model: a change of a value is a change here.
    model->signupInformations->objectWillChange.eraseToAnyPublisher()
        .sink([weak](reactive::Unit) {
            if (auto self = weak.lock()) self->objectWillChange.send(reactive::Unit{});
        })
        .store(model->cancellables);
    // The flag follows studyCountry and needs no setting elsewhere: no country gives true, a
    // chosen one gives false.
    model->studyCountry.publisher()
        .map([](const std::optional<StudyCountry>& country) { return !country.has_value(); })
        .assign(model->shouldDisableStudyLevel);
    return model;
}

// SignupState gets copies of both parameters, not moved values, because later initialisers, down
// to schoolUuid_, still read them. The study level starts empty even for a legacy account whose
// year and courses are filled in, so it has to be chosen in each case.
SignupProfilViewModel::SignupProfilViewModel(Token, SignupType type, OperationType operation)
    : title(localized("signup_profil_view_title")),
      firstnamePlaceholder(localized("signup_firstname_placeholder")),
      lastnamePlaceholder(localized("signup_lastname_placeholder")),
      signupButtonTitle(localized("signup_profil_button_title")),
      graduationYearPickerPlaceholder(localized("signup_graduation_year_picker_button_title")),
      coursesPlaceholder(localized("signup_courses_placeholder")),
      kestrovaTermsAndConditionsViewModel(std::make_shared<TermsAndConditionsViewModel>()),
      // A legacy account's wheel opens on its year: showing the wheel reports the selected row, and
      // the current year must not overwrite the year the profile already has.
      graduationYearPickerViewModel(std::make_shared<GraduationYearPickerViewModel>(
          legacyProfile(operation) ? legacyProfile(operation)->yearOfGraduation : std::nullopt)),
      shouldDisplayCoursesSelection(isCareerCentre(type) && schoolOf(type)->hasCourses),
      shouldDisplaySchoolTermsAndConditions(isCareerCentre(type)),
      schoolTermsAndConditions(isCareerCentre(type) ? localized("signup_school_terms_and_condition_message",
                                                                {{"school", schoolOf(type)->name}})
                                                    : std::string()),
      supportButtonViewModel(std::make_shared<SupportButtonViewModel>(
          "sign_up_step_2", ui::MFMailComposeViewController::canSendMail(), DeviceClient::live())),
      shouldHideBackButton(!std::holds_alternative<Credentials>(operation)),
      countryPlaceholder(localized("edit_profile_school_country_placeholder")),
      studyLevelPlaceholder(localized("edit_profile_study_level_placeholder")),
      shouldDisplayCountryPicker(!isCareerCentre(type) || !schoolOf(type)->country),
      signupInformations(std::make_shared<SignupState>(type, operation)),
      isLoading(*this, false),
      graduationYearValue(*this, legacyProfile(operation) && legacyProfile(operation)->yearOfGraduation
                                     ? std::to_string(*legacyProfile(operation)->yearOfGraduation)
                                     : std::string()),
      courseValue(*this, legacyProfile(operation) ? coursesText(legacyProfile(operation)->courses) : std::string()),
      bannerConfiguration(*this, std::nullopt),
      studyCountry(*this, defaultStudyCountry(type)),
      studyLevel(*this, ""),
      shouldDisableStudyLevel(*this, true),
      sheet(*this, std::nullopt),
      accountCreatedMessage(*this, std::nullopt),
      accountMayExistMessage(*this, std::nullopt),
      signInButtonTitle(localized("landing_log_in_button_title")),
      schoolUuid_(schoolUuidOf(type)) {
    // Assigned in the body because navigationSubject_ is declared after `navigation`: in the
    // initialiser list the subject would not be constructed yet.
    navigation = navigationSubject_.eraseToAnyPublisher();
}

// Titles "Maths" and "Physics" give "Maths | Physics"; an empty list gives an empty string, which
// lets the picker button fall back on its placeholder.
std::string SignupProfilViewModel::coursesText(const std::vector<Course>& courses) {
    std::string text;
    for (const auto& course : courses) {
        if (!text.empty()) text += " | ";
        text += course.title;
    }
    return text;
}

void SignupProfilViewModel::openCoursePicker() {
    if (isFormLocked()) return;
    const auto* school = schoolOf(signupInformations->signupType);
    if (!school || !school->hasCourses) return;
    auto picker = std::make_shared<CourseSearchViewModel>(*school, signupInformations->courses.get());
    std::weak_ptr<SignupProfilViewModel> weak = weak_from_this();
    picker->didSelectCourses
        .sink([weak](const std::vector<Course>& courses) {
            if (auto self = weak.lock()) self->update(courses);
        })
        .store(cancellables);
    // Set last, when the result already has a listener, so that no choice can arrive unheard.
    sheet.set(Sheet(std::move(picker)));
}

void SignupProfilViewModel::openCountryPicker() {
    if (isFormLocked()) return;
    const auto& current = studyCountry.get();
    auto picker = std::make_shared<CountryPickerViewModel>(current ? std::optional<std::string>(current->code) : std::nullopt);
    std::weak_ptr<SignupProfilViewModel> weak = weak_from_this();
    picker->selectedCountry
        .sink([weak](const StudyCountry& country) {
            if (auto self = weak.lock()) self->update(country);
        })
        .store(cancellables);
    sheet.set(Sheet(std::move(picker)));
}

void SignupProfilViewModel::openStudyLevelPicker() {
    if (isFormLocked()) return;
    const auto& country = studyCountry.get();
    if (!country) return;
    auto picker = std::make_shared<StudyLevelPickerViewModel>(*country, schoolUuid_, signupInformations->studyLevel.get());
    std::weak_ptr<SignupProfilViewModel> weak = weak_from_this();
    picker->selectedStudyLevel
        .sink([weak](const StudyLevel& level) {
            if (auto self = weak.lock()) self->update(level);
        })
        .store(cancellables);
    sheet.set(Sheet(std::move(picker)));
}

// Called from the wheel, which is no sheet, so this overload leaves `sheet` alone. A year of 2027
// becomes the text "2027" and the number 2027. The lock test matters because the wheel's
// subscription lasts as long as the model and could report while the form is being sent.
void SignupProfilViewModel::update(std::int64_t year) {
    if (isFormLocked()) return;
    graduationYearValue.set(std::to_string(year));
    signupInformations->graduationYear.set(year);
}

void SignupProfilViewModel::update(const std::vector<Course>& courses) {
    if (isFormLocked()) return;
    courseValue.set(coursesText(courses));
    signupInformations->courses.set(courses);
    sheet.set(std::nullopt);
}

void SignupProfilViewModel::update(const StudyCountry& country) {
    if (isFormLocked()) return;
    // Choosing the same country again clears the level as well, since old and new are not
    // compared.
    studyCountry.set(country);
    // A level belongs to a country: another country asks for it again.
    signupInformations->studyLevel.set(std::nullopt);
    // The text has to go with the typed level: left behind, the button would show a level while
    // formType() found none and kept the sign-up disabled.
    studyLevel.set("");
    sheet.set(std::nullopt);
}

void SignupProfilViewModel::update(const StudyLevel& level) {
    if (isFormLocked()) return;
    studyLevel.set(level.name);
    signupInformations->studyLevel.set(level);
    sheet.set(std::nullopt);
}

}  // namespace kestrova
