/*
 * Maps typed screen elements to the fixed strings that tag views, and maps such strings back to
 * elements. A factory pairs a case with an enumerator held in a variant; asking for the identifier
 * visits that variant, and the enumerator's numeric value then indexes the table of its own
 * enumeration. A compile-time check keeps rows and enumerators in step, which is what makes the
 * direct indexing correct. The reverse lookup and the hash read the same tables. The tables are
 * constants, so lookups share no mutable state and need no order of calls.
 */
#pragma once
// The accessibility identifiers of every screen, in one table. Each case of
// `AccessibilityIdentifier` stands for a screen or reusable component and carries one element
// of a nested enumeration; the identifier is that element's raw string and nothing more, so
// user-interface automation finds the same strings whatever the enclosing case.
//
// A new screen is added by declaring its nested enumeration, its rows below, one member of
// `Element` (when the enumeration is new) and one case with its factory.
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace views {
// A declaration is enough here because Node appears only as a reference and as a return type of a
// function that is merely declared; the source file that defines it includes the full type.
class Node;
}

namespace kestrova {

class AccessibilityIdentifier {
public:
    // The elements of each screen or component, one enumeration each (cases in table order).
    enum class LandingIdentifier { createAccountButton, loginButton };
    // Values count from 0 and serve as row numbers, so nextStepButton, value 2, reads the third
    // row of its table. Inserting an element in the middle means inserting its row at the same
    // place.
    enum class SigninIdentifier { emailTextfield, passwordTextfield, nextStepButton, forgetPasswordButton };
    // The domain restriction stands second, which makes passwordTextfield 2 here while it is 1 in
    // the sign-in list. The enumerations are scoped, so one cannot be passed where the other is
    // expected.
    enum class SignupCredentialsIdentifier {
        emailTextfield,
        emailsDomainRestriction,
        passwordTextfield,
        nextStepButton
    };
    // Nine elements with the values 0 to 8; signupButton therefore needs the ninth row.
    enum class SignupProfilIdentifier {
        firstnameTextfield,
        lastnameTextfield,
        coursePickerButton,
        countryPickerButton,
        studyLevelPickerButton,
        graduationYearPickerButton,
        termsAndConditionToggle,
        schoolTermsAndConditionToggle,
        signupButton
    };
    // cellItem carries neither an index nor a name. Cells tagged with it share one string, and
    // automation has to tell them apart by position or content.
    enum class SchoolSearchIdentifier { searchBar, cancelButton, cellItem };
    enum class GraduationYearPickerIdentifier { doneButton, yearPicker };
    enum class SignupTutorialIdentifier { skipButton, letsgoButton, illustration };
    enum class UpdateResumeIdentifier { selectFileButton, informationBanner, deleteResumeButton };
    // Two groups of title, subtitle and button, for the phone and for the shared address, with the
    // divider at value 4 between them and the error banner last at 8.
    enum class CvdropIdentifier {
        uploadFromPhoneTitle,
        uploadFromPhoneSubtitle,
        uploadFromPhoneButton,
        uploadFromPhoneFileSpec,
        divider,
        shareUrlTitle,
        shareUrlSubtitle,
        shareUrlButton,
        errorBanner
    };
    enum class ResumePreviewIdentifier { cancelButton, confirmButton };
    enum class StudentInfoIdentifier { nameText, schoolText, editProfile };
    enum class ShortlistOptionIdentifier { explanationText, moreInformationButton, enableShortlistToggle };
    enum class ProfileResumeCardIdentifier { cardTitle, editButton, resumeFilename };
    // The order is a contract with the table only: moving an element here without moving its row
    // stops the build as soon as the string is looked up.
    enum class SettingsIdentifier {
        logout,
        confidentialityPolicy,
        termsOfUse,
        contactUs,
        deleteAccount,
        privacySettings
    };
    // Next, delete and update are separate elements in one enumeration, so a form that offers
    // different buttons at different times still tags them all through the addLanguage case.
    enum class AddLanguageIdentifier {
        languagePickerButton,
        languageLevelPickerButton,
        nextButton,
        deleteButton,
        updateButton,
        titleLabel
    };
    enum class ProfileLanguageListIdentifier { languageCell, addNewLanguageButton, confirmbutton };
    enum class ProfileLanguageCardIdentifier { cardTitle, editButton, languageItem };
    enum class SearchLanguageIdentifier { cancelButton, cellItem };
    // Used by two cases, jobcriteriaCard and experiencesCard. An element added here becomes
    // available to both of them.
    enum class ProfileJobCriteriaCardIdentifier { cardTitle, editButton, itemTitle, itemSubTitle };
    enum class ContractTypesIdentifier { alertBanner, nextStepButton, reloadSearchCriteriaButton, cellItem };
    // The same first four elements as the contract types list, in the same order, plus
    // sheetCellItem at value 4. Despite the equal names and numbers, the two types lead to
    // different tables.
    enum class JobCategoryIdentifier {
        alertBanner,
        nextStepButton,
        reloadSearchCriteriaButton,
        cellItem,
        sheetCellItem
    };
    // The type's name plays no part in the lookup: having a table of rows is what qualifies an
    // enumeration, so this one works without the usual ending.
    enum class BottomSheet { title, doneButton, trainlignHeaderButton };
    enum class LocationsIdentifier { noLocationView, locationItem, nextStepButton, addNewLocationButton, alertBanner };
    enum class BeginningDatePickerIdentifier { doneButton, monthPicker };
    enum class SearchLocationIdentifier { cancelButton, cellItem, searchField };
    enum class BeginningDateIdentifier { monthPicker, confirmButton };
    enum class EditLocationIdentifier { alertBanner, locationToEditItem, deleteButton };
    enum class JobDetailsIdentifier {
        header,
        title,
        description,
        companyApplyButton,
        twoClicksApplyButton,
        internalApplyButton,
        bottomApplyButton
    };
    // Names such as title and body recur in several enumerations. Being scoped, they do not clash,
    // and the type in front of the name selects the table.
    enum class TutoCardViewIdentifier { title, body };
    enum class JobCardIdentifier { companyLogo, title, companyName, locations, contractType };
    // Reached through the case emptyJobItem, whose name differs from this type's.
    enum class EmptyJobsListView { icon, title, body };
    enum class EmptySavedJobAdsIdentifier { container, icon, title, message, completeProfileButton };
    enum class TabBarIdentifier { home, savedJobAds, search, events };
    enum class NotificationAuthorizationIdentifier { icon, title, body, authorizeButton, skipButton };
    // courses comes after saveButton and has the value 7, so its row is the last one as well.
    // Grouping it with the other fields would mean moving both.
    enum class EditProfileIdentifier {
        firstName,
        lastName,
        school,
        country,
        studyLevel,
        graduationYear,
        saveButton,
        courses
    };
    // The text field is spelled emailTextField here and emailTextfield in the sign-in list, yet
    // both lead to the same raw string.
    enum class EmailValidationIdentifier {
        icon,
        emailTextField,
        wrongEmailButton,
        resendEmailButton,
        openEmailAppButton
    };
    enum class SchoolChoiceIdentifier {
        description,
        schoolField,
        selfTaughtButton,
        enhanceKestrovaLogo,
        enhanceSchoolLogo,
        enhanceText,
        nextButton
    };
    enum class CourseSearchIdentifier { searchField, cellItem, cancelButton, validateButton };
    enum class EnhancedExplanationIdentifier { closeButton, title, message };
    // Reached through the case mainSearch. The values run from container at 0 to
    // cancelSearchButton at 8.
    enum class SearchViewAccessibilityIdentifier {
        container,
        searchField,
        numberOfResult,
        emptySearchImage,
        emptySearchTitle,
        emptySearchSubtitle,
        filterButton,
        selectedFilterCount,
        cancelSearchButton
    };
    enum class FilterListAccessibilityIdentifier { resetButton, seeResultButton, filterItem, filterCount };
    // confirmButton is 0 and cellItem is 1, the reverse of the start date and language filters.
    // Rows copied between those tables must be swapped, or the order check fails.
    enum class ContractFilterAccessibilityIdentifier { confirmButton, cellItem };
    enum class JobCategoryFilterAccessibilityIdentifier { confirmButton, cellItem, sheetCellItem };
    enum class StartDateFilterAccessibilityIdentifier { cellItem, confirmButton };
    enum class LanguageFilterAccessibilityIdentifier { cellItem, confirmButton };
    enum class LocationFilterAccessibilityIdentifier {
        noLocationView,
        locationItem,
        confirmButton,
        addNewLocationButton,
        alertBanner
    };
    // Unlike the edit-location list above, this one starts with the location and ends with the
    // banner, so the same idea has a different value in each: alertBanner is 0 there and 2 here.
    enum class EditLocationFilterIdentifier { locationItem, deleteButton, alertBanner };
    enum class BusinessTypeFilterIdentifier { cellItem, confirmButton };
    enum class JobAdCardViewAccessibilityIdentifier { cell, saveButton, actionButton };
    enum class CompanyCategoryAccessibilityIdentifier { confirmButton, cellItem, sheetCellItem };
    enum class ReminderCardAccessibilityIdentifier { resume, searchCriteria, notification, shortlistOptin };
    // Two states, each with its own string. Telling them apart takes no more than the identifier,
    // provided that the view is tagged again when its state changes.
    enum class SubscribeToJobAlertCardIdentifier { clicked, notClicked };
    enum class JobAlertShortlistSubscriptionIdentifier {
        title,
        subtitle,
        jobalertSwitch,
        shortlistSwitch,
        confirmButton
    };
    enum class ProfilesNavigationButtonIdentifier { schoolEnhancedButton, profileButton };
    enum class BigTitleNavigationViewIdentifier { navigationBar, title };
    enum class WalkthroughAccessibilityIdentifiers { title, description, icon, nextButton };
    enum class ExperienceDatePickerIdentifiers { doneButton, picker };
    enum class ExperienceFormIdentifier {
        titleTextfield,
        contractTypeField,
        organizationField,
        startDate,
        endDate,
        currentlyAtThisRoleToggle,
        locationField
    };
    enum class ExperiencesListIdentifier { addExeperienceButton, experenceCard };
    enum class ExperienceContractTypeListIdentifer { cancelButton, contractTypeCell };
    enum class OrganizationsAutoCompleteIdentifier { organizationItem, cancelButton };
    enum class EditExperienceIdentifiers { deleteButton, updateButton };
    // Two runs of four in the same order: 0 to 3 for the profile, 4 to 7 for the shortlist.
    // profileLanguage is 1 and its shortlist counterpart is 5.
    enum class ProfileInformationCategoryIdenfiers {
        profileCV,
        profileLanguage,
        profileSearchCriteria,
        profileExperience,
        onboardingShortlistCV,
        onboardingShortlistLanguage,
        onbaordingShortlistSearchCriteria,
        onbaordingShortlistExperience
    };
    enum class UploadedCvIdentifiers { viewResumeButton, title, fileName };
    // The experience and notification cards come in pairs, one element for each state, so a string
    // tells not just which card is shown but also which state it is in.
    enum class ShortlistEnabledIdentifiers {
        visibilityCard,
        experienceFilledCard,
        experienceNotFilledCard,
        notificationActivatedCard,
        notificationNotActivatedCard,
        interestedOnJobCard,
        addExperienceButton,
        activeNotificationToggle
    };
    enum class JobApplicationIdentifier { resumeButton, coverLetterButton, messageButton, applyButton };
    enum class MessageInputViewIdentifier { saveButton, textView };
    enum class AppliedJobsIdentifier { container, emptyView };
    enum class SegmentationChoiceIdentifiers {
        knowYourSelfCard,
        exploreMarketCard,
        createOpportunities,
        confirmButton
    };
    enum class SearchCountryIdentifiers { cancelButton, cellItem };
    enum class StudyLevelPickerIdentifiers { cancelButton, cellItem };
    enum class StudyLevelFilterIdentifiers { cellItem, confirmButton };
    // A single element still gets an enumeration of its own, because the type is what selects the
    // table and the member of the variant.
    enum class OnboardingShortlistMoreInfoIdentifier { sectionOneTitle };
    enum class TitleViewIdentifier { title };
    enum class FeedIdentifier { wallViewButton };
    enum class SnackBarViewIdentifier { snackBar };
    enum class JobCarSwipeExplanationIdentifier { message };
    enum class SavedJobAdsListIdentifier { container };
    enum class UnaccessibleAccountIdentifier { unaccessibleAccountButton };
    enum class SaveJobButtonIdentifier { button };
    enum class ShortlistCardViewAccessibilityIdentifier { cell };
    enum class ShortlistableCardViewIdentifier { shortlistableStateView };
    enum class SwipeJobAccessibilityIdentifier { swipeJobCard };
    enum class AddExperienceViewIdentifier { confirmButton };
    enum class OnboardingShortlistIdentifier { saveButton };
    enum class JobApplicationCongratulationIdentifier { closeButton };
    enum class OrganizationSectionIdentifier { button };

