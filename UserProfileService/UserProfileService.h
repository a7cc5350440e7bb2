#pragma once
// The client through which the programs read and change the signed-in student's profile. A record
// of operations, each returning a cold publisher that emits at most one value; answers arrive on
// the network's response queue, where the profile and online-test subjects are written before the
// caller receives its value. Callers move results to the main queue themselves.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "NetworkKit/Network.h"
#include "UserProfileService/AvailableSearchCriteria.h"
#include "UserProfileService/InnoTestsResult.h"
#include "UserProfileService/ProfileForms.h"
#include "UserProfileService/ProfileSettingForms.h"
#include "UserProfileService/UniversalJourneyStatus.h"
#include "UserProfileService/UserProfileModel.h"
#include "UserProfileService/UserProfileRoutes.h"
#include "UserProfileService/UserProfileServiceError.h"
#include "clients/FileClient/FileClient.h"
#include "clients/KeychainClient/KeychainClient.h"
#include "models/SharedModels/InnoTest.h"
#include "monitoring/Monitoring.h"
#include "platform/http/Request.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

struct UserProfileService {
    template <class T, class Failure = UserProfileServiceError>
    using Operation = reactive::AnyPublisher<T, Failure>;

    // The profile subject: the last model an operation answering with a profile produced.
    reactive::CurrentValueSubject<std::optional<UserProfileModel>> userProfile{std::nullopt};
    // The online-test subject, type-erased; a subscriber gets the current value first.
    reactive::AnyPublisher<std::optional<InnoTestsResult>, reactive::Never> innoTestsResult;

    std::function<Operation<AvailableSearchCriteria>()> getSearchCriteria;
    // With a create's key (a form without id), every send of that one create carries it, so the
    // platform adds one experience however many of them reached it. A create she corrected after
    // its earlier sends lost their answer names their keys (`replacedKeys`): the platform then
    // gives the experience one of them made this body, or adds it when none did.
    std::function<Operation<UserProfile>(const UpsertExperienceForm&, const std::optional<foundation::UUID>& createKey,
                                         const std::vector<foundation::UUID>& replacedKeys)>
        upsertExperience;
    std::function<Operation<UserProfile>(const foundation::UUID& experienceId)> deleteExperience;
    std::function<Operation<UserProfile>(const CvdropForm&)> cvdrop;
    std::function<Operation<UserProfile>()> deleteResume;
    std::function<Operation<UserProfile>()> subscribeJobsNewsletter;
    std::function<Operation<UserProfile>()> unsubscribeJobsNewsletter;
    std::function<Operation<UserProfile, SetTalentStatusError>(const SetTalentStatusForm&)> setTalentStatus;
    std::function<Operation<UserProfile>(const SetSearchCriteriaForm&)> setSearchCriteria;
    std::function<Operation<UserProfile>(const std::vector<SpeakLanguage>&)> setLanguages;
    std::function<Operation<UserProfileModel>(const UpdateProfileFormWrapper&)> updateProfile;
    std::function<Operation<UserProfile>()> getProfile;
    std::function<Operation<UserProfile>(const ConfirmUserForm&)> confirmUser;
    std::function<Operation<reactive::Unit>(UniversalJourneyStatus)> setUniversalJourneyStatus;
    std::function<Operation<UniversalJourneyStatus, GetUniversalJourneyStatusError>()> getUniversalJourneyStatus;
    std::function<Operation<reactive::Unit, reactive::Never>()> syncInnoTests;
    std::function<Operation<http::Request>(const InnoTest&)> getInnoTestsRequest;
    std::function<Operation<std::vector<StudyLevel>>(const std::string& countryCode, const foundation::UUID& schoolId)>
        listAvailableStudyLevels;
    // Forgets the signed-in student: the profile and online-test subjects go back to nothing,
    // at once and on any thread; answers to calls begun before are not written back. Called at
    // logout, so the next student never inherits the previous one's study level or results.
    std::function<void()> clearUserData;

    // The current model; readable from any thread.
    std::optional<UserProfileModel> profile() const { return userProfile.value(); }
    // Present models only, each differing from the one before it.
    reactive::AnyPublisher<UserProfileModel, reactive::Never> profilePublisher() const;

    static constexpr const char* searchCriteriaCacheFilename = "search.criteria.cache";

    static UserProfileService live(Network network, Monitoring monitoring, FileClient fileClient,
                                   KeychainClient keychain);
};

}  // namespace kestrova
