#pragma once
// What the job details tests share: the signed-in screen fixture with the router's requests
// collected.
#include <memory>
#include <string>
#include <vector>

#include "NavigationRouter/NavigationRouter.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/SignedInScreenFixture.h"

namespace jobdetailstest {

class JobDetailsEnvironmentTest : public testsupport::SignedInScreenTest {
protected:
    JobDetailsEnvironmentTest() {
        routing = env().router->action().sink([this](const kestrova::NavigationAction& action) { routed.push_back(action); });
    }

    // The URLs of the in-app browser requests the router heard.
    std::vector<std::string> browserRequests() const {
        std::vector<std::string> urls;
        for (const auto& action : routed) {
            if (action.kind() == kestrova::NavigationAction::Kind::internalWebBorwser) urls.push_back(action.url()->absoluteString());
        }
        return urls;
    }
    std::vector<std::string> warnings() const {
        std::vector<std::string> found;
        for (const auto& entry : probe.logs->entries(logging::Level::warning)) found.push_back(entry.message);
        return found;
    }

    std::vector<kestrova::NavigationAction> routed;
    reactive::AnyCancellable routing;
};

}  // namespace jobdetailstest