    using Element = std::variant<
        LandingIdentifier, SigninIdentifier, SignupCredentialsIdentifier, SignupProfilIdentifier,
        SchoolSearchIdentifier, GraduationYearPickerIdentifier, SignupTutorialIdentifier, UpdateResumeIdentifier,
        CvdropIdentifier, ResumePreviewIdentifier, StudentInfoIdentifier, ShortlistOptionIdentifier,
        ProfileResumeCardIdentifier, SettingsIdentifier, AddLanguageIdentifier, ProfileLanguageListIdentifier,
        ProfileLanguageCardIdentifier, SearchLanguageIdentifier, ProfileJobCriteriaCardIdentifier,
        ContractTypesIdentifier, JobCategoryIdentifier, BottomSheet, LocationsIdentifier, BeginningDatePickerIdentifier,
        SearchLocationIdentifier, BeginningDateIdentifier, EditLocationIdentifier, JobDetailsIdentifier,
        TutoCardViewIdentifier, JobCardIdentifier, EmptyJobsListView, EmptySavedJobAdsIdentifier, TabBarIdentifier,
        NotificationAuthorizationIdentifier, EditProfileIdentifier, EmailValidationIdentifier, SchoolChoiceIdentifier,
        CourseSearchIdentifier, EnhancedExplanationIdentifier, SearchViewAccessibilityIdentifier,
        FilterListAccessibilityIdentifier, ContractFilterAccessibilityIdentifier,
        JobCategoryFilterAccessibilityIdentifier, StartDateFilterAccessibilityIdentifier,
        LanguageFilterAccessibilityIdentifier, LocationFilterAccessibilityIdentifier, EditLocationFilterIdentifier,
        BusinessTypeFilterIdentifier, JobAdCardViewAccessibilityIdentifier, CompanyCategoryAccessibilityIdentifier,
        ReminderCardAccessibilityIdentifier, SubscribeToJobAlertCardIdentifier, JobAlertShortlistSubscriptionIdentifier,
        ProfilesNavigationButtonIdentifier, BigTitleNavigationViewIdentifier, WalkthroughAccessibilityIdentifiers,
        ExperienceDatePickerIdentifiers, ExperienceFormIdentifier, ExperiencesListIdentifier,
        ExperienceContractTypeListIdentifer, OrganizationsAutoCompleteIdentifier, EditExperienceIdentifiers,
        ProfileInformationCategoryIdenfiers, UploadedCvIdentifiers, ShortlistEnabledIdentifiers,
        JobApplicationIdentifier, MessageInputViewIdentifier, AppliedJobsIdentifier, SegmentationChoiceIdentifiers,
        SearchCountryIdentifiers, StudyLevelPickerIdentifiers, StudyLevelFilterIdentifiers,
        OnboardingShortlistMoreInfoIdentifier, TitleViewIdentifier, FeedIdentifier, SnackBarViewIdentifier,
        JobCarSwipeExplanationIdentifier, SavedJobAdsListIdentifier, UnaccessibleAccountIdentifier,
        SaveJobButtonIdentifier, ShortlistCardViewAccessibilityIdentifier, ShortlistableCardViewIdentifier,
        SwipeJobAccessibilityIdentifier, AddExperienceViewIdentifier, OnboardingShortlistIdentifier,
        JobApplicationCongratulationIdentifier, OrganizationSectionIdentifier>;

    // The numbers here are not the variant's indices. They agree up to editExperience, 61 in both;
    // experiencesCard then takes 62 without adding a type, so profileInformationCategory is 63
    // here but index 62 in the variant. Never derive one from the other.
    enum class Case {
        landing,
        signin,
        signupCredentials,
        signupProfil,
        schoolSearch,
        graduationYearPicker,
        signupTutorial,
        updateResume,
        cvdrop,
        resumePreview,
        studentInfo,
        // Case and factory share this spelling, while the element type is
        // ShortlistOptionIdentifier.
        shortistOption,
        profileResumeCard,
        settings,
        addLanguage,
        profileLanguageList,
        profileLanguageCard,
        searchLanguage,
        // Shares its element type with experiencesCard further down; comparing elements alone does
        // not separate the two.
        jobcriteriaCard,
        contractTypes,
        jobCategory,
        bottomSheet,
        locations,
        beginningDatePicker,
        searchLocation,
        beginningDate,
        editLocation,
        jobDetails,
        tutoCardView,
        jobCard,
        // Pairs with EmptyJobsListView, not with a type named after the case.
        emptyJobItem,
        emptySavedJobAds,
        tabBar,
        notificationAuthorization,
        editProfile,
        emailValidation,
        schoolChoice,
        courseSearch,
        enhancedExplanation,
        // Pairs with SearchViewAccessibilityIdentifier; the raw strings mostly follow the case's
        // name and begin with "main_search".
        mainSearch,
        filterList,
        contractTypeFilter,
        jobCategoryFilter,
        startDateFilter,
        languageFilter,
        locationFilter,
        editLocationFilter,
        businessTypeFilter,
        jobAdCardView,
        companyCategory,
        reminderCard,
        subscribeToJobAlertCard,
        jobAlertShortlistSubscription,
        profilesNavigationButton,
        bigTitleNavigationView,
        // Pairs with WalkthroughAccessibilityIdentifiers. Its strings do not mention job details,
        // so another walkthrough reusing that type would yield the same ones.
        jobDetailWalkthrough,
        experienceDatePicker,
        experienceForm,
        experiencesList,
        experienceContractType,
        organizationsAutoComplete,
        editExperience,
        // Adds a case without adding a type: its element is a ProfileJobCriteriaCardIdentifier.
        // From here on, case numbers run one ahead of the variant's indices.
        experiencesCard,
        profileInformationCategory,
        uploadedCv,
        shortlistEnabled,
        jobApplication,
        messageInput,
        appliedJobs,
        segmentationChoice,
        searchCountry,
        studyLevelPicker,
        studyLevelFilter,
        onboardingShortlistMoreInfo,
        titleView,
        feed,
        snackBarView,
        jobCardSwipeExplanation,
        savedJobAdsList,
        unaccessibleAccountIdentifier,
        saveJobButtonIdentifier,
        shortlistCardView,
        // Pairs with ShortlistableCardViewIdentifier, and is distinct from shortlistCardView just
        // above, which has its own type and string.
        shortlistableStateCard,
        swipeJobCard,
        addExperience,
        onboardingShortlist,
        jobApplicationCongratulation,
        organizationSection
    };

