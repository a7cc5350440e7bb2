#include "AccountService/AccountService.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "AccountService/AccountConstants.h"
#include "AccountService/AccountRoutes.h"
#include "NetworkKit/AuthenticationRecords.h"
#include "NetworkKit/ConnectionFailure.h"
#include "monitoring/ServiceReporter.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/JSONDecoder.h"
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

// The sign-ups whose outcome is open, by e-mail address. The open one is the form she means now,
// with the key every send of it carries until the platform answers one: a send whose answer was
// lost may have created the account all the same, and the same form sent again is answered as the
// first send was. A form she changed since is a sign-up of its own, with a new key; the one it
// replaced is never sent again, but its key goes with the new send, so that the platform, refusing
// the address as taken, can say the replaced send made the account.
class PendingSignUps {
public:
    struct Send {
        foundation::UUID key;
        SignUpForm form;
    };
    // What a publisher's first subscription took: every later one sends with this key.
    struct Binding {
        std::optional<foundation::UUID> key;
    };
    struct Sending {
        foundation::UUID key;
        std::vector<foundation::UUID> replaces;
    };
    // None when the publisher's own form was replaced since: it is not sent.
    std::optional<Sending> take(const SignUpForm& form, Binding& binding) {
        std::lock_guard lock(mutex_);
        auto& address = pending_[form.email];
        if (!binding.key) {
            if (!address.open || address.open->form != form) {
                if (address.open) {
                    replacedKeys_.insert(address.open->key);
                    address.replaced.push_back(std::move(*address.open));
                }
                address.open = Send{foundation::UUID::random(), form};
            }
            binding.key = address.open->key;
        }
        if (replacedKeys_.contains(*binding.key)) return std::nullopt;
        Sending sending{*binding.key, {}};
        for (const auto& replaced : address.replaced) sending.replaces.push_back(replaced.key);
        return sending;
    }
    // The platform says the replaced send with `made` created the account: its form is what the
    // account holds, and the address's open sign-up again, so that sending it goes on with the
    // account (answered as that send was). None when `made` is none of the replaced sends.
    std::optional<SignUpForm> createdBy(const std::string& email, const foundation::UUID& made) {
        std::lock_guard lock(mutex_);
        const auto found = pending_.find(email);
        if (found == pending_.end()) return std::nullopt;
        auto& replaced = found->second.replaced;
        const auto kept = std::find_if(replaced.begin(), replaced.end(), [&](const Send& send) { return send.key == made; });
        if (kept == replaced.end()) return std::nullopt;
        replacedKeys_.erase(kept->key);
        found->second.open = std::move(*kept);
        replaced.clear();
        return found->second.open->form;
    }
    // The send with `key` created the account: nothing about the address stays open.
    void created(const std::string& email, const foundation::UUID& key) {
        std::lock_guard lock(mutex_);
        if (const auto found = pending_.find(email); found != pending_.end() && found->second.open && found->second.open->key == key)
            pending_.erase(found);
    }
    // The send with `key` was refused for its form: the next sign-up of the address is a new one.
    // The replaced sends stay: a later refusal may still name one of them.
    void refused(const std::string& email, const foundation::UUID& key) {
        std::lock_guard lock(mutex_);
        const auto found = pending_.find(email);
        if (found == pending_.end() || !found->second.open || found->second.open->key != key) return;
        found->second.open.reset();
        if (found->second.replaced.empty()) pending_.erase(found);
    }

private:
    struct Address {
        std::optional<Send> open;
        std::vector<Send> replaced;
    };
    std::mutex mutex_;
    std::map<std::string, Address> pending_;
    // Every key whose form she replaced, outliving its address's settlement: never sent again
    // (unless the platform says it made the account: then it is the one to go on with).
    std::set<foundation::UUID> replacedKeys_;
};

