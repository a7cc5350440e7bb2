/*
 * Fills one ProfileHub with closures that build other features' cards, child flows and sheets,
 * then hands it to installProfileHub. Filling it builds no card, flow or sheet: each closure makes
 * its view model or coordinator when it is called. Most cards and sheets bundle a view model with
 * a closure that builds the view from that same model, and a sheet also carries the publisher of
 * what was chosen. An entry with nothing to offer answers with an empty optional or a null
 * pointer.
 */
#include "app/shell/ProfileWiring.h"

#include "app/criteria/CriteriaFlows.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/criteria/LanguageCards.h"
#include "app/criteria/PlaceSearchSheet.h"
#include "app/criteria/SearchCriteriaCardView.h"
#include "app/criteria/SearchCriteriaCardViewModel.h"
#include "app/onboarding/CourseSearchView.h"
#include "app/onboarding/EditSegmentationChoiceCardView.h"
#include "app/onboarding/SchoolSearchView.h"
#include "app/onboarding/StudyLevelPickerView.h"
#include "app/onboarding/SegmentationChoiceView.h"
#include "app/profile/ProfileHub.h"
#include "app/resume/InnoTestCards.h"
#include "app/resume/InnoTestsCoordinator.h"
#include "app/resume/ResumeCoordinator.h"
#include "app/settings/OptionsCoordinator.h"
#include "app/core/ScreenHosting.h"
#include "app/shell/ShortlistWiring.h"
#include "platform/views/Node.h"

