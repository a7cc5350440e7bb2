// The live profile service over the request pipeline, the app-group files and the keychain.
#include <chrono>
#include <memory>

#include "UserProfileService/UserProfileService.h"
#include "monitoring/ServiceReporter.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"

namespace kestrova {

namespace {

using reactive::AnyPublisher;
using reactive::Just;
using reactive::Never;
using reactive::Unit;
using ProfileSubject = reactive::CurrentValueSubject<std::optional<UserProfileModel>>;

constexpr std::int64_t kCriteriaCacheDays = 8;

// Decoding failures are reported and logged; every other failure is silent. The entries name the
// service's factory as their place of origin rather than this file's line, so every operation's
// decoding failure reads the same in the logs.
struct FailureReporter {
    explicit FailureReporter(Monitoring monitoring) : reporter(std::move(monitoring), "UserProfileService") {
        reporter.placingEntriesAt("UserProfileService/Live", "live(network:monitoring:fileClient:keychain:)");
    }
    ServiceReporter reporter;

    void operator()(const NetworkError& error) const {
        reporter.reportDecodingFailure(error, {"decoding failed", {}, "error"});
    }
    // The journey-status read only notifies.
    void notifyOnly(const NetworkError& error) const { reporter.notifyDecodingFailure(error); }
};

template <class T>
AnyPublisher<T, UserProfileServiceError> request(const Network& network, const FailureReporter& report,
                                                 const Route& route) {
    return network.apiRequest<T>(route).mapError([report](const NetworkError& error) {
        report(error);
        return UserProfileServiceError::unknown();
    });
}

AnyPublisher<Unit, UserProfileServiceError> requestIgnoringBody(const Network& network, const FailureReporter& report,
                                                                const Route& route) {
    return network.apiRequest(route).mapError([report](const NetworkError& error) {
        report(error);
        return UserProfileServiceError::unknown();
    });
}

// The answered profile becomes the current model, keeping the study level of the model current
// when the answer arrives.
template <class Failure>
AnyPublisher<UserProfile, Failure> keepingStudyLevel(const AnyPublisher<UserProfile, Failure>& answer,
                                                     const ProfileSubject& subject) {
    return answer.map([subject](const UserProfile& profile) {
        const auto current = subject.value();
        subject.send(UserProfileModel(profile, current ? current->studyLevel() : std::nullopt));
        return profile;
    });
}

}  // namespace

reactive::AnyPublisher<UserProfileModel, reactive::Never> UserProfileService::profilePublisher() const {
    return userProfile.compactMap([](const std::optional<UserProfileModel>& model) { return model; })
        .removeDuplicates();
}

UserProfileService UserProfileService::live(Network network, Monitoring monitoring, FileClient fileClient,
                                            KeychainClient keychain) {
    const FailureReporter report{std::move(monitoring)};
    reactive::CurrentValueSubject<std::optional<InnoTestsResult>> innoTests{std::nullopt};
    UserProfileService service;
    const ProfileSubject subject = service.userProfile;

    // Every subscription sends its own GetUserStudyLevel: the pipeline's publishers are cold.
    const AnyPublisher<std::optional<StudyLevel>, UserProfileServiceError> studyLevel =
        network.apiRequest<GetStudyLevelResponse>(user_profile_routes::getUserStudyLevel())
            .map([](const GetStudyLevelResponse& answer) { return std::optional<StudyLevel>(answer.studyLevel); })
            .catchError([report](const NetworkError& error) {
                report(error);
                return Just<std::optional<StudyLevel>>(std::nullopt).setFailureType<UserProfileServiceError>();
            });

    service.innoTestsResult = innoTests.eraseToAnyPublisher();

    service.getSearchCriteria = [network, report, fileClient]() {
        const std::string file = searchCriteriaCacheFilename;
        const auto fetch = [network, report, fileClient, file]() {
            return request<AvailableSearchCriteria>(network, report, user_profile_routes::getAvailableSearchCriteria())
                .flatMap([fileClient, file](const AvailableSearchCriteria& criteria) {
                    // The answer is handed on once the write has ended, whether it worked or not.
                    return fileClient.saveTo(criteria, file)
                        .map([criteria](const Unit&) { return criteria; })
                        .replaceError(criteria)
                        .setFailureType<UserProfileServiceError>();
                });
        };
        return fileClient.numberOfDaySinceLastUpdate(file)
            .setFailureType<UserProfileServiceError>()
            .flatMap([fileClient, file, fetch](std::int64_t days) -> AnyPublisher<AvailableSearchCriteria,
                                                                                  UserProfileServiceError> {
                if (days >= kCriteriaCacheDays) return fetch();
                // A recent file that cannot be read is treated as missing, so a damaged cache
                // cannot keep the criteria screens failing for days.
                return fileClient.loadFrom<AvailableSearchCriteria>(file).catchError(
                    [fetch](const FileClient::Error&) { return fetch(); });
            });
    };

    service.upsertExperience = [network, report, subject](const UpsertExperienceForm& form) {
        return keepingStudyLevel(
            request<UserProfileServiceResponse>(network, report, user_profile_routes::upsertExperience(form))
                .map([](const UserProfileServiceResponse& answer) { return answer.profile; }),
            subject);
    };
    service.deleteExperience = [network, report, subject](const foundation::UUID& id) {
        return keepingStudyLevel(request<UserProfileServiceResponse>(
                                     network, report, user_profile_routes::deleteExperience(DeleteExperienceForm{id}))
                                     .map([](const UserProfileServiceResponse& answer) { return answer.profile; }),
                                 subject);
    };
    service.cvdrop = [network, report, subject](const CvdropForm& form) {
        return keepingStudyLevel(request<UserProfile>(network, report, user_profile_routes::resumeUpload(form)),
                                 subject);
    };
    service.deleteResume = [network, report, subject]() {
        return keepingStudyLevel(request<UserProfile>(network, report, user_profile_routes::resumeDelete()), subject);
    };
    service.subscribeJobsNewsletter = [network, report, subject]() {
        return keepingStudyLevel(
            request<UserProfileServiceResponse>(network, report, user_profile_routes::subscribeJobsNewsletter())
                .map([](const UserProfileServiceResponse& answer) { return answer.profile; }),
            subject);
    };
    service.unsubscribeJobsNewsletter = [network, report, subject]() {
        return keepingStudyLevel(
            request<UserProfileServiceResponse>(network, report, user_profile_routes::unsubscribeJobsNewsletter())
                .map([](const UserProfileServiceResponse& answer) { return answer.profile; }),
            subject);
    };
    service.setTalentStatus = [network, report, subject](const SetTalentStatusForm& form) {
        return keepingStudyLevel(network.apiRequest<UserProfile>(user_profile_routes::setTalentStatus(form))
                                     .mapError([report](const NetworkError& error) {
                                         report(error);
                                         return error.statusCode() == 403 ? SetTalentStatusError::shortlistDisabled()
                                                                          : SetTalentStatusError::unknown();
                                     }),
                                 subject);
    };
    service.setSearchCriteria = [network, report, subject](const SetSearchCriteriaForm& form) {
        return keepingStudyLevel(request<UserProfile>(network, report, user_profile_routes::setSearchCriteria(form)),
                                 subject);
    };
    service.setLanguages = [network, report, subject](const std::vector<SpeakLanguage>& languages) {
        return keepingStudyLevel(request<UserProfile>(network, report, user_profile_routes::setLanguages(languages)),
                                 subject);
    };
    service.updateProfile = [network, report, subject](const UpdateProfileFormWrapper& wrapper) {
        const StudyLevel level = wrapper.studyLevel;
        return requestIgnoringBody(network, report,
                                   user_profile_routes::updateUserStudyLevel(
                                       UpdateStudyLevelForm{level.id.uuidString()}))
            .zip(request<UserProfile>(network, report, user_profile_routes::updateProfile(wrapper.form)))
            .map([subject, level](const std::tuple<Unit, UserProfile>& answers) {
                UserProfileModel model(std::get<1>(answers), level);
                subject.send(model);
                return model;
            });
    };
    service.getProfile = [network, report, subject, studyLevel]() {
        return studyLevel.zip(request<UserProfile>(network, report, user_profile_routes::getProfile()))
            .map([subject](const std::tuple<std::optional<StudyLevel>, UserProfile>& answers) {
                subject.send(UserProfileModel(std::get<1>(answers), std::get<0>(answers)));
                return std::get<1>(answers);
            });
    };
    service.confirmUser = [network, report, subject, studyLevel](const ConfirmUserForm& form) {
        return request<UserProfile>(network, report, user_profile_routes::confirmUser(form))
            .flatMap([subject, studyLevel](const UserProfile& profile) {
                return studyLevel.map([subject, profile](const std::optional<StudyLevel>& level) {
                    UserProfileModel model(profile, level);
                    subject.send(model);
                    return model.toUserProfile();
                });
            });
    };
    service.setUniversalJourneyStatus = [network, report](UniversalJourneyStatus status) {
        return requestIgnoringBody(network, report, user_profile_routes::setUniversalJourneyStatus(status));
    };
    service.getUniversalJourneyStatus = [network, report]() {
        return network.apiRequest<GetUniversalJourneyStatusResponse>(user_profile_routes::getUniversalJourneyStatus())
            .map([](const GetUniversalJourneyStatusResponse& answer) { return answer.status; })
            .mapError([report](const NetworkError& error) {
                report.notifyOnly(error);
                return error.statusCode() == 404 ? GetUniversalJourneyStatusError::notFilled()
                                                 : GetUniversalJourneyStatusError::unknown();
            });
    };
    service.syncInnoTests = [network, report, subject, innoTests]() {
        // Decided when called, from the model current then.
        const auto current = subject.value();
        const auto* conf = current && current->school().schoolConf ? &current->school().schoolConf->innoSchoolConf
                                                                   : nullptr;
        AnyPublisher<OrlennaState, Never> orlenna = Just(OrlennaState::disabled());
        if (conf != nullptr && conf->isOrlennaAccepted) {
            orlenna = network.apiRequest<GetOrlennaResultResponse>(user_profile_routes::getOrlennaResult())
                          .map([](const GetOrlennaResultResponse& answer) { return OrlennaState::result(answer.result); })
                          .catchError([report](const NetworkError& error) {
                              report(error);
                              return Just(OrlennaState::empty());
                          });
        }
        AnyPublisher<TavinState, Never> tavin = Just(TavinState::disabled());
        if (conf != nullptr && conf->isTavinAccepted) {
            tavin = network.apiRequest<GetTavinResultResponse>(user_profile_routes::getTavinResult())
                        .map([](const GetTavinResultResponse& answer) { return TavinState::result(answer.result); })
                        .catchError([report](const NetworkError& error) {
                            report(error);
                            return Just(TavinState::empty());
                        });
        }
        return orlenna.zip(tavin).map([innoTests](const std::tuple<OrlennaState, TavinState>& states) {
            innoTests.send(InnoTestsResult{std::get<0>(states), std::get<1>(states)});
            return Unit{};
        });
    };
    // The page's URL carries the access token: nothing here logs it or the request.
    service.getInnoTestsRequest = [keychain](const InnoTest& test) {
        return keychain.getToken()
            .mapError([](const KeychainAccessorError&) { return UserProfileServiceError::unknown(); })
            .flatMap([test](const TokenData& token) -> AnyPublisher<http::Request, UserProfileServiceError> {
                const InnoToolsForm form{token.accessToken, true, std::string(redirectionPath(test.destination()))};
                try {
                    const Route route = test.kind() == InnoTest::Kind::orlenna
                                            ? user_profile_routes::orlennaInnoTools(form)
                                            : user_profile_routes::tavinInnoTools(form);
                    return Just(route.asURLRequest()).setFailureType<UserProfileServiceError>();
                } catch (const std::exception&) {
                    return reactive::Fail<http::Request, UserProfileServiceError>(UserProfileServiceError::unknown());
                }
            });
    };
    service.listAvailableStudyLevels = [network, report](const std::string& country, const foundation::UUID& schoolId) {
        return request<ListStudyLevelResponse>(network, report,
                                               user_profile_routes::listAvailableStudyLevels(
                                                   ListAvailableStudyLevelForm{country, schoolId}))
            .map([](const ListStudyLevelResponse& answer) { return answer.studyLevels; });
    };
    return service;
}

}  // namespace kestrova