// The key of the replaced sign-up that the platform's refusal of a taken address says made the
// account (its detail coded "created_by_replaced_call"), if it says so.
struct ReplacedCallDetail {
    std::string code;
    std::optional<std::string> idempotencyKey;
    static ReplacedCallDetail decode(const coding::Decoder& decoder) {
        auto c = decoder.container();
        return {c.decode<std::string>("code"), c.decodeIfPresent<std::string>("idempotencyKey")};
    }
};
struct TakenAddressAnswer {
    std::vector<ReplacedCallDetail> details;
    static TakenAddressAnswer decode(const coding::Decoder& decoder) {
        return {decoder.container().decodeIfPresent<std::vector<ReplacedCallDetail>>("details").value_or(
            std::vector<ReplacedCallDetail>{})};
    }
};
std::optional<foundation::UUID> createdByReplacedCall(const NetworkError& error) {
    const Response* response = error.response();
    if (!response || response->statusCode != 422) return std::nullopt;
    try {
        coding::JSONDecoder decoder;
        decoder.keyDecodingStrategy = coding::KeyDecodingStrategy::convertFromSnakeCase();
        for (const auto& detail : decoder.decode<TakenAddressAnswer>(response->data.toString()).details)
            if (detail.code == "created_by_replaced_call" && detail.idempotencyKey)
                return foundation::UUID::fromString(*detail.idempotencyKey);
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// The call naming the earlier sends it replaces, in the header the platform reads them from.
Route replacing(const Route& route, const std::vector<foundation::UUID>& keys) {
    if (keys.empty()) return route;
    std::string list;
    for (const auto& key : keys) list += (list.empty() ? "" : ", ") + key.uuidString();
    auto headers = route.headers().value_or(http::HTTPHeaders{});
    headers.set(account_routes::kReplacesIdempotencyKeyHeader, list);
    return Route(route.base(), route.path(), route.method(), headers, route.task(), route.redirect());
}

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
            return AccountServiceError::ofChange(error);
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
    // One send of a sign-up with its key: its answer settles the key, a lost one keeps it open.
    auto sendSignUp = [network, created, completeSignUp, pending](const SignUpForm& form,
                                                                  const PendingSignUps::Sending& sending) -> AnyPublisher<Unit, SignUpError> {
        const auto key = sending.key;
        return network
            .apiRequest<AuthenticateResponse>(replacing(account_routes::signUp(form).carryingIdempotencyKey(key), sending.replaces))
            .mapError([pending, email = form.email, key](const NetworkError& error) {
                // A key refused as first sent with another form is still that form's: kept too. A
                // failure the platform said nothing about (not reached, 5xx, 429) settles nothing
                // either: after a send whose answer was lost, that send may have made the account.
                if (isUnknownOutcome(error) || isIdempotencyKeyReused(error) || isUnanswered(error)) return SignUpError(error);
                if (const auto made = createdByReplacedCall(error)) {
                    if (auto kept = pending->createdBy(email, *made)) return SignUpError::keptAsFirstSent(std::move(*kept));
                }
                pending->refused(email, key);
                return SignUpError(error);
            })
            .flatMap([created, completeSignUp, pending, form, key](const AuthenticateResponse& answer) {
                const auto& email = form.email;
                pending->created(email, key);
                // Kept with this form, which the screen now shows locked and sends again to
                // resume a later step.
                const CreatedAccount account{form, tokenData(answer), false};
                created->remember(email, account);
                return completeSignUp(email, account);
            });
    };
    service.signUp = [created, completeSignUp, pending, sendSignUp](const SignUpForm& form) {
        auto binding = std::make_shared<PendingSignUps::Binding>();
        return AnyPublisher<Unit, SignUpError>(
            reactive::Deferred([created, completeSignUp, pending, sendSignUp, form, binding]() -> AnyPublisher<Unit, SignUpError> {
                // Created already from this very form, a later step failed: sending SignUp again could
                // only answer that the address is taken. A form that differs (another password, other
                // names) is not what the account holds: it is sent, and the platform's refusal says so
                // rather than the difference being dropped.
                if (const auto account = created->find(form.email); account && account->form == form) {
                    return completeSignUp(form.email, *account);
                }
                const auto sending = pending->take(form, *binding);
                // Replaced by another form since this one was first sent: never sent again.
                if (!sending) return reactive::Fail<Unit, SignUpError>(SignUpError::unknownOutcome());
                return sendSignUp(form, *sending);
            }));
    };

    return service;
}

}  // namespace kestrova
