#pragma once
// What other features plug into the profile: the cards and flows of the criteria and languages,
// the resume, the settings, the online tests and the shortlist, the pickers of the edit form
// (school, study level, courses, goal) and the place search of the experience form. The
// composition root installs them before the first flow starts; the profile knows only this record,
// so its dependencies keep pointing down. A field found empty is a wiring fault, logged as one
// (WiringFault.h): its card is not shown, its flow opens nothing, its picker field says it is
// unavailable.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "NavigationRouter/NavigationAction.h"
#include "UserProfileService/InnoTestsResult.h"
#include "UserProfileService/SpeakLanguage.h"
#include "UserProfileService/StudyCountry.h"
#include "UserProfileService/StudyLevel.h"
#include "UserProfileService/UniversalJourneyStatus.h"
#include "UserProfileService/UserProfile.h"
#include "app/core/Coordinator.h"
#include "app/profile/ProfileNavigationAction.h"
#include "models/SharedModels/Course.h"
#include "models/SharedModels/GooglePlaceLocation.h"
#include "models/SharedModels/InnoTest.h"
#include "models/SharedModels/SchoolAutoComplete.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Unit.h"
#include "platform/views/Node.h"
#include "services/GooglePlaceService/GooglePlaceService.h"

namespace ui {
class UINavigationController;
class UIWindow;
}  // namespace ui

namespace kestrova {

// A sheet a form presents to choose a value: its own model (kept while shown), the choices, and
// its root view with the model injected. The sheet never closes itself on a choice; its cancel
// button dismisses it.
template <class Value, class Failure = reactive::Never>
struct ProfileSheet {
    std::shared_ptr<void> model;
    reactive::AnyPublisher<Value, Failure> selection;
    std::function<views::Node()> content;
};

// A card of the profile screen with a model of its own.
struct ProfileCard {
    std::shared_ptr<void> model;
    std::function<views::Node()> content;
};

struct ProfileHub {
    using FlowEnd = std::function<void(Coordinator&)>;
    using Navigation = std::shared_ptr<ui::UINavigationController>;
    using Window = std::shared_ptr<ui::UIWindow>;

    // The signed-in profile with its languages and criteria as her saves leave them, those on
    // their way included: what the cards of those lists and the missing categories show, as the
    // lists' own screens do. The current one at once, then each change.
    std::function<reactive::AnyPublisher<UserProfile, reactive::Never>()> profilesAsSaved;
    // ---- Cards. Each is asked only when the profile holds what it shows; `edit` is its edit button.
    std::function<std::optional<views::Node>(const std::vector<SpeakLanguage>&, std::function<void()> edit)> languagesCard;
    // Only for complete criteria (start date, locations, contract types and position categories).
    std::function<std::optional<views::Node>(const SearchCriteria&, std::function<void()> edit)> searchCriteriaCard;
    // The shortlist opt-in card, made once per profile screen from the profile stream, the
    // screen's navigation subject (a first opt-in sends `shortlistEnabled`) and the coordinator's
    // opt-in requests. `presentExplanation` fires on its more-information button.
    struct ShortlistCard {
        ProfileCard card;
        reactive::AnyPublisher<reactive::Unit, reactive::Never> presentExplanation;
        std::function<views::Node()> explanationScreen;
    };
    std::function<std::shared_ptr<ShortlistCard>(reactive::AnyPublisher<UserProfile, reactive::Never> profiles,
                                                 reactive::PassthroughSubject<ProfileNavigationAction> navigation,
                                                 reactive::AnyPublisher<reactive::Unit, reactive::Never> optinShortlist)>
        shortlistCard;
    // The online-tests section for one result (a new section per result).
    std::function<std::optional<ProfileCard>(const InnoTestsResult&)> innoTestsSection;

    // ---- Flows: made with their end, not started; the profile adds, starts and later removes them.
    std::function<std::shared_ptr<Coordinator>(Navigation, Window, SearchCriteriaCompletionSource, FlowEnd)> searchCriteriaFlow;
    std::function<std::shared_ptr<Coordinator>(Navigation, FlowEnd)> languagesFlow;
    std::function<std::shared_ptr<Coordinator>(Navigation, FlowEnd)> resumeFlow;
    std::function<std::shared_ptr<Coordinator>(Navigation, FlowEnd)> optionsFlow;
    std::function<std::shared_ptr<Coordinator>(Navigation, InnoTest, FlowEnd)> innoTestsFlow;
    // Its end says whether the profile now holds all a shortlist needs (then the card opts in).
    std::function<std::shared_ptr<Coordinator>(Navigation, Window, std::function<void(Coordinator&, bool isProfileComplete)>)>
        onboardingShortlistFlow;
    std::function<std::shared_ptr<Coordinator>(Navigation, Window, FlowEnd)> shortlistEnabledFlow;

    // ---- The edit form's pickers.
    // The school search over public schools only.
    std::function<std::shared_ptr<ProfileSheet<SchoolAutoComplete>>()> schoolPicker;
    std::function<std::shared_ptr<ProfileSheet<StudyLevel>>(const StudyCountry&, const foundation::UUID& schoolId,
                                                            const std::optional<StudyLevel>& selected)>
        studyLevelPicker;
    std::function<std::shared_ptr<ProfileSheet<std::vector<Course>>>(const SchoolAutoComplete&, const std::vector<Course>&)>
        coursesPicker;
    // The journey-goal card of the edit form; `redirect` emits the current goal on its edit button.
    struct GoalCard {
        ProfileCard card;
        reactive::AnyPublisher<std::optional<UniversalJourneyStatus>, reactive::Never> redirect;
    };
    std::function<std::shared_ptr<GoalCard>()> goalCard;
    // The journey-choice screen opened from the goal card; `didFinish` fires when the choice is done.
    struct GoalChoice {
        ProfileCard screen;
        reactive::AnyPublisher<reactive::Unit, reactive::Never> didFinish;
    };
    std::function<std::shared_ptr<GoalChoice>(const std::optional<UniversalJourneyStatus>&)> goalChoice;

    // ---- The place search of the experience form; fails when the place lookup fails.
    std::function<std::shared_ptr<ProfileSheet<GooglePlaceLocation, NewGooglePlaceServiceError>>()> placeSearch;
    // Whether `placeSearch` can make a sheet now; without it, whether `placeSearch` is set.
    std::function<bool()> placeSearchAvailable;
};

// Installed once by the composition root (and by tests); replaces the earlier one.
void installProfileHub(ProfileHub hub);
// The installed hub; an empty one before any was installed.
const ProfileHub& profileHub();

}  // namespace kestrova
