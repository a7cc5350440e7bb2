#pragma once
// The criteria and languages tests: the live environment against the local platform server, a
// seeded student signed in, analytics recorded, a window with a driver, and the bodies the server
// received.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/SessionManager.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/HostingController.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"
#include "tests/support/SignedInScreenFixture.h"

namespace criteriatest {

// The seeded student whose criteria hold only two locations, without any language, subscribed
// to job alerts and opted in to shortlists.
inline constexpr const char* kCriteriaEmail = "criteria@kestrova.test";
// The seeded student without any criteria or language, neither subscribed nor opted in.
inline constexpr const char* kBlankEmail = "blank@kestrova.test";

inline std::string rpcPath(const std::string& name) { return "/kestrova.mobile.v1/MobileService/" + name; }

class CriteriaTest : public testsupport::SignedInScreenTest {
protected:
    // Signs the seeded student in: tokens in the keychain, the profile loaded into the session.
    kestrova::UserProfile signInAs(const std::string& email) {
        return SignedInScreenTest::signInAs(email, kestrova::Session::Event::profileUpdated);
    }
    void publish(const kestrova::UserProfile& profile) { signIn(profile); }
    kestrova::UserProfile sessionProfile() const { return env_().sessionManager->currentUserProfile(); }

    // The screen at the root of the test's navigation controller, in the window.
    using SignedInScreenTest::show;
    void show(std::shared_ptr<ui::UIViewController> controller) { showScreen(controller); }
    void showRoot() { show(views::UIHostingController::make(views::TextVerbatim("Root"))); }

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

private:
    const kestrova::AppEnvironment& env_() const { return const_cast<CriteriaTest*>(this)->env(); }
};

}  // namespace criteriatest