    // The factories are the public way to make a value from an element, and each accepts just the
    // type that belongs to its case. The braces call the private constructor and convert the
    // enumerator to the variant; that works because the constructor is not explicit.
    static AccessibilityIdentifier landing(LandingIdentifier element) { return {Case::landing, element}; }
    static AccessibilityIdentifier signin(SigninIdentifier element) { return {Case::signin, element}; }
    static AccessibilityIdentifier signupCredentials(SignupCredentialsIdentifier element) {
        return {Case::signupCredentials, element};
    }
    static AccessibilityIdentifier signupProfil(SignupProfilIdentifier element) {
        return {Case::signupProfil, element};
    }
    static AccessibilityIdentifier schoolSearch(SchoolSearchIdentifier element) {
        return {Case::schoolSearch, element};
    }
    static AccessibilityIdentifier graduationYearPicker(GraduationYearPickerIdentifier element) {
        return {Case::graduationYearPicker, element};
    }
    static AccessibilityIdentifier signupTutorial(SignupTutorialIdentifier element) {
        return {Case::signupTutorial, element};
    }
    static AccessibilityIdentifier updateResume(UpdateResumeIdentifier element) {
        return {Case::updateResume, element};
    }
    static AccessibilityIdentifier cvdrop(CvdropIdentifier element) { return {Case::cvdrop, element}; }
    static AccessibilityIdentifier resumePreview(ResumePreviewIdentifier element) {
        return {Case::resumePreview, element};
    }
    static AccessibilityIdentifier studentInfo(StudentInfoIdentifier element) { return {Case::studentInfo, element}; }
    // The parameter type protects the pairing: passing an element of ProfileResumeCardIdentifier,
    // for example, does not compile, since scoped enumerations do not convert to one another.
    static AccessibilityIdentifier shortistOption(ShortlistOptionIdentifier element) {
        return {Case::shortistOption, element};
    }
    static AccessibilityIdentifier profileResumeCard(ProfileResumeCardIdentifier element) {
        return {Case::profileResumeCard, element};
    }
    static AccessibilityIdentifier settings(SettingsIdentifier element) { return {Case::settings, element}; }
    static AccessibilityIdentifier addLanguage(AddLanguageIdentifier element) { return {Case::addLanguage, element}; }
    static AccessibilityIdentifier profileLanguageList(ProfileLanguageListIdentifier element) {
        return {Case::profileLanguageList, element};
    }
    static AccessibilityIdentifier profileLanguageCard(ProfileLanguageCardIdentifier element) {
        return {Case::profileLanguageCard, element};
    }
    static AccessibilityIdentifier searchLanguage(SearchLanguageIdentifier element) {
        return {Case::searchLanguage, element};
    }
    // Produces the same strings as experiencesCard for the same element. itemTitle gives
    // "jobcriteria_detail_title" from both; only kind() differs.
    static AccessibilityIdentifier jobcriteriaCard(ProfileJobCriteriaCardIdentifier element) {
        return {Case::jobcriteriaCard, element};
    }
    static AccessibilityIdentifier contractTypes(ContractTypesIdentifier element) {
        return {Case::contractTypes, element};
    }
    static AccessibilityIdentifier jobCategory(JobCategoryIdentifier element) { return {Case::jobCategory, element}; }
    // Holds the sheet's own parts. Cells inside a sheet are tagged elsewhere, for instance with
    // sheetCellItem of the job category list.
    static AccessibilityIdentifier bottomSheet(BottomSheet element) { return {Case::bottomSheet, element}; }
    static AccessibilityIdentifier locations(LocationsIdentifier element) { return {Case::locations, element}; }
    static AccessibilityIdentifier beginningDatePicker(BeginningDatePickerIdentifier element) {
        return {Case::beginningDatePicker, element};
    }
    static AccessibilityIdentifier searchLocation(SearchLocationIdentifier element) {
        return {Case::searchLocation, element};
    }
    static AccessibilityIdentifier beginningDate(BeginningDateIdentifier element) {
        return {Case::beginningDate, element};
    }
    static AccessibilityIdentifier editLocation(EditLocationIdentifier element) {
        return {Case::editLocation, element};
    }
    static AccessibilityIdentifier jobDetails(JobDetailsIdentifier element) { return {Case::jobDetails, element}; }
    static AccessibilityIdentifier tutoCardView(TutoCardViewIdentifier element) {
        return {Case::tutoCardView, element};
    }
    static AccessibilityIdentifier jobCard(JobCardIdentifier element) { return {Case::jobCard, element}; }
    // The type name lacks the common ending, which changes nothing: the variant conversion and the
    // table lookup go by type.
    static AccessibilityIdentifier emptyJobItem(EmptyJobsListView element) { return {Case::emptyJobItem, element}; }
    static AccessibilityIdentifier emptySavedJobAds(EmptySavedJobAdsIdentifier element) {
        return {Case::emptySavedJobAds, element};
    }
    static AccessibilityIdentifier tabBar(TabBarIdentifier element) { return {Case::tabBar, element}; }
    static AccessibilityIdentifier notificationAuthorization(NotificationAuthorizationIdentifier element) {
        return {Case::notificationAuthorization, element};
    }
    static AccessibilityIdentifier editProfile(EditProfileIdentifier element) { return {Case::editProfile, element}; }
    static AccessibilityIdentifier emailValidation(EmailValidationIdentifier element) {
        return {Case::emailValidation, element};
    }
    static AccessibilityIdentifier schoolChoice(SchoolChoiceIdentifier element) {
        return {Case::schoolChoice, element};
    }
    static AccessibilityIdentifier courseSearch(CourseSearchIdentifier element) {
        return {Case::courseSearch, element};
    }
    static AccessibilityIdentifier enhancedExplanation(EnhancedExplanationIdentifier element) {
        return {Case::enhancedExplanation, element};
    }
    // Takes the main search screen's elements; the filters opened from a search have their own
    // cases, starting with filterList.
    static AccessibilityIdentifier mainSearch(SearchViewAccessibilityIdentifier element) {
        return {Case::mainSearch, element};
    }
    static AccessibilityIdentifier filterList(FilterListAccessibilityIdentifier element) {
        return {Case::filterList, element};
    }
    static AccessibilityIdentifier contractTypeFilter(ContractFilterAccessibilityIdentifier element) {
        return {Case::contractTypeFilter, element};
    }
    static AccessibilityIdentifier jobCategoryFilter(JobCategoryFilterAccessibilityIdentifier element) {
        return {Case::jobCategoryFilter, element};
    }
    static AccessibilityIdentifier startDateFilter(StartDateFilterAccessibilityIdentifier element) {
        return {Case::startDateFilter, element};
    }
    static AccessibilityIdentifier languageFilter(LanguageFilterAccessibilityIdentifier element) {
        return {Case::languageFilter, element};
    }
    static AccessibilityIdentifier locationFilter(LocationFilterAccessibilityIdentifier element) {
        return {Case::locationFilter, element};
    }
    static AccessibilityIdentifier editLocationFilter(EditLocationFilterIdentifier element) {
        return {Case::editLocationFilter, element};
    }
    static AccessibilityIdentifier businessTypeFilter(BusinessTypeFilterIdentifier element) {
        return {Case::businessTypeFilter, element};
    }
    static AccessibilityIdentifier jobAdCardView(JobAdCardViewAccessibilityIdentifier element) {
        return {Case::jobAdCardView, element};
    }
    static AccessibilityIdentifier companyCategory(CompanyCategoryAccessibilityIdentifier element) {
        return {Case::companyCategory, element};
    }
    static AccessibilityIdentifier reminderCard(ReminderCardAccessibilityIdentifier element) {
        return {Case::reminderCard, element};
    }
    static AccessibilityIdentifier subscribeToJobAlertCard(SubscribeToJobAlertCardIdentifier element) {
        return {Case::subscribeToJobAlertCard, element};
    }
    static AccessibilityIdentifier jobAlertShortlistSubscription(JobAlertShortlistSubscriptionIdentifier element) {
        return {Case::jobAlertShortlistSubscription, element};
    }
    static AccessibilityIdentifier profilesNavigationButton(ProfilesNavigationButtonIdentifier element) {
        return {Case::profilesNavigationButton, element};
    }
    static AccessibilityIdentifier bigTitleNavigationView(BigTitleNavigationViewIdentifier element) {
        return {Case::bigTitleNavigationView, element};
    }
    // An element passed here is looked up in the walkthrough table, so nextButton yields the
    // general "next_step_button_title" and not a string of its own.
    static AccessibilityIdentifier jobDetailWalkthrough(WalkthroughAccessibilityIdentifiers element) {
        return {Case::jobDetailWalkthrough, element};
    }
    static AccessibilityIdentifier experienceDatePicker(ExperienceDatePickerIdentifiers element) {
        return {Case::experienceDatePicker, element};
    }
    static AccessibilityIdentifier experienceForm(ExperienceFormIdentifier element) {
        return {Case::experienceForm, element};
    }
    static AccessibilityIdentifier experiencesList(ExperiencesListIdentifier element) {
        return {Case::experiencesList, element};
    }
    static AccessibilityIdentifier experienceContractType(ExperienceContractTypeListIdentifer element) {
        return {Case::experienceContractType, element};
    }
    static AccessibilityIdentifier organizationsAutoComplete(OrganizationsAutoCompleteIdentifier element) {
        return {Case::organizationsAutoComplete, element};
    }
    static AccessibilityIdentifier editExperience(EditExperienceIdentifiers element) {
        return {Case::editExperience, element};
    }
    // Reuses the job criteria card's elements on purpose of the type system: the variant may list
    // a type once only if a bare enumerator is to convert to it, so a second entry would make the
    // conversion ambiguous. The resulting strings are the job criteria ones.
    static AccessibilityIdentifier experiencesCard(ProfileJobCriteriaCardIdentifier element) {
        return {Case::experiencesCard, element};
    }
    static AccessibilityIdentifier profileInformationCategory(ProfileInformationCategoryIdenfiers element) {
        return {Case::profileInformationCategory, element};
    }
    static AccessibilityIdentifier uploadedCv(UploadedCvIdentifiers element) { return {Case::uploadedCv, element}; }
    static AccessibilityIdentifier shortlistEnabled(ShortlistEnabledIdentifiers element) {
        return {Case::shortlistEnabled, element};
    }
    static AccessibilityIdentifier jobApplication(JobApplicationIdentifier element) {
        return {Case::jobApplication, element};
    }
    static AccessibilityIdentifier messageInput(MessageInputViewIdentifier element) {
        return {Case::messageInput, element};
    }
    static AccessibilityIdentifier appliedJobs(AppliedJobsIdentifier element) { return {Case::appliedJobs, element}; }
    static AccessibilityIdentifier segmentationChoice(SegmentationChoiceIdentifiers element) {
        return {Case::segmentationChoice, element};
    }
    static AccessibilityIdentifier searchCountry(SearchCountryIdentifiers element) {
        return {Case::searchCountry, element};
    }
    static AccessibilityIdentifier studyLevelPicker(StudyLevelPickerIdentifiers element) {
        return {Case::studyLevelPicker, element};
    }
    static AccessibilityIdentifier studyLevelFilter(StudyLevelFilterIdentifiers element) {
        return {Case::studyLevelFilter, element};
    }
    static AccessibilityIdentifier onboardingShortlistMoreInfo(OnboardingShortlistMoreInfoIdentifier element) {
        return {Case::onboardingShortlistMoreInfo, element};
    }
    static AccessibilityIdentifier titleView(TitleViewIdentifier element) { return {Case::titleView, element}; }
    static AccessibilityIdentifier feed(FeedIdentifier element) { return {Case::feed, element}; }
    static AccessibilityIdentifier snackBarView(SnackBarViewIdentifier element) {
        return {Case::snackBarView, element};
    }
    static AccessibilityIdentifier jobCardSwipeExplanation(JobCarSwipeExplanationIdentifier element) {
        return {Case::jobCardSwipeExplanation, element};
    }
    static AccessibilityIdentifier savedJobAdsList(SavedJobAdsListIdentifier element) {
        return {Case::savedJobAdsList, element};
    }
    // The case name keeps the ending "Identifier", as does saveJobButtonIdentifier below, so
    // callers write it in full.
    static AccessibilityIdentifier unaccessibleAccountIdentifier(UnaccessibleAccountIdentifier element) {
        return {Case::unaccessibleAccountIdentifier, element};
    }
    static AccessibilityIdentifier saveJobButtonIdentifier(SaveJobButtonIdentifier element) {
        return {Case::saveJobButtonIdentifier, element};
    }
    static AccessibilityIdentifier shortlistCardView(ShortlistCardViewAccessibilityIdentifier element) {
        return {Case::shortlistCardView, element};
    }
    static AccessibilityIdentifier shortlistableStateCard(ShortlistableCardViewIdentifier element) {
        return {Case::shortlistableStateCard, element};
    }
    static AccessibilityIdentifier swipeJobCard(SwipeJobAccessibilityIdentifier element) {
        return {Case::swipeJobCard, element};
    }
    static AccessibilityIdentifier addExperience(AddExperienceViewIdentifier element) {
        return {Case::addExperience, element};
    }
    static AccessibilityIdentifier onboardingShortlist(OnboardingShortlistIdentifier element) {
        return {Case::onboardingShortlist, element};
    }
    static AccessibilityIdentifier jobApplicationCongratulation(JobApplicationCongratulationIdentifier element) {
        return {Case::jobApplicationCongratulation, element};
    }
    static AccessibilityIdentifier organizationSection(OrganizationSectionIdentifier element) {
        return {Case::organizationSection, element};
    }

