// The live profile service over the request pipeline, the app-group files and the keychain.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <tuple>
#include <string>
#include <type_traits>
#include <vector>

#include "NetworkKit/ConnectionFailure.h"
#include "UserProfileService/UserProfileService.h"
#include "monitoring/ServiceReporter.h"
#include "platform/reactive/Deferred.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"
#include "platform/reactive/Result.h"

namespace kestrova {

namespace {

using reactive::AnyPublisher;
using reactive::Just;
using reactive::Never;
using reactive::Unit;
using ProfileSubject = reactive::CurrentValueSubject<std::optional<UserProfileModel>>;
using InnoTestsSubject = reactive::CurrentValueSubject<std::optional<InnoTestsResult>>;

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

UserProfileServiceError serviceError(const NetworkError& error) { return UserProfileServiceError::of(error); }

template <class T>
AnyPublisher<T, UserProfileServiceError> request(const Network& network, const FailureReporter& report,
                                                 const Route& route) {
    return network.apiRequest<T>(route).mapError([report](const NetworkError& error) {
        report(error);
        return serviceError(error);
    });
}

// A create she corrected after earlier sends lost their answer names their keys, in the header
// the platform reads them from (comma-separated); without any, the route as it is.
Route replacingKeys(const Route& route, const std::vector<foundation::UUID>& keys) {
    if (keys.empty()) return route;
    std::string list;
    for (const auto& key : keys) list += (list.empty() ? "" : ", ") + key.uuidString();
    auto headers = route.headers().value_or(http::HTTPHeaders{});
    headers.set("Replaces-Idempotency-Key", list);
    return Route(route.base(), route.path(), route.method(), headers, route.task(), route.redirect());
}

AnyPublisher<Unit, UserProfileServiceError> requestIgnoringBody(const Network& network, const FailureReporter& report,
                                                                const Route& route) {
    return network.apiRequest(route).mapError([report](const NetworkError& error) {
        report(error);
        return serviceError(error);
    });
}

// Writes the signed-in student's subjects. Clearing starts a new generation: an answer to a
// call subscribed in an earlier one (the previous student's) is handed to its caller but no
// longer written. The lock makes the check and the write one step against a clear; it is
// recursive because subscribers run inside `send` and may call back into the service.
class SubjectWriter {
public:
    using Ticket = std::uint64_t;

    SubjectWriter(ProfileSubject profile, InnoTestsSubject innoTests)
        : profile_(std::move(profile)), innoTests_(std::move(innoTests)), state_(std::make_shared<State>()) {}

