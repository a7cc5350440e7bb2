#pragma once
// The client of the account-connect service and of the account calls of the gateway and the web
// site: sign-in with session retrieval, the account check, the session update, the scope check,
// sign-up and the look-ups. Publishers deliver on the network client's response queue.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AccountService/AccountErrors.h"
#include "AccountService/SignInRecords.h"
#include "AccountService/SignUpRecords.h"
#include "NetworkKit/Network.h"
#include "clients/KeychainClient/KeychainClient.h"
#include "models/SharedModels/SchoolAutoComplete.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

struct AccountService {
    template <class Output, class Failure>
    using Publisher = reactive::AnyPublisher<Output, Failure>;

    std::function<Publisher<VerifyEmailResponse, AccountServiceError>(const std::string& email,
                                                                      const std::string& school)>
        verifyEmail;
    std::function<Publisher<std::vector<SchoolAutoComplete>, AccountServiceError>(const std::string& name,
                                                                                  SearchSchoolScope scope)>
        searchSchools;
    // Creates the account, keeps its token in the keychain and opens the web session. After the
    // creation went through, a failed later step is resumed by the next call with the same form:
    // the account is not created again. A changed form is sent as it is (and refused, its address
    // being taken), never resumed with what the account was created with. A SignUp whose answer
    // never came (a time-out, a lost connection) may have created the account: it fails with its
    // outcome unknown (`SignUpError::isUnknownOutcome`), and every later send of the same form
    // carries the same key, which the platform answers with that account. A form changed after a
    // lost answer goes with a new key, naming the replaced send, which is never sent again: when
    // the first had made the account, the platform refuses the address as taken by it and the call
    // fails with `keptAsFirstSent` (the form the account holds, which a next call goes on with);
    // otherwise the changed form creates the account, or is refused as any other form.
    std::function<Publisher<reactive::Unit, SignUpError>(const SignUpForm&)> signUp;
    std::function<Publisher<reactive::Unit, SendConfirmationEmailError>(const std::string& token)>
        sendConfirmationEmail;
    std::function<Publisher<GetCoursesResponse, AccountServiceError>(const foundation::UUID& schoolId,
                                                                     const std::optional<std::string>& name)>
        getCourses;
    std::function<Publisher<reactive::Unit, AccountServiceError>()> deleteProfile;
    std::function<Publisher<RetrieveSessionResponse, RetrieveSessionError>(
        const foundation::URL& redirectURL, const foundation::UUID& state, const std::optional<SchoolAutoComplete>& school)>
        retrieveSession;
    std::function<Publisher<reactive::Unit, UpdateSessionError>(const CompleteAccountForm&)> updateSession;
    std::function<Publisher<RetrieveSessionResponse, RetrieveSessionError>()> checkSession;
    // Never fails: any failure answers false and is not remembered.
    std::function<Publisher<bool, reactive::Never>()> shouldUpdateScope;

    // Makes no call itself. Each built value has its own remembered scope answer, shared by its copies.
    static AccountService live(Network network, Monitoring monitoring, KeychainClient keychain);
};

// Whether a sign-in redirect answers the attempt started with `state`: its query's "state" (the
// last one, as the session retrieval reads it) is the state's text. A screen asks before it does
// anything with a link, so a link of another attempt leaves the attempt under way alone.
bool redirectAnswersState(const foundation::URL& redirectURL, const foundation::UUID& state);

}  // namespace kestrova
