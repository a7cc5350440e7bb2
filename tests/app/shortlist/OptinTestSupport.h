#pragma once
// The opt-in tests: a seeded student signed in against the local platform server, analytics and
// attribution recorded, the bodies the server received, and a profile service whose talent-status
// answers the test gives by hand.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "UserProfileService/ProfileSettingForms.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/Localized.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/reactive/PassthroughSubject.h"
#include "services/Services/Services.h"
#include "tests/support/SignedInScreenFixture.h"

namespace optintest {

// A complete profile at a school that allows shortlists, neither opted in nor subscribed.
inline constexpr const char* kDemoEmail = "demo@kestrova.test";
// The same without any spoken language.
inline constexpr const char* kOptinEmail = "optin@kestrova.test";
// A complete profile at a school that forbids shortlists.
inline constexpr const char* kClosedSchoolEmail = "closedschool@kestrova.test";

inline std::string rpcPath(const std::string& name) { return "/kestrova.mobile.v1/MobileService/" + name; }

class OptinTest : public testsupport::SignedInScreenTest {
protected:
    OptinTest() {
        auto client = std::make_shared<kestrova::AttributionClient>();
        auto recorded = attributions;
        client->trackEvent = [recorded](kestrova::AttributionClient::Event event) { recorded->push_back(event); };
        env().attributionClient = client;
    }

    std::vector<nlohmann::json> bodies(const std::string& rpc) {
        std::vector<nlohmann::json> found;
        for (const auto& request : platform.server().requests(rpcPath(rpc))) found.push_back(nlohmann::json::parse(request.body));
        return found;
    }
    std::size_t answered(const std::string& rpc) {
        std::size_t count = 0;
        for (const auto& request : platform.server().requests(rpcPath(rpc))) count += request.status != 0 ? 1 : 0;
        return count;
    }
    void markCongratulationShown() {
        env().userDefaults->setValue(foundation::PropertyList(std::string("hasBeenDisplayed")),
                                     kestrova::KeyValueStorage::Key::shortlistableCongratulation);
    }
    bool congratulationShown() {
        return env().userDefaults->getString(kestrova::KeyValueStorage::Key::shortlistableCongratulation).has_value();
    }
    std::vector<std::string> screenViews() { return eventNames("screen_viewed", "screen_name"); }
    kestrova::UserProfile sessionProfile() { return env().sessionManager->currentUserProfile(); }

    // Talent-status calls answered by the test: each call's form and the subject that answers it.
    struct HeldCall {
        kestrova::SetTalentStatusForm form;
        reactive::PassthroughSubject<kestrova::UserProfile, kestrova::SetTalentStatusError> answer;
    };
    std::shared_ptr<std::vector<HeldCall>> holdTalentStatusCalls() {
        auto calls = std::make_shared<std::vector<HeldCall>>();
        env().services->userProfile.setTalentStatus = [calls](const kestrova::SetTalentStatusForm& form) {
            calls->push_back(HeldCall{form, {}});
            return calls->back().answer.eraseToAnyPublisher();
        };
        return calls;
    }
    static void succeed(const HeldCall& call, kestrova::UserProfile profile) {
        profile.isShortlistOptin = call.form.isShortlistOptin;
        call.answer.send(profile);
        call.answer.send(reactive::Completion<kestrova::SetTalentStatusError>::finished());
    }
    static void fail(const HeldCall& call, kestrova::SetTalentStatusError error = kestrova::SetTalentStatusError::unknown()) {
        call.answer.send(reactive::Completion<kestrova::SetTalentStatusError>::failure(error));
    }

    std::shared_ptr<std::vector<kestrova::AttributionClient::Event>> attributions =
        std::make_shared<std::vector<kestrova::AttributionClient::Event>>();
};

}  // namespace optintest