    // Needed where the element is not enough to name the screen, as with the two cases that share
    // the job criteria elements. The raw string does not depend on it.
    Case kind() const { return case_; }
    // The reference points into this object, so do not keep it beyond the object's life; copying
    // the variant is cheap, as it holds one enumerator.
    const Element& element() const { return element_; }
    // The raw string of the carried element, unchanged.
    std::string identifier() const;

private:
    // Private, so code outside the class cannot pair a case with elements of another screen.
    // Nothing is checked at run time: a new factory has to name the right case itself.
    AccessibilityIdentifier(Case c, Element element) : case_(c), element_(element) {}
    Case case_;
    // Holds exactly one enumerator together with its type. That type picks the table when the
    // variant is visited.
    Element element_;
};

// One line of a table. The lookup by element goes by the row's position; the element stored in the
// row serves the order check and the reverse lookup.
template <class E>
struct AccessibilityElementRow {
    E element;
    // Views a string literal, which lives as long as the program, so copies of the view stay valid
    // without owning anything.
    std::string_view rawValue;
};

// One table per nested enumeration, its rows in the enumeration's declaration order.
template <class E>
struct AccessibilityElementTable;

// A worked lookup: loginButton has the value 1, so rows[1] is read and gives
// "landing_log_in_button_title". Without a specialisation like this one, an enumeration fails the
// concept below and cannot be turned into a string.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::LandingIdentifier> {
    using E = AccessibilityIdentifier::LandingIdentifier;
    // A static constexpr member is implicitly inline, so including this header in many sources
    // causes no duplicate definitions. The array takes its size from the rows, and the bounds
    // check in rawValue follows it.
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::createAccountButton, "landing_create_account_button_title"},
        {E::loginButton, "landing_log_in_button_title"},
    };
};
// Two strings are not unique to sign-in: the email field's is also in the email validation table,
// and "next_step_button_title" occurs in five further tables.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::SigninIdentifier> {
    using E = AccessibilityIdentifier::SigninIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::emailTextfield, "signin_email_textfield_placeholder"},
        {E::passwordTextfield, "signin_password_textfield_placeholder"},
        {E::nextStepButton, "next_step_button_title"},
        {E::forgetPasswordButton, "signin_forgot_password_button_title"},
    };
};
// nextStepButton is row 3 here and row 2 for sign-in, yet the text is the same. Automation that
// looks for it must already know which screen is showing.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::SignupCredentialsIdentifier> {
    using E = AccessibilityIdentifier::SignupCredentialsIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::emailTextfield, "signup_email_textfield_placeholder"},
        {E::emailsDomainRestriction, "signup_email_domain_limitation_message"},
        {E::passwordTextfield, "signup_password_textfield_placeholder"},
        {E::nextStepButton, "next_step_button_title"},
    };
};
// Both toggles end in "terms_and_condition_toggle", so a search by that ending finds two controls.
// Use the full strings, which differ by "school_".
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::SignupProfilIdentifier> {
    using E = AccessibilityIdentifier::SignupProfilIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::firstnameTextfield, "signup_firstname_placeholder"},
        {E::lastnameTextfield, "signup_lastname_placeholder"},
        {E::coursePickerButton, "signup_courses_placeholder"},
        {E::countryPickerButton, "signup_country_placeholder"},
        {E::studyLevelPickerButton, "signup_study_level_placeholder"},
        {E::graduationYearPickerButton, "signup_graduation_year_picker_button_title"},
        {E::termsAndConditionToggle, "signup_terms_and_condition_toggle"},
        {E::schoolTermsAndConditionToggle, "signup_school_terms_and_condition_toggle"},
        {E::signupButton, "signup_profil_button_title"},
    };
};
// "button_cancel_title" is shared with the language, location, course, country and study level
// searches. Each table has its own literal, so changing one leaves the others as they are.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::SchoolSearchIdentifier> {
    using E = AccessibilityIdentifier::SchoolSearchIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::searchBar, "school_picker_search_placeholder"},
        {E::cancelButton, "button_cancel_title"},
        {E::cellItem, "school_search_item"},
    };
};
// "graduation_year_picker" is also the beginning of the done button's string, so a prefix search
// would catch both. fromRawValue compares whole strings and keeps them apart.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::GraduationYearPickerIdentifier> {
    using E = AccessibilityIdentifier::GraduationYearPickerIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::doneButton, "graduation_year_picker_done_button"},
        {E::yearPicker, "graduation_year_picker"},
    };
};
// The skip string is the same one the notification authorisation screen uses.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::SignupTutorialIdentifier> {
    using E = AccessibilityIdentifier::SignupTutorialIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::skipButton, "skip_navigation_button_title"},
        {E::letsgoButton, "signup_tutorial_lets_go_button"},
        {E::illustration, "signup_tutorial_illustration"},
    };
};
// These strings and those of the resume card begin alike with "update_resume_"; the card's
// continue with "view_card_", which none of these do.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::UpdateResumeIdentifier> {
    using E = AccessibilityIdentifier::UpdateResumeIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::selectFileButton, "update_resume_view_select_file_button_title"},
        {E::informationBanner, "update_resume_banner_info"},
        {E::deleteResumeButton, "update_resume_delete_button_title"},
    };
};
// The shareUrl elements map to strings that speak of "mail". A raw string cannot be worked out
// from its element's name, so look it up here.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::CvdropIdentifier> {
    using E = AccessibilityIdentifier::CvdropIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::uploadFromPhoneTitle, "upload_resume_mode_view_phone_title"},
        {E::uploadFromPhoneSubtitle, "upload_resume_mode_view_phone_description"},
        {E::uploadFromPhoneButton, "upload_resume_mode_view_phone_button_title"},
        {E::uploadFromPhoneFileSpec, "upload_resume_file_specification"},
        {E::divider, "upload_resume_mode_view_divider_title"},
        {E::shareUrlTitle, "upload_resume_mode_view_mail_title"},
        {E::shareUrlSubtitle, "upload_resume_mode_view_mail_description"},
        {E::shareUrlButton, "upload_resume_mode_view_mail_button_title"},
        {E::errorBanner, "upload_resume_error_banner"},
    };
};
// Has a cancel string of its own and not the general "button_cancel_title" of the search screens.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::ResumePreviewIdentifier> {
    using E = AccessibilityIdentifier::ResumePreviewIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::cancelButton, "resume_preview_cancel_button_title"},
        {E::confirmButton, "resume_preview_confirm_button_title"},
    };
};
// editProfile is the button that leads to editing; the fields of the form itself are in the
// EditProfileIdentifier table, whose strings also begin with "edit_profile_".
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::StudentInfoIdentifier> {
    using E = AccessibilityIdentifier::StudentInfoIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::nameText, "profile_student_information_view_name_text"},
        {E::schoolText, "profile_student_information_view_school_text"},
        {E::editProfile, "edit_profile_button_title"},
    };
};
// The toggle's string has no "_title" ending, unlike the button's next to it; the texts follow no
// rule that code could rely on.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::ShortlistOptionIdentifier> {
    using E = AccessibilityIdentifier::ShortlistOptionIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::explanationText, "user_profile_shortlist_options_explanation_text"},
        {E::moreInformationButton, "user_profile_shortlist_options_more_information_button_title"},
        {E::enableShortlistToggle, "user_profile_shortlist_options_toggle"},
    };
};
// The edit button uses the general "edit_button_title", while the language and job criteria cards
// each have a specific string for theirs.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::ProfileResumeCardIdentifier> {
    using E = AccessibilityIdentifier::ProfileResumeCardIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::cardTitle, "update_resume_view_card_title"},
        {E::editButton, "edit_button_title"},
        {E::resumeFilename, "update_resume_view_card_file_text"},
    };
};
// Five rows begin with "settings_", but privacySettings begins with "third_party_consent_".
// Collecting the entries by prefix would miss it.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::SettingsIdentifier> {
    using E = AccessibilityIdentifier::SettingsIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::logout, "settings_log_out_button_title"},
        {E::confidentialityPolicy, "settings_confidentiality_policy_title"},
        {E::termsOfUse, "settings_terms_of_use_title"},
        {E::contactUs, "settings_contact_us_title"},
        {E::deleteAccount, "settings_delete_account_title"},
        {E::privacySettings, "third_party_consent_view_section_title"},
    };
};
// Two rows share each source line; the order to keep runs left to right, then down: 0 and 1, then
// 2 and 3, then 4 and 5.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::AddLanguageIdentifier> {
    using E = AccessibilityIdentifier::AddLanguageIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::languagePickerButton, "language_placeholder"}, {E::languageLevelPickerButton, "language_level_placeholder"},
        {E::nextButton, "next_step_button_title"},         {E::deleteButton, "delete_language_button_title"},
        {E::updateButton, "update_lanaguge_button_title"}, {E::titleLabel, "languages_view_title"},
    };
};
// The language rows of the list share one string, whatever language each shows, because the
// element has no payload.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::ProfileLanguageListIdentifier> {
    using E = AccessibilityIdentifier::ProfileLanguageListIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::languageCell, "language_list_cell_row"},
        {E::addNewLanguageButton, "add_new_language_button_title"},
        {E::confirmbutton, "language_list_confirm_button_title"},
    };
};
// languageItem stands for an entry on the card; an entry in the editable list is languageCell in
// the table above, with a different string.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::ProfileLanguageCardIdentifier> {
    using E = AccessibilityIdentifier::ProfileLanguageCardIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::cardTitle, "update_language_view_card_title"},
        {E::editButton, "update_language_edit_button_title"},
        {E::languageItem, "update_language_item"},
    };
};
// cancelButton is row 0 here and row 1 in the school search. The order belongs to each
// enumeration, even where the strings are equal.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::SearchLanguageIdentifier> {
    using E = AccessibilityIdentifier::SearchLanguageIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::cancelButton, "button_cancel_title"},
        {E::cellItem, "search_language_item"},
    };
};
// Serves both the job criteria card and the experiences card. A changed string changes on both,
// and neither can be given a different one while they share this enumeration.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::ProfileJobCriteriaCardIdentifier> {
    using E = AccessibilityIdentifier::ProfileJobCriteriaCardIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::cardTitle, "update_jobcriteria_view_card_title"},
        {E::editButton, "update_jobcriteria_edit_button_title"},
        {E::itemTitle, "jobcriteria_detail_title"},
        {E::itemSubTitle, "jobcriteria_detail_subtitle"},
    };
};
// "error_alert_banner" is also the ending of the banner strings of the job category, locations and
// edit location tables, so match it whole and not as a part.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::ContractTypesIdentifier> {
    using E = AccessibilityIdentifier::ContractTypesIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::alertBanner, "error_alert_banner"},
        {E::nextStepButton, "next_step_button_title"},
        {E::reloadSearchCriteriaButton, "reload_button_title"},
        {E::cellItem, "contract_type_item"},
    };
};
// Every string has the prefix "job_category_", so unlike the contract types screen this one does
// not use the shared next-step string.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::JobCategoryIdentifier> {
    using E = AccessibilityIdentifier::JobCategoryIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::alertBanner, "job_category_error_alert_banner"},
        {E::nextStepButton, "job_category_next_step_button_title"},
        {E::reloadSearchCriteriaButton, "job_category_reload_button_title"},
        {E::cellItem, "job_category_item"},
        {E::sheetCellItem, "job_category_sheet_item"},
    };
};
// The header button's string stands outside the "bottom_sheet_" prefix that the title and the done
// button share.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::BottomSheet> {
    using E = AccessibilityIdentifier::BottomSheet;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::title, "bottom_sheet_title"},
        {E::doneButton, "bottom_sheet_done_button"},
        {E::trainlignHeaderButton, "trainling_header_button"},
    };
};
// Three strings (the item, the add button and the banner) are repeated in the location filter
// table. Keep them alike there if automation is to treat both screens the same way.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::LocationsIdentifier> {
    using E = AccessibilityIdentifier::LocationsIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::noLocationView, "location_search_placeholder"},
        {E::locationItem, "location_item"},
        {E::nextStepButton, "locations_next_step_button_title"},
        {E::addNewLocationButton, "add_new_location_button_title"},
        {E::alertBanner, "locations_error_alert_banner"},
    };
};
// The picker's string begins the done button's string, as in the graduation year table; only a
// whole match separates them.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::BeginningDatePickerIdentifier> {
    using E = AccessibilityIdentifier::BeginningDatePickerIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::doneButton, "beginning_date_picker_done_button"},
        {E::monthPicker, "beginning_date_picker"},
    };
};
// "search_field" is short and also ends the main search field's string, so a search by part would
// confuse the two.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::SearchLocationIdentifier> {
    using E = AccessibilityIdentifier::SearchLocationIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::cancelButton, "button_cancel_title"},
        {E::cellItem, "search_location_item"},
        {E::searchField, "search_field"},
    };
};
// monthPicker also exists in the date picker's enumeration, where it gives
// "beginning_date_picker"; here it gives "beginning_date_month_picker".
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::BeginningDateIdentifier> {
    using E = AccessibilityIdentifier::BeginningDateIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::monthPicker, "beginning_date_month_picker"},
        {E::confirmButton, "beginning_date_confirm_button"},
    };
};
// The banner has its own string, but the delete string is the same as in the edit location filter
// table.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::EditLocationIdentifier> {
    using E = AccessibilityIdentifier::EditLocationIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::alertBanner, "edit_location_error_alert_banner"},
        {E::locationToEditItem, "location_to_edit_item"},
        {E::deleteButton, "delete_location_button_title"},
    };
};
// There are four apply buttons, each with its own string, so automation can tell which way of
// applying a job offers. description maps to a string that names the offer details title.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::JobDetailsIdentifier> {
    using E = AccessibilityIdentifier::JobDetailsIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::header, "job_details_header"},
        {E::title, "job_details_title"},
        {E::description, "job_details_offer_details_title"},
        {E::companyApplyButton, "job_details_company_apply_button"},
        {E::twoClicksApplyButton, "job_details_two_clicks_apply_button"},
        {E::internalApplyButton, "job_details_internal_apply_button"},
        {E::bottomApplyButton, "job_details_bottom_apply_button"},
    };
};
// The prefix "tuto_card_view_" is what makes these two distinct from the many other titles and
// bodies.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::TutoCardViewIdentifier> {
    using E = AccessibilityIdentifier::TutoCardViewIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::title, "tuto_card_view_title"},
        {E::body, "tuto_card_view_body"},
    };
};
// contractType maps to "contract_type", without the "job_card_" prefix of the other four rows. It
// is also the beginning of "contract_type_item" from the contract types list.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::JobCardIdentifier> {
    using E = AccessibilityIdentifier::JobCardIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::companyLogo, "job_card_logo"},         {E::title, "job_card_title"},
        {E::companyName, "job_card_company_name"}, {E::locations, "job_card_locations"},
        {E::contractType, "contract_type"},
    };
};
// The icon's string begins with "img_" and the two texts with "shortlist_job_offers_empty_", so no
// common prefix covers this view.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::EmptyJobsListView> {
    using E = AccessibilityIdentifier::EmptyJobsListView;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::icon, "img_jobs_empty"},
        {E::title, "shortlist_job_offers_empty_title"},
        {E::body, "shortlist_job_offers_empty_body"},
    };
};
// The icon's string has a capital letter, "saved_jobAds_heart". Comparison is case-sensitive, so a
// lower-case version finds nothing.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::EmptySavedJobAdsIdentifier> {
    using E = AccessibilityIdentifier::EmptySavedJobAdsIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::container, "empty_saved_job_ads_container"},
        {E::icon, "saved_jobAds_heart"},
        {E::title, "saved_jobs_view_empty_title"},
        {E::message, "saved_jobs_view_empty_message"},
        {E::completeProfileButton, "saved_jobs_view_empty_without_criteria_button_title"},
    };
};
// home and search both begin with "bottom_navigation_jobs_item_" and differ only in the ending,
// "title" against "search". Matching by that prefix would not tell the two tabs apart.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::TabBarIdentifier> {
    using E = AccessibilityIdentifier::TabBarIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::home, "bottom_navigation_jobs_item_title"},
        {E::savedJobAds, "bottom_navigation_saved_item_title"},
        {E::search, "bottom_navigation_jobs_item_search"},
        {E::events, "bottom_navigation_events_item"},
    };
};
// skipButton is row 4 here and row 0 in the sign-up tutorial, with the same string in both.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::NotificationAuthorizationIdentifier> {
    using E = AccessibilityIdentifier::NotificationAuthorizationIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::icon, "notification_authorization_bell"},
        {E::title, "notification_authorization_title"},
        {E::body, "notification_authorization_body"},
        {E::authorizeButton, "notification_authorization_button_title"},
        {E::skipButton, "skip_navigation_button_title"},
    };
};
// saveButton uses "button_save_text", as does the message input's save button, while the field
// rows all begin with "edit_profile_".
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::EditProfileIdentifier> {
    using E = AccessibilityIdentifier::EditProfileIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::firstName, "edit_profile_first_name_placeholder"},
        {E::lastName, "edit_profile_last_name_placeholder"},
        {E::school, "edit_profile_school_placeholder"},
        {E::country, "edit_profile_country_placeholder"},
        {E::studyLevel, "edit_profile_study_level_placeholder"},
        {E::graduationYear, "edit_profile_graduation_year_placeholder"},
        {E::saveButton, "button_save_text"},
        {E::courses, "edit_profile_courses_placeholder"},
    };
};
// "email" is the whole string of the icon and also a part of three other rows here, so a match by
// part would pick up the text field and two buttons as well.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::EmailValidationIdentifier> {
    using E = AccessibilityIdentifier::EmailValidationIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::icon, "email"},
        {E::emailTextField, "signin_email_textfield_placeholder"},
        {E::wrongEmailButton, "mail_validation_view_wrong_mail_bt"},
        {E::resendEmailButton, "mail_validation_view_resend_email_bt"},
        {E::openEmailAppButton, "mail_validation_view_open_email_app_bt"},
    };
};
// The two logos have strings without the "school_choice_" prefix, and the next button uses the
// shared "next_step_button_title"; only four of the seven rows carry the prefix.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::SchoolChoiceIdentifier> {
    using E = AccessibilityIdentifier::SchoolChoiceIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::description, "school_choice_description"},
        {E::schoolField, "school_choice_picker_placeholder"},
        {E::selfTaughtButton, "school_choice_self_taught_button_title"},
        {E::enhanceKestrovaLogo, "ic_kestrova_filled"},
        {E::enhanceSchoolLogo, "school_placeholder"},
        {E::enhanceText, "school_choice_enhance_by"},
        {E::nextButton, "next_step_button_title"},
    };
};
// validateButton gives "button_done_title". The similar "done_button_title" belongs to the
// experience editing screen, so the word order matters.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::CourseSearchIdentifier> {
    using E = AccessibilityIdentifier::CourseSearchIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::searchField, "search_course_placeholder"},
        {E::cellItem, "search_course_item"},
        {E::cancelButton, "button_cancel_title"},
        {E::validateButton, "button_done_title"},
    };
};
// The close button's string is specific to this explanation; it can be found without knowing which
// screen lies beneath.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::EnhancedExplanationIdentifier> {
    using E = AccessibilityIdentifier::EnhancedExplanationIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::closeButton, "enhanced_explanation_close_button"},
        {E::title, "enhanced_explanation_title"},
        {E::message, "enhanced_explanation_message"},
    };
};
// Seven rows begin with "main_search_"; the filter button and the filter count do not, so a prefix
// search for this screen leaves those two out.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::SearchViewAccessibilityIdentifier> {
    using E = AccessibilityIdentifier::SearchViewAccessibilityIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::container, "main_search_view_container"},
        {E::searchField, "main_search_view_search_field"},
        {E::numberOfResult, "main_search_view_number_of_result"},
        {E::emptySearchImage, "main_search_empty_image"},
        {E::emptySearchTitle, "main_search_empty_title"},
        {E::emptySearchSubtitle, "main_search_empty_subtitle"},
        {E::filterButton, "search_main_advanced_search_button_title"},
        {E::selectedFilterCount, "selected_filter_count"},
        {E::cancelSearchButton, "main_search_cancel_search_button"},
    };
};
// "filter_count" is also the ending of "selected_filter_count" in the main search table. The two
// counters are separate elements and need whole matches.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::FilterListAccessibilityIdentifier> {
    using E = AccessibilityIdentifier::FilterListAccessibilityIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::resetButton, "reset_button_title"},
        {E::seeResultButton, "search_filters_list_see_results_button_title"},
        {E::filterItem, "filter_item"},
        {E::filterCount, "filter_count"},
    };
};
// Both strings are general ones that occur together in seven filter-like tables. They say which
// part of a filter is meant, never which filter.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::ContractFilterAccessibilityIdentifier> {
    using E = AccessibilityIdentifier::ContractFilterAccessibilityIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::confirmButton, "confirm_button_title"},
        {E::cellItem, "cell_item"},
    };
};
// Row for row the same strings as the company category table. The two stay separate because a
// table is chosen by the enumeration's type.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::JobCategoryFilterAccessibilityIdentifier> {
    using E = AccessibilityIdentifier::JobCategoryFilterAccessibilityIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::confirmButton, "confirm_button_title"},
        {E::cellItem, "cell_item"},
        {E::sheetCellItem, "sheet_cell_item"},
    };
};
// cellItem comes first here, as its enumeration declares it, although the contract filter has the
// same two strings the other way round.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::StartDateFilterAccessibilityIdentifier> {
    using E = AccessibilityIdentifier::StartDateFilterAccessibilityIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::cellItem, "cell_item"},
        {E::confirmButton, "confirm_button_title"},
    };
};
// Equal to the start date, business type and study level filter tables. Since the concept looks
// for a table per type, the rows have to be repeated for each.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::LanguageFilterAccessibilityIdentifier> {
    using E = AccessibilityIdentifier::LanguageFilterAccessibilityIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::cellItem, "cell_item"},
        {E::confirmButton, "confirm_button_title"},
    };
};
// The empty-state string is this filter's own, while the confirm string is the filters' general
// one. The other three are the strings of the locations screen.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::LocationFilterAccessibilityIdentifier> {
    using E = AccessibilityIdentifier::LocationFilterAccessibilityIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::noLocationView, "search_filter_add_location_placeholder"},
        {E::locationItem, "location_item"},
        {E::confirmButton, "confirm_button_title"},
        {E::addNewLocationButton, "add_new_location_button_title"},
        {E::alertBanner, "locations_error_alert_banner"},
    };
};
// None of the three strings is unique to this screen. The banner takes
// "locations_error_alert_banner", not the "edit_location_error_alert_banner" of the other editing
// screen.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::EditLocationFilterIdentifier> {
    using E = AccessibilityIdentifier::EditLocationFilterIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::locationItem, "location_item"},
        {E::deleteButton, "delete_location_button_title"},
        {E::alertBanner, "locations_error_alert_banner"},
    };
};
// Declares the cell before the button, so rows[0] is "cell_item" and rows[1] is
// "confirm_button_title".
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::BusinessTypeFilterIdentifier> {
    using E = AccessibilityIdentifier::BusinessTypeFilterIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::cellItem, "cell_item"},
        {E::confirmButton, "confirm_button_title"},
    };
};
// The prefix is "jobad_card_view_", without a separator after "job"; strings of the job card table
// begin with "job_card_", so neither prefix matches the other's rows.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::JobAdCardViewAccessibilityIdentifier> {
    using E = AccessibilityIdentifier::JobAdCardViewAccessibilityIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::cell, "jobad_card_view_cell"},
        {E::saveButton, "jobad_card_view_save_button"},
        {E::actionButton, "jobad_card_view_action_button"},
    };
};
// A change to the job category filter's strings does not reach this table, even though the texts
// are equal today.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::CompanyCategoryAccessibilityIdentifier> {
    using E = AccessibilityIdentifier::CompanyCategoryAccessibilityIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::confirmButton, "confirm_button_title"},
        {E::cellItem, "cell_item"},
        {E::sheetCellItem, "sheet_cell_item"},
    };
};
// The strings name the reason for the card and not its subject alone: resume gives
// "missing_resume_card", notification gives "enable_notification_card".
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::ReminderCardAccessibilityIdentifier> {
    using E = AccessibilityIdentifier::ReminderCardAccessibilityIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::resume, "missing_resume_card"},
        {E::searchCriteria, "missing_search_criteria_card"},
        {E::notification, "enable_notification_card"},
        {E::shortlistOptin, "shortlist_optin_card"},
    };
};
// "subscribe_to_jobalert_clicked" is not a part of the other string, because "not_" stands before
// "clicked", so even a match by part keeps the two states apart.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::SubscribeToJobAlertCardIdentifier> {
    using E = AccessibilityIdentifier::SubscribeToJobAlertCardIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::clicked, "subscribe_to_jobalert_clicked"},
        {E::notClicked, "subscribe_to_jobalert_not_clicked"},
    };
};
// The title and subtitle write "jobalert" as one word and the switch writes "job_alert" as two.
// Both spellings are matched exactly and must be copied from here.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::JobAlertShortlistSubscriptionIdentifier> {
    using E = AccessibilityIdentifier::JobAlertShortlistSubscriptionIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::title, "jobalert_shortlist_subscription_title"},
        {E::subtitle, "jobalert_shortlist_subscription_description"},
        {E::jobalertSwitch, "job_alert_subscription_switch_title"},
        {E::shortlistSwitch, "shortlist_subscription_switch_title"},
        {E::confirmButton, "confirm_button_title"},
    };
};
// These begin with "home_container_", not with the name of the enumeration or its case.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::ProfilesNavigationButtonIdentifier> {
    using E = AccessibilityIdentifier::ProfilesNavigationButtonIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::schoolEnhancedButton, "home_container_enhanced_button"},
        {E::profileButton, "home_container_profile_button"},
    };
};
// "title" is also the string of the title view's table and a part of very many others, so look for
// it as a whole string and within this view.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::BigTitleNavigationViewIdentifier> {
    using E = AccessibilityIdentifier::BigTitleNavigationViewIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::navigationBar, "navigation_bar"},
        {E::title, "title"},
    };
};
// The first three strings are the walkthrough's own; the next button's is shared, so it may occur
// on a screen beneath the walkthrough too.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::WalkthroughAccessibilityIdentifiers> {
    using E = AccessibilityIdentifier::WalkthroughAccessibilityIdentifiers;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::title, "walkthrough_title"},
        {E::description, "walkthrough_description"},
        {E::icon, "walkthrough_icon"},
        {E::nextButton, "next_step_button_title"},
    };
};
// Follows the other date pickers: the picker's string is the beginning of the done button's.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::ExperienceDatePickerIdentifiers> {
    using E = AccessibilityIdentifier::ExperienceDatePickerIdentifiers;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::doneButton, "experience_date_picker_done_button"},
        {E::picker, "experience_date_picker"},
    };
};
// Start and end date are separate rows, 3 and 4, and the toggle for a current role is 5. All seven
// strings share the prefix "experience_form_view_".
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::ExperienceFormIdentifier> {
    using E = AccessibilityIdentifier::ExperienceFormIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::titleTextfield, "experience_form_view_title"},
        {E::contractTypeField, "experience_form_view_contract_type"},
        {E::organizationField, "experience_form_view_organization"},
        {E::startDate, "experience_form_view_start_date"},
        {E::endDate, "experience_form_view_end_date"},
        {E::currentlyAtThisRoleToggle, "experience_form_view_currently_at_this_role"},
        {E::locationField, "experience_form_view_location"},
    };
};
// The card's string is common to all experiences in the list; the position tells them apart.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::ExperiencesListIdentifier> {
    using E = AccessibilityIdentifier::ExperiencesListIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::addExeperienceButton, "experience_list_view_add_experience"},
        {E::experenceCard, "experience_list_view_experience_card"},
    };
};
// The cell's string has no "list" in it, while the cancel button's has, so a search for
// "experience_contract_type_list" finds just the button.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::ExperienceContractTypeListIdentifer> {
    using E = AccessibilityIdentifier::ExperienceContractTypeListIdentifer;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::cancelButton, "experience_contract_type_list_cancel"},
        {E::contractTypeCell, "experience_contract_type_cell"},
    };
};
// The item comes before the cancel button here, the reverse of the contract type list above; only
// the order within one enumeration counts.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::OrganizationsAutoCompleteIdentifier> {
    using E = AccessibilityIdentifier::OrganizationsAutoCompleteIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::organizationItem, "organizations_autocomplete_item"},
        {E::cancelButton, "organizations_autocomplete_cancel"},
    };
};
// updateButton gives "done_button_title", without the "experience_edit_" prefix that the delete
// button has.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::EditExperienceIdentifiers> {
    using E = AccessibilityIdentifier::EditExperienceIdentifiers;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::deleteButton, "experience_edit_delete_button"},
        {E::updateButton, "done_button_title"},
    };
};
// Rows 0 to 3 and 4 to 7 repeat the same four subjects and differ by "profile" against "shortlist"
// in the string. Swapping the halves would trip the order check.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::ProfileInformationCategoryIdenfiers> {
    using E = AccessibilityIdentifier::ProfileInformationCategoryIdenfiers;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::profileCV, "onboarding_profile_cv_field_title"},
        {E::profileLanguage, "onboarding_profile_languages_field_title"},
        {E::profileSearchCriteria, "onboarding_profile_job_criteria_field_title"},
        {E::profileExperience, "onboarding_profile_experiences_field_title"},
        {E::onboardingShortlistCV, "onboarding_shortlist_cv_field_title"},
        {E::onboardingShortlistLanguage, "onboarding_shortlist_languages_field_title"},
        {E::onbaordingShortlistSearchCriteria, "onboarding_shortlist_job_criteria_field_title"},
        {E::onbaordingShortlistExperience, "onboarding_shortlist_experiences_field_title"},
    };
};
// "cv_field_title" is also the ending of two strings in the table above, one for the profile and
// one for the shortlist.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::UploadedCvIdentifiers> {
    using E = AccessibilityIdentifier::UploadedCvIdentifiers;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::viewResumeButton, "update_resume_view_card_view_button_title"},
        {E::title, "cv_field_title"},
        {E::fileName, "cv_file_name"},
    };
};
// The last two strings begin with "shortlist_enabled_view_", the six cards with
// "shortlist_enabled_" alone. The longer prefix thus finds the controls without the cards.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::ShortlistEnabledIdentifiers> {
    using E = AccessibilityIdentifier::ShortlistEnabledIdentifiers;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::visibilityCard, "shortlist_enabled_visibility_card"},
        {E::experienceFilledCard, "shortlist_enabled_experience_filled_card"},
        {E::experienceNotFilledCard, "shortlist_enabled_experience_not_filled_card"},
        {E::notificationActivatedCard, "shortlist_enabled_notification_activated_card"},
        {E::notificationNotActivatedCard, "shortlist_enabled_notification_not_activated_card"},
        {E::interestedOnJobCard, "shortlist_enabled_interested_on_job_card"},
        {E::addExperienceButton, "shortlist_enabled_view_experience_not_filled_card_button_title"},
        {E::activeNotificationToggle, "shortlist_enabled_view_notification_not_activated_card_toggle_title"},
    };
};
// Three strings are plain button names; only the apply button's names the job application.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::JobApplicationIdentifier> {
    using E = AccessibilityIdentifier::JobApplicationIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::resumeButton, "resume_button"},
        {E::coverLetterButton, "cover_letter_button"},
        {E::messageButton, "message_button"},
        {E::applyButton, "job_application_apply_button_title"},
    };
};
// Both strings are general. "text_view" in particular says nothing about messages, so the
// surrounding screen has to give the context.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::MessageInputViewIdentifier> {
    using E = AccessibilityIdentifier::MessageInputViewIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::saveButton, "button_save_text"},
        {E::textView, "text_view"},
    };
};
// The list and its empty state have separate strings, so a test can tell "no applications" from
// "still showing the list" by which one is present.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::AppliedJobsIdentifier> {
    using E = AccessibilityIdentifier::AppliedJobsIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::container, "applied_job_ads_list_container"},
        {E::emptyView, "applied_job_ads_empty_container"},
    };
};
// The strings follow "universal_journey_" and not the element names: createOpportunities gives
// "universal_journey_job_search_title".
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::SegmentationChoiceIdentifiers> {
    using E = AccessibilityIdentifier::SegmentationChoiceIdentifiers;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::knowYourSelfCard, "universal_journey_know_yourself_title"},
        {E::exploreMarketCard, "universal_journey_explore_title"},
        {E::createOpportunities, "universal_journey_job_search_title"},
        {E::confirmButton, "confirm_button_title"},
    };
};
// Only the item's string identifies this screen; the cancel string is common to six search
// screens.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::SearchCountryIdentifiers> {
    using E = AccessibilityIdentifier::SearchCountryIdentifiers;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::cancelButton, "button_cancel_title"},
        {E::cellItem, "country_search_item"},
    };
};
// The same shape as the country search: row 0 is the shared cancel string and row 1 the screen's
// own item.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::StudyLevelPickerIdentifiers> {
    using E = AccessibilityIdentifier::StudyLevelPickerIdentifiers;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::cancelButton, "button_cancel_title"},
        {E::cellItem, "study_level_item"},
    };
};
// The picker above chooses a level with a cancel button; this filter has the general confirm
// string in its place and the general cell string.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::StudyLevelFilterIdentifiers> {
    using E = AccessibilityIdentifier::StudyLevelFilterIdentifiers;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::cellItem, "cell_item"},
        {E::confirmButton, "confirm_button_title"},
    };
};
// With one row, the sole valid value is 0; any other number cast to the enumeration fails the
// bounds check.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::OnboardingShortlistMoreInfoIdentifier> {
    using E = AccessibilityIdentifier::OnboardingShortlistMoreInfoIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::sectionOneTitle, "onboarding_shortlist_more_info_description_section_one_title"},
    };
};
// Yields the same "title" as the big title navigation view, from a different type.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::TitleViewIdentifier> {
    using E = AccessibilityIdentifier::TitleViewIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::title, "title"},
    };
};
// The string speaks of a locked button, which the element's name does not tell.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::FeedIdentifier> {
    using E = AccessibilityIdentifier::FeedIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::wallViewButton, "feed_view_locked_button"},
    };
};
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::SnackBarViewIdentifier> {
    using E = AccessibilityIdentifier::SnackBarViewIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::snackBar, "snack_bar"},
    };
};
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::JobCarSwipeExplanationIdentifier> {
    using E = AccessibilityIdentifier::JobCarSwipeExplanationIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::message, "job_card_swipe_explanation_message"},
    };
};
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::SavedJobAdsListIdentifier> {
    using E = AccessibilityIdentifier::SavedJobAdsListIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::container, "saved_job_ads_list_container"},
    };
};
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::UnaccessibleAccountIdentifier> {
    using E = AccessibilityIdentifier::UnaccessibleAccountIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::unaccessibleAccountButton, "unaccessible_account_button_title"},
    };
};
// A string of its own, distinct from "jobad_card_view_save_button", so a standalone save button
// and the one on a card can be told apart.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::SaveJobButtonIdentifier> {
    using E = AccessibilityIdentifier::SaveJobButtonIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::button, "save_job_button"},
    };
};
// The cell's string names the shortlist card and so differs from the job ad card's
// "jobad_card_view_cell", although both elements are called cell.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::ShortlistCardViewAccessibilityIdentifier> {
    using E = AccessibilityIdentifier::ShortlistCardViewAccessibilityIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::cell, "shortlist_card_view_cell"},
    };
};
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::ShortlistableCardViewIdentifier> {
    using E = AccessibilityIdentifier::ShortlistableCardViewIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::shortlistableStateView, "shortlistable_state_view"},
    };
};
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::SwipeJobAccessibilityIdentifier> {
    using E = AccessibilityIdentifier::SwipeJobAccessibilityIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::swipeJobCard, "swipe_job_card_view"},
    };
};
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::AddExperienceViewIdentifier> {
    using E = AccessibilityIdentifier::AddExperienceViewIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::confirmButton, "add_experience_confirm_button"},
    };
};
// Does not use the general "button_save_text", so this save button can be found without knowing
// the screen.
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::OnboardingShortlistIdentifier> {
    using E = AccessibilityIdentifier::OnboardingShortlistIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::saveButton, "onboarding_shortlist_view_save_button_title"},
    };
};
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::JobApplicationCongratulationIdentifier> {
    using E = AccessibilityIdentifier::JobApplicationCongratulationIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::closeButton, "job_application_congratulation_close_button_title"},
    };
};
// "job_details_company_button" belongs here although the job details table has similar strings;
// that table's company string is "job_details_company_apply_button".
template <>
struct AccessibilityElementTable<AccessibilityIdentifier::OrganizationSectionIdentifier> {
    using E = AccessibilityIdentifier::OrganizationSectionIdentifier;
    static constexpr AccessibilityElementRow<E> rows[] = {
        {E::button, "job_details_company_button"},
    };
};