    Ticket ticket() const {
        std::lock_guard lock(state_->mutex);
        return state_->generation;
    }
    void sendProfile(Ticket ticket, const UserProfileModel& model) const {
        std::lock_guard lock(state_->mutex);
        if (ticket == state_->generation) profile_.send(model);
    }
    // The answered profile becomes the current model, keeping the study level of the model
    // current when the answer arrives.
    void sendKeepingStudyLevel(Ticket ticket, const UserProfile& profile) const {
        std::lock_guard lock(state_->mutex);
        if (ticket != state_->generation) return;
        const auto current = profile_.value();
        profile_.send(UserProfileModel(profile, current ? current->studyLevel() : std::nullopt));
    }
    void sendInnoTests(Ticket ticket, const InnoTestsResult& result) const {
        std::lock_guard lock(state_->mutex);
        if (ticket == state_->generation) innoTests_.send(result);
    }
    void clear() const {
        std::lock_guard lock(state_->mutex);
        ++state_->generation;
        profile_.send(std::nullopt);
        innoTests_.send(std::nullopt);
    }

private:
    struct State {
        std::recursive_mutex mutex;
        Ticket generation = 0;
    };
    ProfileSubject profile_;
    InnoTestsSubject innoTests_;
    std::shared_ptr<State> state_;
};

// The ticket is taken when the call is subscribed, so a publisher made before a clear but
// subscribed after it belongs to the new student.
template <class Output, class Failure, class Make>
AnyPublisher<Output, Failure> withTicket(const SubjectWriter& writer, Make make) {
    return AnyPublisher<Output, Failure>(reactive::Deferred([writer, make] { return make(writer.ticket()); }));
}

// Two calls sent side by side whose outcome is known only once both have answered: the first
// failure (of the first call, when both fail) fails the pair after the other call ended.
template <class A, class B>
AnyPublisher<std::tuple<A, B>, UserProfileServiceError> bothAnswered(const AnyPublisher<A, UserProfileServiceError>& a,
                                                                     const AnyPublisher<B, UserProfileServiceError>& b) {
    using Error = UserProfileServiceError;
    const auto settled = [](const auto& call) {
        using T = typename std::decay_t<decltype(call)>::OutputType;
        using R = reactive::Result<T, Error>;
        return call.map([](const T& value) { return R::success(value); })
            .catchError([](const Error& error) { return reactive::Just<R>(R::failure(error)); });
    };
    return settled(a).zip(settled(b)).template setFailureType<Error>().flatMap(
        [](const std::tuple<reactive::Result<A, Error>, reactive::Result<B, Error>>& both)
            -> AnyPublisher<std::tuple<A, B>, Error> {
            const auto& [first, second] = both;
            if (first.isFailure()) return reactive::Fail<std::tuple<A, B>, Error>(first.error());
            if (second.isFailure()) return reactive::Fail<std::tuple<A, B>, Error>(second.error());
            return reactive::Just(std::tuple<A, B>(first.value(), second.value())).template setFailureType<Error>();
        });
}

template <class Failure>
AnyPublisher<UserProfile, Failure> keepingStudyLevel(const AnyPublisher<UserProfile, Failure>& answer,
                                                     const SubjectWriter& writer) {
    return withTicket<UserProfile, Failure>(writer, [answer, writer](SubjectWriter::Ticket ticket) {
        return answer.map([writer, ticket](const UserProfile& profile) {
            writer.sendKeepingStudyLevel(ticket, profile);
            return profile;
        });
    });
}

}  // namespace

UserProfileServiceError UserProfileServiceError::of(const NetworkError& error) {
    if (kestrova::isUnknownOutcome(error)) return unknownOutcome();
    if (error.statusCode() == 404) return notFound();
    if (kestrova::isIdempotencyKeyReused(error)) return keyReused();
    if (kestrova::isConnectionFailure(error)) return unanswered();
    return kestrova::isUnanswered(error) ? notHandledNow() : unknown();
}

SetTalentStatusError SetTalentStatusError::of(const NetworkError& error) {
    if (kestrova::isUnknownOutcome(error)) return unknownOutcome();
    SetTalentStatusError mapped = error.statusCode() == 403 ? shortlistDisabled() : unknown();
    mapped.unanswered_ = kestrova::isUnanswered(error);
    return mapped;
}

reactive::AnyPublisher<UserProfileModel, reactive::Never> UserProfileService::profilePublisher() const {
    return userProfile.compactMap([](const std::optional<UserProfileModel>& model) { return model; })
        .removeDuplicates();
}

UserProfileService UserProfileService::live(Network network, Monitoring monitoring, FileClient fileClient,
                                            KeychainClient keychain) {
    const FailureReporter report{std::move(monitoring)};
    InnoTestsSubject innoTests{std::nullopt};
    UserProfileService service;
    const ProfileSubject subject = service.userProfile;
    const SubjectWriter writer(subject, innoTests);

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
        // The names are in the language the network asks in: the file is tagged with that very
        // Accept-Language, and one asked in another is treated as missing. One file, not one per
        // language, so a change of language replaces it rather than leaving the other behind.
        const std::string language = network.acceptLanguage;
        const auto fetch = [network, report, fileClient, file, language]() {
            return request<AvailableSearchCriteria>(network, report, user_profile_routes::getAvailableSearchCriteria())
                .flatMap([fileClient, file, language](const AvailableSearchCriteria& criteria) {
                    // The answer is handed on once the write has ended, whether it worked or not.
                    return fileClient.saveTo(criteria, file, language)
                        .map([criteria](const Unit&) { return criteria; })
                        .replaceError(criteria)
                        .setFailureType<UserProfileServiceError>();
                });
        };
        return fileClient.numberOfDaySinceLastUpdate(file)
            .setFailureType<UserProfileServiceError>()
            .flatMap([fileClient, file, language, fetch](std::int64_t days)
                         -> AnyPublisher<AvailableSearchCriteria, UserProfileServiceError> {
                if (days >= kCriteriaCacheDays) return fetch();
                // A recent file that cannot be read is treated as missing, so a damaged cache
                // cannot keep the criteria screens failing for days.
                return fileClient.loadFrom<AvailableSearchCriteria>(file, language).catchError(
                    [fetch](const FileClient::Error&) { return fetch(); });
            });
    };

