/*
 * Turns the stream of the student's profile into the separate values the page shows. The
 * constructor wires one pipeline for each piece, and from then on new profiles, test results and
 * upload notices drive the updates. Row taps and card edits all send a category into one subject;
 * `action` translates it, and the result is merged with the header's edit tap and the requests
 * sent directly. Cards owned by other features come from makers in `profileHub()`; a maker that is
 * not set is logged and its card left out.
 */
#include "app/profile/ProfileViewModel.h"

#include <algorithm>

#include "UserProfileService/ProfileCompletion.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/ScreenOfAThing.h"
#include "app/core/SignedInProfile.h"
#include "app/core/WiringFault.h"
#include "app/core/WritesOnTheirWay.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"

namespace kestrova {

using namespace views;
using Category = ProfileInformationCategory;

// Experiences leaves the switch and shares the final return, so every path returns a request. A
// category added without a case of its own would also end up there.
ProfileNavigationAction ProfileViewModel::action(ProfileInformationCategory category) {
    switch (category) {
        case Category::resume: return ProfileNavigationAction::updateResume();
        case Category::language: return ProfileNavigationAction::updateLanguage();
        case Category::searchCriteria: return ProfileNavigationAction::searchCriteria(SearchCriteriaCompletionSource::profile);
        case Category::experiences: break;
    }
    return ProfileNavigationAction::updateExperiences();
}

void ProfileViewModel::didAppear() {
    readProfileBackIfOwed();
    readAwaitedInnoTestResults();
    // An upload of her resume made from another screen may be on its way whenever the page shows:
    // its row says so rather than asking her to add one, until it ends.
    showThing(kResumeThing, follower_, [this](bool onItsWay) {
        // The flag is stored before the rows are rebuilt, because the rebuild reads it. No new
        // profile is needed: when the upload ends, the same stored rows get their usual text back.
        resumeOnItsWay_ = onItsWay;
        showMissingRows();
    });
}

// Run both when the profile's rows change and when the upload's state does. It starts from
// `missingRows_` each time and leaves that list untouched, so either cause can come first. The
// order of the rows is kept within each of the two lists.
void ProfileViewModel::showMissingRows() {
    const auto& required = requiredProfileInformationCategories();
    std::vector<ProfileInformationCategoryViewModel> requiredRows;
    std::vector<ProfileInformationCategoryViewModel> optionalRows;
    // Taken by value: the resume's text is rewritten on this copy, and the stored row keeps its
    // original.
    for (auto row : missingRows_) {
        if (row.category == Category::resume && resumeOnItsWay_) {
            row.subtitle = localized("profile_resume_upload_on_its_way_description");
            // Rows are compared by id alone, and the page uses it as the row's identity, so it has
            // to follow the new subtitle. Title "A" with subtitle "B" gives "AB".
            row.id = row.title + row.subtitle;
        }
        (std::find(required.begin(), required.end(), row.category) != required.end() ? requiredRows : optionalRows).push_back(row);
    }
    requiredMissingCategories.set(std::move(requiredRows));
    optinalMissingCategories.set(std::move(optionalRows));
}

std::optional<std::string> ProfileViewModel::missingInfoMessageOf(const UserProfile& profile) {
    using Missing = ProfileCompletion::MissingData;
    const ProfileCompletion completion(profile);
    if (completion.isCompleted()) return std::nullopt;
    std::int64_t count = 0;
    // Experiences are not counted, being optional. A profile that lacks only its resume and
    // languages gives a count of 2, and "2" as the text for `missing_count`.
    for (auto member : {Missing::shortlistOptin(), Missing::resume(), Missing::languages(), Missing::searchCriteria()}) {
        if (completion.isMissing(member)) ++count;
    }
    return localized("profile_missing_info_title", count, {{"missing_count", std::to_string(count)}});
}

ProfileViewModel::ProfileViewModel(reactive::AnyPublisher<reactive::Unit, reactive::Never> optinShortlistPublisher)
    : requiredMissingCategories(*this), optinalMissingCategories(*this), resumeCardViewModel(*this, std::nullopt),
      languagesCardViewModel(*this, std::nullopt), searchCriteriaViewModel(*this, std::nullopt),
      experiencesCardViewModel(*this, std::nullopt), missingInfoMessage(*this, std::nullopt), innoTestsState(*this, std::nullopt) {
    // Each pipeline subscribes to the session on its own: every subscription gets the current
    // profile at once, synchronously, then each different one.
    const auto profiles = signedInProfiles();
    studentInfoViewModel = std::make_shared<StudentInfoViewModel>(profiles.map(&StudentInformations::of));
    if (const auto& makeCard = profileHub().shortlistCard) {
        shortlistOptionViewModel = makeCard(profiles, profileNavigationSubject, optinShortlistPublisher);
    } else {
        logWiringFault("shortlist card");
    }
    // The header's model must exist by now, since its edit tap is one of the merged sources.
    navigation = categorySubject_.map(&ProfileViewModel::action)
                     .merge(studentInfoViewModel->didTapEditProfile, profileNavigationSubject.eraseToAnyPublisher());

    // The lists' cards and what they leave missing follow her saves of those lists as well.
    auto listed = profiles;
    // Without this source `listed` stays the plain session stream, so the pipelines below still
    // run.
    if (const auto& asSaved = profileHub().profilesAsSaved) {
        listed = asSaved();
    } else {
        logWiringFault("profile as saved");
    }
    // The closures below hold this copy of the subject, so they can send a category without
    // capturing the view model.
    const auto categories = categorySubject_;
    listed.map([categories](const UserProfile& profile) {
                std::vector<ProfileInformationCategoryViewModel> rows;
                for (auto category : missingProfileInformationCategories(profile)) rows.emplace_back(category, false, categories);
                return rows;
            })
        .sink([this](const std::vector<ProfileInformationCategoryViewModel>& rows) {
            // This closure captures `this`. Its subscription is kept in `cancellables_`, which is
            // declared last and therefore destroyed before the rows written here.
            missingRows_ = rows;
            showMissingRows();
        })
        .store(cancellables_);

    // The field is picked out before duplicates are dropped, so a change elsewhere in the profile,
    // such as a new school, does not rebuild this card. The same order is used for the cards
    // below.
    profiles.map([](const UserProfile& profile) { return profile.resume; })
        .removeDuplicates()
        .map([categories](const std::optional<Resume>& resume) -> std::optional<ProfileResumeCardViewModel> {
            if (!resume) return std::nullopt;
            return ProfileResumeCardViewModel{localized("cv_field_title"), localized("edit_button_title"),
                                              resume->fileName, categories};
        })
        .assign(resumeCardViewModel);

    auto editLanguages = [categories] { categories.send(Category::language); };
    listed.map([](const UserProfile& profile) { return profile.languages; })
        .removeDuplicates()
        .map([editLanguages](const std::vector<SpeakLanguage>& languages) -> std::optional<Node> {
            const auto& makeCard = profileHub().languagesCard;
            // Tested before the maker, so a missing maker is logged only when there are languages
            // to show. No languages clears the card.
            if (languages.empty()) return std::nullopt;
            if (!makeCard) {
                logWiringFault("languages card");
                return std::nullopt;
            }
            return makeCard(languages, editLanguages);
        })
        .assign(languagesCardViewModel);

    auto editCriteria = [categories] { categories.send(Category::searchCriteria); };
    listed.map([](const UserProfile& profile) { return profile.searchCriteria; })
        .removeDuplicates()
        .map([editCriteria](const SearchCriteria& criteria) -> std::optional<Node> {
            const auto& makeCard = profileHub().searchCriteriaCard;
            // Criteria that are only partly filled in give no card at all.
            if (!ProfileCompletion::hasCompleteSearchCriteria(criteria)) return std::nullopt;
            if (!makeCard) {
                logWiringFault("search criteria card");
                return std::nullopt;
            }
            return makeCard(criteria, editCriteria);
        })
        .assign(searchCriteriaViewModel);

    // Follows the session's profiles and not `listed`, as the resume card does.
    profiles.map([](const UserProfile& profile) { return profile.experiences; })
        .removeDuplicates()
        .map([categories](const std::vector<Experience>& experiences) -> std::optional<ExperiencesCardViewModel> {
            if (experiences.empty()) return std::nullopt;
            return ExperiencesCardViewModel(experiences, categories);
        })
        .assign(experiencesCardViewModel);

    listed.map(&ProfileViewModel::missingInfoMessageOf).assign(missingInfoMessage);

    const auto& environment = AppEnvironment::current();
    // Results are handed over on the environment's scheduler. An absent result is dropped by
    // `compactMap`, so it leaves the section as it was and does not hide it.
    environment.services->userProfile.innoTestsResult.receiveOn(environment.scheduler)
        .compactMap([](const std::optional<InnoTestsResult>& result) { return result; })
        .map([](const InnoTestsResult& result) -> std::optional<ProfileCard> {
            // Hidden only when both tests are disabled; with one disabled and the other not, the
            // section is made from the whole result.
            if (result.orlennaState.isDisabled() && result.tavinState.isDisabled()) return std::nullopt;
            const auto& makeSection = profileHub().innoTestsSection;
            if (!makeSection) {
                logWiringFault("online tests section");
                return std::nullopt;
            }
            return makeSection(result);
        })
        .assign(innoTestsState);
}

}  // namespace kestrova
