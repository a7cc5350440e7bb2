// A service closure the environment was made without is a wiring fault: the screen that needs it
// throws, naming the closure, as a missing environment field does, instead of quietly showing an
// empty block or a failure nobody can trace back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "Analytics/ContentContext.h"
#include "UserProfileService/ProfileSettingForms.h"
#include "UserProfileService/SearchCriteria.h"
#include "app/criteria/AvailableSearchCriteriaStore.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/jobdetails/JobDetailCompanyViewModel.h"
#include "app/shortlist/ShortlistOptinSupport.h"
#include "platform/foundation/UUID.h"
#include "services/Services/Services.h"
#include "tests/support/AppEnvironmentFixture.h"

namespace {

using kestrova::Services;

struct UnsetClosureCase {
    std::string name;  // as the error names it
    std::function<void(Services&)> unset;
    std::function<void()> use;
};

class UnsetServiceClosureTest : public testsupport::AppEnvironmentTest {};

TEST_F(UnsetServiceClosureTest, UsingAnUnsetServiceClosureThrowsNamingIt) {
    const UnsetClosureCase cases[] = {
        {"services.userProfile.setSearchCriteria", [](Services& s) { s.userProfile.setSearchCriteria = nullptr; },
         [] { kestrova::criteria_detail::setSearchCriteria(kestrova::SetSearchCriteriaForm(kestrova::SearchCriteria{})); }},
        {"services.userProfile.setLanguages", [](Services& s) { s.userProfile.setLanguages = nullptr; },
         [] { kestrova::criteria_detail::setLanguages({}); }},
        {"services.userProfile.getSearchCriteria", [](Services& s) { s.userProfile.getSearchCriteria = nullptr; },
         [] {
             reactive::SubscriptionBag bag;
             kestrova::criteria_detail::loadAvailableSearchCriteria(
                 std::make_shared<kestrova::criteria::AvailableSearchCriteriaStore>(), bag);
         }},
        {"services.userProfile.setTalentStatus", [](Services& s) { s.userProfile.setTalentStatus = nullptr; },
         [] { kestrova::shortlist_detail::setTalentStatus(kestrova::SetTalentStatusForm{}); }},
        {"services.userProfile.subscribeJobsNewsletter", [](Services& s) { s.userProfile.subscribeJobsNewsletter = nullptr; },
         [] { kestrova::shortlist_detail::setJobsNewsletter(true); }},
        {"services.userProfile.unsubscribeJobsNewsletter",
         [](Services& s) { s.userProfile.unsubscribeJobsNewsletter = nullptr; },
         [] { kestrova::shortlist_detail::setJobsNewsletter(false); }},
        {"services.jobs.getCompany", [](Services& s) { s.jobs.getCompany = nullptr; },
         [] { kestrova::JobDetailCompanyViewModel model(foundation::UUID(), kestrova::ContentContext{}); }},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const Services complete = *env().services;
        item.unset(*env().services);
        try {
            item.use();
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::logic_error& error) {
            EXPECT_NE(std::string(error.what()).find(item.name + " is not set"), std::string::npos) << error.what();
        }
        *env().services = complete;
    }
}

}  // namespace