    service.upsertExperience = [network, report, writer](const UpsertExperienceForm& form,
                                                         const std::optional<foundation::UUID>& createKey,
                                                         const std::vector<foundation::UUID>& replacedKeys) {
        auto route = replacingKeys(user_profile_routes::upsertExperience(form), replacedKeys);
        if (createKey) route = route.carryingIdempotencyKey(*createKey);
        return keepingStudyLevel(
            request<UserProfileServiceResponse>(network, report, route)
                .map([](const UserProfileServiceResponse& answer) { return answer.profile; }),
            writer);
    };
    service.deleteExperience = [network, report, writer](const foundation::UUID& id) {
        return keepingStudyLevel(request<UserProfileServiceResponse>(
                                     network, report, user_profile_routes::deleteExperience(DeleteExperienceForm{id}))
                                     .map([](const UserProfileServiceResponse& answer) { return answer.profile; }),
                                 writer);
    };
    service.cvdrop = [network, report, writer](const CvdropForm& form) {
        return keepingStudyLevel(request<UserProfile>(network, report, user_profile_routes::resumeUpload(form)),
                                 writer);
    };
    service.deleteResume = [network, report, writer]() {
        return keepingStudyLevel(request<UserProfile>(network, report, user_profile_routes::resumeDelete()), writer);
    };
    service.subscribeJobsNewsletter = [network, report, writer]() {
        return keepingStudyLevel(
            request<UserProfileServiceResponse>(network, report, user_profile_routes::subscribeJobsNewsletter())
                .map([](const UserProfileServiceResponse& answer) { return answer.profile; }),
            writer);
    };
    service.unsubscribeJobsNewsletter = [network, report, writer]() {
        return keepingStudyLevel(
            request<UserProfileServiceResponse>(network, report, user_profile_routes::unsubscribeJobsNewsletter())
                .map([](const UserProfileServiceResponse& answer) { return answer.profile; }),
            writer);
    };
    service.setTalentStatus = [network, report, writer](const SetTalentStatusForm& form) {
        return keepingStudyLevel(network.apiRequest<UserProfile>(user_profile_routes::setTalentStatus(form))
                                     .mapError([report](const NetworkError& error) {
                                         report(error);
                                         return SetTalentStatusError::of(error);
                                     }),
                                 writer);
    };
    service.setSearchCriteria = [network, report, writer](const SetSearchCriteriaForm& form) {
        return keepingStudyLevel(request<UserProfile>(network, report, user_profile_routes::setSearchCriteria(form)),
                                 writer);
    };
    service.setLanguages = [network, report, writer](const std::vector<SpeakLanguage>& languages) {
        return keepingStudyLevel(request<UserProfile>(network, report, user_profile_routes::setLanguages(languages)),
                                 writer);
    };
    service.updateProfile = [network, report, writer](const UpdateProfileFormWrapper& wrapper) {
        const StudyLevel level = wrapper.studyLevel;
        // Either call failing fails the update, but only once both are answered: a failure that
        // cancelled the other call would leave its effect on the server unknown, and a caller that
        // reads the profile back after the failure could read it before that half landed.
        const auto answers =
            bothAnswered(requestIgnoringBody(network, report, user_profile_routes::updateUserStudyLevel(
                                                                  UpdateStudyLevelForm{level.id.uuidString()})),
                         request<UserProfile>(network, report, user_profile_routes::updateProfile(wrapper.form)));
        return withTicket<UserProfileModel, UserProfileServiceError>(writer, [answers, writer, level](auto ticket) {
            return answers.map([writer, ticket, level](const std::tuple<Unit, UserProfile>& both) {
                UserProfileModel model(std::get<1>(both), level);
                writer.sendProfile(ticket, model);
                return model;
            });
        });
    };
    service.getProfile = [network, report, writer, studyLevel]() {
        const auto answers = studyLevel.zip(request<UserProfile>(network, report, user_profile_routes::getProfile()));
        return withTicket<UserProfile, UserProfileServiceError>(writer, [answers, writer](auto ticket) {
            return answers.map([writer, ticket](const std::tuple<std::optional<StudyLevel>, UserProfile>& both) {
                writer.sendProfile(ticket, UserProfileModel(std::get<1>(both), std::get<0>(both)));
                return std::get<1>(both);
            });
        });
    };
    service.confirmUser = [network, report, writer, studyLevel](const ConfirmUserForm& form) {
        const auto confirmed = request<UserProfile>(network, report, user_profile_routes::confirmUser(form));
        return withTicket<UserProfile, UserProfileServiceError>(writer, [confirmed, writer, studyLevel](auto ticket) {
            return confirmed.flatMap([writer, ticket, studyLevel](const UserProfile& profile) {
                return studyLevel.map([writer, ticket, profile](const std::optional<StudyLevel>& level) {
                    UserProfileModel model(profile, level);
                    writer.sendProfile(ticket, model);
                    return model.toUserProfile();
                });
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
    service.syncInnoTests = [network, report, subject, writer]() {
        const auto ticket = writer.ticket();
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
        return orlenna.zip(tavin).map([writer, ticket](const std::tuple<OrlennaState, TavinState>& states) {
            writer.sendInnoTests(ticket, InnoTestsResult{std::get<0>(states), std::get<1>(states)});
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
    service.clearUserData = [writer]() { writer.clear(); };
    return service;
}

}  // namespace kestrova