// Every nested enumeration answers its raw string as `identifier`.
template <class E>
concept StringAccessibilityIdentifierRepresentable = std::is_enum_v<E> && requires {
    AccessibilityElementTable<E>::rows;
};

namespace detail {
// Checks that row n holds the element with value n. Rows for the values 0 and 2 fail at the second
// row, since 2 is not 1. A row missing at the very end goes unnoticed, because the rows that exist
// are still in order; the bounds check in rawValue covers that case.
template <class E>
consteval bool accessibilityRowsInOrder() {
    std::size_t index = 0;
    for (const auto& row : AccessibilityElementTable<E>::rows) {
        // The comparison uses the index before it is raised, so the first row is compared with 0.
        if (static_cast<std::size_t>(row.element) != index++) return false;
    }
    return true;
}
}  // namespace detail

// Takes constant time, as the element's value is the row number. The returned view refers to a
// literal and may be kept for as long as the program runs.
template <StringAccessibilityIdentifierRepresentable E>
constexpr std::string_view rawValue(E element) {
    // Evaluated when the function is instantiated for an enumeration, so a table out of order
    // stops the build at its first use and not in a test.
    static_assert(detail::accessibilityRowsInOrder<E>(), "rows must follow the enumeration's order");
    const auto index = static_cast<std::size_t>(element);
    const auto& rows = AccessibilityElementTable<E>::rows;
    // Reached by a number cast to the enumeration beyond its last row, or by a last enumerator
    // that has no row. A negative number becomes a huge index and ends here too. In a constant
    // expression the throw is a compile error.
    if (index >= std::size(rows)) throw std::out_of_range("accessibility element without a row");
    return rows[index].rawValue;
}