namespace kestrova {

// The closures assigned here capture nothing of this function, so they stay valid once the local
// hub is gone. Whatever a closure needs has to come in as its argument or be looked up when it
// runs.
void installProfileHubFromFeatures() {
    ProfileHub hub;
    // Read on every call rather than copied now, so the answer is the one at the time of asking.
    hub.profilesAsSaved = [] { return criteria_detail::profilesAsSaved(); };
    // An empty language list gets a card too: unlike the criteria card below, the optional is
    // filled on every path.
    hub.languagesCard = [](const std::vector<SpeakLanguage>& languages, std::function<void()> edit) -> std::optional<views::Node> {
        return views::Node(ProfileLanguageCardView{std::make_shared<ProfileLanguageCardViewModel>(languages, std::move(edit))});
    };
    hub.searchCriteriaCard = [](const SearchCriteria& criteria, std::function<void()> edit) -> std::optional<views::Node> {
        // Criteria that SearchCriteriaLight::make turns down give no card, and the edit closure is
        // then dropped without being called.
        const auto light = SearchCriteriaLight::make(criteria);
        if (!light) return std::nullopt;
        return views::Node(SearchCriteriaCardView{std::make_shared<SearchCriteriaCardViewModel>(*light, std::move(edit))});
    };
    hub.searchCriteriaFlow = [](ProfileHub::Navigation navigation, ProfileHub::Window window, SearchCriteriaCompletionSource source,
                                ProfileHub::FlowEnd end) -> std::shared_ptr<Coordinator> {
        // The source comes from the caller, while the navigation type is fixed: a flow opened
        // through the hub is an update.
        return makeSearchCriteriaFlow(std::move(navigation), std::move(window), SearchCriteriaCoordinator::NavigationType::update, source,
                                      std::move(end));
    };
    hub.languagesFlow = [](ProfileHub::Navigation navigation, ProfileHub::FlowEnd end) -> std::shared_ptr<Coordinator> {
        return makeLanguagesFlow(std::move(navigation), LanguagesCoordinator::FlowType::edition, std::move(end));
    };
    hub.resumeFlow = [](ProfileHub::Navigation navigation, ProfileHub::FlowEnd end) -> std::shared_ptr<Coordinator> {
        return makeResumeFlow(ResumeCoordinator::Flow::profile, std::move(navigation), std::move(end));
    };
    hub.innoTestsSection = [](const InnoTestsResult& result) -> std::optional<ProfileCard> {
        // The card and its view closure share one section model. The closure holds its own
        // pointer, so the model lives as long as either of them does.
        auto section = std::make_shared<InnoTestsSectionViewModel>(result);
        return ProfileCard{section, [section] { return views::Node(InnoTestsSectionView{section}); }};
    };
    hub.innoTestsFlow = [](ProfileHub::Navigation navigation, InnoTest innoTest, ProfileHub::FlowEnd end) -> std::shared_ptr<Coordinator> {
        // The hub's order is navigation, then test; makeInnoTestsFlow takes the test first.
        return makeInnoTestsFlow(std::move(innoTest), std::move(navigation), std::move(end));
    };
    hub.optionsFlow = [](ProfileHub::Navigation navigation, ProfileHub::FlowEnd end) -> std::shared_ptr<Coordinator> {
        return makeOptionsFlow(std::move(navigation), std::move(end));
    };
    // The place search comes with the job search, installed with the app's other seams before the
    // first flow starts; the form says the field is unavailable only where none is installed.
    hub.placeSearch = []() -> std::shared_ptr<ProfileSheet<GooglePlaceLocation, NewGooglePlaceServiceError>> {
        auto sheet = makePlaceSearchSheet();
        // The test has to come before the next statement, which reads members of the sheet.
        if (!sheet) return nullptr;
        return std::make_shared<ProfileSheet<GooglePlaceLocation, NewGooglePlaceServiceError>>(
            ProfileSheet<GooglePlaceLocation, NewGooglePlaceServiceError>{sheet, sheet->didChooseLocation, sheet->content});
    };
    // Asked apart from placeSearch, so that the form can learn whether the field works without
    // building a sheet.
    hub.placeSearchAvailable = [] { return isPlaceSearchInstalled(); };
    // The goal card of the edit form and the goal choice it opens (onboarding's).
    hub.goalCard = []() -> std::shared_ptr<ProfileHub::GoalCard> {
        // The view closure copies the pointer. Moving it into the capture would leave model null
        // when redirectToSegmentationChoice is read, because a braced list is evaluated from left
        // to right.
        auto model = EditSegmentationChoiceCardViewModel::make();
        return std::make_shared<ProfileHub::GoalCard>(ProfileHub::GoalCard{
            ProfileCard{model, [model] { return views::Node(EditSegmentationChoiceCardView{model}); }},
            model->redirectToSegmentationChoice});
    };
    hub.goalChoice = [](const std::optional<UniversalJourneyStatus>& current) -> std::shared_ptr<ProfileHub::GoalChoice> {
        // The current status may be empty and is passed on as it is; the source marks the choice
        // as opened from the profile.
        auto model = SegmentationChoiceViewModel::make(current, SegmentationChoiceViewModel::Source::profile);
        return std::make_shared<ProfileHub::GoalChoice>(ProfileHub::GoalChoice{
            ProfileCard{model, [model] { return screenContainer<SegmentationChoiceViewContainer>(model); }}, model->didFinish});
    };
    // The edit form's pickers are the sign-up's (onboarding's); the school search offers public
    // schools only.
    hub.schoolPicker = []() -> std::shared_ptr<ProfileSheet<SchoolAutoComplete>> {
        auto model = std::make_shared<SchoolSearchViewModel>(SearchSchoolScope::onlyPublic);
        // The selection is an optional, but the sheet promises a school: empty values are dropped
        // here. A run of none, school A, none reaches the subscriber as A alone.
        auto chosen = model->selectedSchool.publisher().compactMap(
            [](const std::optional<SchoolAutoComplete>& school) { return school; });
        return std::make_shared<ProfileSheet<SchoolAutoComplete>>(ProfileSheet<SchoolAutoComplete>{
            model, chosen, [model] { return screenContainer<SchoolSearchViewContainer>(model); }});
    };
    hub.studyLevelPicker = [](const StudyCountry& country, const foundation::UUID& schoolId,
                              const std::optional<StudyLevel>& selected) -> std::shared_ptr<ProfileSheet<StudyLevel>> {
        auto model = std::make_shared<StudyLevelPickerViewModel>(country, schoolId, selected);
        return std::make_shared<ProfileSheet<StudyLevel>>(ProfileSheet<StudyLevel>{
            model, model->selectedStudyLevel, [model] { return screenContainer<StudyLevelPickerContainerView>(model); }});
    };
    hub.coursesPicker = [](const SchoolAutoComplete& school,
                           const std::vector<Course>& courses) -> std::shared_ptr<ProfileSheet<std::vector<Course>>> {
        // The value of this sheet is the whole list of courses, not one course at a time; the list
        // passed in is handed to the model with the school.
        auto model = std::make_shared<CourseSearchViewModel>(school, courses);
        return std::make_shared<ProfileSheet<std::vector<Course>>>(ProfileSheet<std::vector<Course>>{
            model, model->didSelectCourses, [model] { return screenContainer<CourseSearchViewContainer>(model); }});
    };
    // Has to come before the install, which moves the hub away: an entry added after that would
    // not reach the profile.
    addShortlistOptinToProfileHub(hub);
    installProfileHub(std::move(hub));
}

}  // namespace kestrova
