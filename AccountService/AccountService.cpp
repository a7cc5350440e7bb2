#include "AccountService/AccountService.h"

#include <map>
#include <memory>
#include <mutex>

#include "AccountService/AccountConstants.h"
#include "AccountService/AccountRoutes.h"
#include "NetworkKit/AuthenticationRecords.h"
#include "NetworkKit/ConnectionFailure.h"
#include "monitoring/ServiceReporter.h"
#include "platform/foundation/URLComponents.h"
#include "platform/logging/Labelled.h"
#include "platform/reactive/Deferred.h"
#include "platform/reactive/Empty.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"

namespace kestrova {

namespace {

using reactive::AnyPublisher;
using reactive::Unit;
using SessionPublisher = AnyPublisher<RetrieveSessionResponse, RetrieveSessionError>;

// An account SignUp created whose later steps have not all gone through: its token (in memory
// only, never logged) and whether the keychain holds it already.
struct CreatedAccount {
    SignUpForm form;
    TokenData token;
    bool saved = false;
};

// The created accounts by e-mail address, until their sign-up has gone through. Touched from the
// response queue while another call may read it.
class CreatedAccounts {
public:
    std::optional<CreatedAccount> find(const std::string& email) {
        std::lock_guard lock(mutex_);
        const auto found = accounts_.find(email);
        if (found == accounts_.end()) return std::nullopt;
        return found->second;
    }
    void remember(const std::string& email, CreatedAccount account) {
        std::lock_guard lock(mutex_);
        accounts_[email] = std::move(account);
    }
    void markSaved(const std::string& email) {
        std::lock_guard lock(mutex_);
        if (const auto found = accounts_.find(email); found != accounts_.end()) found->second.saved = true;
    }
    void forget(const std::string& email) {
        std::lock_guard lock(mutex_);
        accounts_.erase(email);
    }

private:
    std::mutex mutex_;
    std::map<std::string, CreatedAccount> accounts_;
};

// The sign-ups sent whose answer never came (a time-out, a lost connection), by e-mail address: the
// platform may have created the account all the same, so the next SignUp of the same form carries
// the same key and is answered as the first send was. The key stands for the form first sent with
// it: a form edited in between (another password) first settles that send (see signUp).
class PendingSignUps {
public:
    struct Pending {
        foundation::UUID key;
        SignUpForm form;
    };
    Pending take(const SignUpForm& form) {
        std::lock_guard lock(mutex_);
        return pending_.try_emplace(form.email, Pending{foundation::UUID::random(), form}).first->second;
    }
    // The send with `key` got a definite answer: the next SignUp for the address is a new one.
    void settle(const std::string& email, const foundation::UUID& key) {
        std::lock_guard lock(mutex_);
        if (const auto found = pending_.find(email); found != pending_.end() && found->second.key == key) pending_.erase(found);
    }

private:
    std::mutex mutex_;
    std::map<std::string, Pending> pending_;
};

// Written from the response queue while another call may read it.
struct ScopeCache {
    std::mutex mutex;
    std::optional<bool> answer;
};

struct ScopeFailure {};

TokenData tokenData(const AuthenticateResponse& r) { return {r.accessToken, r.refreshToken, r.tokenType, r.expiresIn}; }

std::string keychainText(const KeychainAccessorError& error) {
    // The status text only: a keychain error never holds the token itself.
    return error.what();
}

// Later items replace earlier ones; an item without a value removes the name.
std::map<std::string, std::string> queryMap(const foundation::URL& url) {
    std::map<std::string, std::string> map;
    const auto items = foundation::URLComponents::fromURL(url).queryItems();
    if (!items) return map;
    for (const auto& item : *items) {
        if (item.value) map[item.name] = *item.value;
        else map.erase(item.name);
    }
    return map;
}

}  // namespace

bool redirectAnswersState(const foundation::URL& redirectURL, const foundation::UUID& state) {
    const auto query = queryMap(redirectURL);
    const auto returnedState = query.find("state");
    return returnedState != query.end() && returnedState->second == state.uuidString();
}

AccountService AccountService::live(Network network, Monitoring monitoring, KeychainClient keychain) {
    const logging::Logger logger = logging::labelled(monitoring.logger, "AccountService");

    const ServiceReporter reporter(monitoring, "AccountService");
    auto reportDecodingFailure = [reporter](const NetworkError& error) {
        reporter.reportDecodingFailure(error, {"Decoding failed", {}, "error_details"});
    };

    auto checkAccount = [network, logger](const std::string& token,
                                          const std::optional<SchoolAutoComplete>& school) -> SessionPublisher {
        return network.apiRequest(Route::tokenToSession(TokenToSessionForm{token}))
            .map([](const Unit&) { return RetrieveSessionResponse::ok(); })
            .catchError([network, logger, token, school](const NetworkError& error) -> SessionPublisher {
                const TokenToSessionError mapped = tokenToSessionError(error);
                if (mapped != TokenToSessionError::accountNotFound) {
                    logger.error("token to session API call failed in checkAccount exist",
                                 {{"error", describe(mapped)}});
                    return reactive::Fail<RetrieveSessionResponse, RetrieveSessionError>(
                        RetrieveSessionError::tokenToSession(mapped).connectionFailure(isConnectionFailure(error)));
                }
                logger.info("account not found");
                return network.template apiRequest<UserInfoConnect>(account_routes::userInfo(token))
                    .mapError([](const NetworkError& failure) {
                        return RetrieveSessionError::userinfoFailed().connectionFailure(isConnectionFailure(failure));
                    })
                    .flatMap([network, school](const UserInfoConnect& info) -> SessionPublisher {
                        if (school) {
                            return reactive::Just(RetrieveSessionResponse::accountNotCreated(info, *school))
                                .setFailureType<RetrieveSessionError>();
                        }
                        const auto form = SearchSchoolForm::make("", SearchSchoolScope::publicAndCC, info.organization);
                        return network.template apiRequest<SearchSchoolResponse>(account_routes::searchSchools(form))
                            .mapError([](const NetworkError& failure) {
                                return RetrieveSessionError::userinfoFailed().connectionFailure(
                                    isConnectionFailure(failure));
                            })
                            .flatMap([info](const SearchSchoolResponse& answer) -> SessionPublisher {
                                // No school found: finish without a value.
                                if (answer.schools.empty()) {
                                    return reactive::Empty<RetrieveSessionResponse, RetrieveSessionError>();
                                }
                                return reactive::Just(RetrieveSessionResponse::accountNotCreated(info, answer.schools.front()))
                                    .setFailureType<RetrieveSessionError>();
                            });
                    });
            });
    };

    AccountService service;

    service.retrieveSession = [network, logger, save = keychain.save, checkAccount](
                                  const foundation::URL& redirectURL, const foundation::UUID& state,
                                  const std::optional<SchoolAutoComplete>& school) -> SessionPublisher {
        const auto query = queryMap(redirectURL);
        const auto code = query.find("code");
        if (code == query.end() || !redirectAnswersState(redirectURL, state)) {
            logger.error("retrieve session state mismatch");
            return reactive::Fail<RetrieveSessionResponse, RetrieveSessionError>(RetrieveSessionError::stateMismatch());
        }
        return network.apiRequest<AuthenticateResponse>(account_routes::getToken(GetTokenForm::make(code->second)))
            .mapError([logger](const NetworkError& error) {
                logger.error("get token API call failed in retreive session", {{"error", describe(error)}});
                return RetrieveSessionError::getToken(authenticateError(error));
            })
            .flatMap([save, logger](const AuthenticateResponse& answer) {
                return save(tokenData(answer))
                    .mapError([logger](const KeychainAccessorError& error) {
                        logger.error("save to token failed in retreive session", {{"error", keychainText(error)}});
                        return RetrieveSessionError::keychain(error);
                    })
                    .map([answer](const Unit&) { return answer; });
            })
            .flatMap([checkAccount, school](const AuthenticateResponse& answer) {
                return checkAccount(answer.accessToken, school);
            });
    };

    service.checkSession = [getToken = keychain.getToken, checkAccount]() -> SessionPublisher {
        return getToken()
            .mapError([](const KeychainAccessorError& error) { return RetrieveSessionError::keychain(error); })
            .flatMap([checkAccount](const TokenData& token) { return checkAccount(token.accessToken, std::nullopt); });
    };

    service.updateSession = [network, logger, monitoring,
                             getToken = keychain.getToken](const CompleteAccountForm& form) {
        using Result = AnyPublisher<Unit, UpdateSessionError>;
        return getToken()
            .catchError([logger, monitoring](const KeychainAccessorError& error) {
                logger.error("Cannot get token from keychain during updateSession");
                if (monitoring.notifyError) monitoring.notifyError(error);
                return reactive::Fail<TokenData, UpdateSessionError>(UpdateSessionError::Kind::tokenError);
            })
            .flatMap([network, form](const TokenData& token) -> Result {
                return network.apiRequest(account_routes::session(SessionForm::make(token.accessToken, form)))
                    .mapError([](const NetworkError& error) { return UpdateSessionError(error); });
            });
    };

    auto cache = std::make_shared<ScopeCache>();
    service.shouldUpdateScope = [network, getToken = keychain.getToken, cache]() -> AnyPublisher<bool, reactive::Never> {
        // Read when called: after one answer no request or keychain read is made again.
        {
            std::lock_guard lock(cache->mutex);
            if (cache->answer) return reactive::Just(*cache->answer);
        }
        return getToken()
            .mapError([](const KeychainAccessorError&) { return ScopeFailure{}; })
            .flatMap([network](const TokenData& token) {
                return network.apiRequest<IntrospectionModel>(account_routes::introspection(token.accessToken))
                    .mapError([](const NetworkError&) { return ScopeFailure{}; });
            })
            .map([cache](const IntrospectionModel& model) {
                const auto& required = account_constants::requiredScopes;
                bool differs = model.scope.size() != required.size();
                for (std::size_t i = 0; !differs && i < required.size(); ++i) differs = model.scope[i] != required[i];
                // Two calls made before the first answer both ask; the later answer wins.
                std::lock_guard lock(cache->mutex);
                cache->answer = differs;
                return differs;
            })
            .replaceError(false);
    };

    service.verifyEmail = [network, reportDecodingFailure](const std::string& email, const std::string& school) {
        return network.apiRequest<VerifyEmailResponse>(account_routes::emailLookup(email, school))
            .mapError([reportDecodingFailure](const NetworkError& error) {
                reportDecodingFailure(error);
                return AccountServiceError::unknown();
            });
    };

    service.searchSchools = [network, reportDecodingFailure](const std::string& name, SearchSchoolScope scope) {
        return network
            .apiRequest<SearchSchoolResponse>(account_routes::searchSchools(SearchSchoolForm::make(name, scope, std::nullopt)))
            .map([](const SearchSchoolResponse& answer) { return answer.schools; })
            .mapError([reportDecodingFailure](const NetworkError& error) {
                reportDecodingFailure(error);
                return AccountServiceError::unknown();
            });
    };

    service.getCourses = [network, reportDecodingFailure](const foundation::UUID& schoolId,
                                                          const std::optional<std::string>& name) {
        const GetCoursesForm form{name, std::nullopt, 20, schoolId};
        return network.apiRequest<GetCoursesResponse>(account_routes::getCourses(form))
            .mapError([reportDecodingFailure](const NetworkError& error) {
                reportDecodingFailure(error);
                return AccountServiceError::unknown();
            });
    };

    service.deleteProfile = [network, reportDecodingFailure]() {
        return network.apiRequest(account_routes::deleteProfile()).mapError([reportDecodingFailure](const NetworkError& error) {
            reportDecodingFailure(error);
            return isUnknownOutcome(error) ? AccountServiceError::unknownOutcome() : AccountServiceError::unknown();
        });
    };

    service.sendConfirmationEmail = [network](const std::string& token) {
        return network.apiRequest(account_routes::sendConfirmationEmail(token)).mapError([](const NetworkError& error) {
            return SendConfirmationEmailError(error);
        });
    };

    auto created = std::make_shared<CreatedAccounts>();
    // The steps after the creation, from the first one that has not gone through for the address.
    auto completeSignUp = [network, save = keychain.save, created](const std::string& email,
                                                                    const CreatedAccount& account) -> AnyPublisher<Unit, SignUpError> {
        using Result = AnyPublisher<Unit, SignUpError>;
        auto webSession = [network, created, email, token = account.token.accessToken](const Unit&) -> Result {
            return network.apiRequest(Route::tokenToSession(TokenToSessionForm{token}))
                .mapError([](const NetworkError& error) { return SignUpError::tokenToSession(tokenToSessionError(error)); })
                .map([created, email](const Unit&) {
                    created->forget(email);
                    return Unit{};
                });
        };
        if (account.saved) return webSession(Unit{});
        return save(account.token)
            .mapError([](const KeychainAccessorError& error) { return SignUpError::keychain(error); })
            .map([created, email](const Unit&) {
                created->markSaved(email);
                return Unit{};
            })
            .flatMap(webSession);
    };
    auto pending = std::make_shared<PendingSignUps>();
    // One send of a sign-up with the key it carries: its answer settles the key, a lost one keeps it.
    auto sendSignUp = [network, created, completeSignUp, pending](const SignUpForm& form,
                                                                  const foundation::UUID& key) -> AnyPublisher<Unit, SignUpError> {
        return network.apiRequest<AuthenticateResponse>(account_routes::signUp(form).carryingIdempotencyKey(key))
            .mapError([pending, email = form.email, key](const NetworkError& error) {
                // A key refused as first sent with another form is still that form's: kept too.
                if (!isUnknownOutcome(error) && !isIdempotencyKeyReused(error)) pending->settle(email, key);
                return SignUpError(error);
            })
            .flatMap([created, completeSignUp, pending, form, key](const AuthenticateResponse& answer) {
                const auto& email = form.email;
                pending->settle(email, key);
                // Kept with this form, which the screen now shows locked and sends again to
                // resume a later step.
                const CreatedAccount account{form, tokenData(answer), false};
                created->remember(email, account);
                return completeSignUp(email, account);
            });
    };
    service.signUp = [network, created, completeSignUp, pending, sendSignUp](const SignUpForm& form) {
        return AnyPublisher<Unit, SignUpError>(
            reactive::Deferred([network, created, completeSignUp, pending, sendSignUp, form]() -> AnyPublisher<Unit, SignUpError> {
                // Created already from this very form, a later step failed: sending SignUp again could
                // only answer that the address is taken. A form that differs (another password, other
                // names) is not what the account holds: it is sent, and the platform's refusal says so
                // rather than the difference being dropped.
                if (const auto account = created->find(form.email); account && account->form == form) {
                    return completeSignUp(form.email, *account);
                }
                const auto sent = pending->take(form);
                if (sent.form == form) return sendSignUp(form, sent.key);
                // Another form after the first send's answer was lost: the platform may hold an
                // account made from the first. That send is settled first, by sending it again as it
                // was. When it made the account, the account holds its password: the other form is
                // not sent (it could only be told the address is taken), and she is told that the
                // account was made from what she sent first, which the next tap goes on with. When
                // it was refused, the new form is a sign-up of its own, with a key of its own.
                auto lost = std::make_shared<bool>(false);
                return network.apiRequest<AuthenticateResponse>(account_routes::signUp(sent.form).carryingIdempotencyKey(sent.key))
                    .mapError([pending, lost, email = form.email, key = sent.key](const NetworkError& error) {
                        *lost = isUnknownOutcome(error) || isIdempotencyKeyReused(error);
                        if (!*lost) pending->settle(email, key);
                        return SignUpError(error);
                    })
                    .flatMap([created, pending, first = sent.form, key = sent.key](const AuthenticateResponse& answer) {
                        pending->settle(first.email, key);
                        created->remember(first.email, CreatedAccount{first, tokenData(answer), false});
                        return AnyPublisher<Unit, SignUpError>(reactive::Fail<Unit, SignUpError>(SignUpError::keptAsFirstSent(first)));
                    })
                    .catchError([pending, sendSignUp, lost, form](const SignUpError& error) -> AnyPublisher<Unit, SignUpError> {
                        if (*lost || error.kind() == SignUpError::Kind::keptAsFirstSent) {
                            return reactive::Fail<Unit, SignUpError>(error);
                        }
                        return sendSignUp(form, pending->take(form).key);
                    });
            }));
    };

    return service;
}

}  // namespace kestrova