// Returns an owned string, the same type for every enumeration. Visiting the variant depends on
// that, since all its branches must return one type.
template <StringAccessibilityIdentifierRepresentable E>
std::string identifier(E element) {
    return std::string(rawValue(element));
}

// The case whose raw string equals the text exactly; no value for any other text.
template <StringAccessibilityIdentifierRepresentable E>
constexpr std::optional<E> fromRawValue(std::string_view text) {
    // Walks the rows in order, which is cheap for tables this small. The enumeration cannot be
    // deduced from the text, so callers name it: "button_cancel_title" gives a
    // SchoolSearchIdentifier or a SearchLanguageIdentifier depending on what they ask for.
    for (const auto& row : AccessibilityElementTable<E>::rows) {
        if (row.rawValue == text) return row.element;
    }
    // Unknown text is an expected outcome and gives an empty result, whereas an element without a
    // row is a broken table and throws.
    return std::nullopt;
}

// `View.accessibilityIdentifier(_:)`: the view wrapped in the framework's string identifier.
views::Node accessibilityIdentifier(const views::Node& view, const AccessibilityIdentifier& identifier);

}  // namespace kestrova

// Nested values hash by their raw string (equality by case is the same as by raw string:
// raw strings are distinct within an enumeration).
template <kestrova::StringAccessibilityIdentifierRepresentable E>
struct std::hash<E> {
    // The element must have a row: rawValue throws otherwise, and an exception leaving this
    // noexcept function ends the program.
    std::size_t operator()(E element) const noexcept {
        // Equal elements have equal strings and so equal hashes, as containers require. Elements
        // of different enumerations can hash alike when they share a string, which does no harm
        // because a container's keys are of one type.
        return std::hash<std::string_view>{}(kestrova::rawValue(element));
    }
};
