// A service closure the environment was made without is a wiring fault: the screen that needs it
// throws, naming the closure, as a missing environment field does, instead of quietly showing an
// empty block or a failure nobody can trace back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "Analytics/ContentContext.h"
#include "UserProfileService/ProfileSettingForms.h"
#include "UserProfileService/SearchCriteria.h"
#include "app/apply/ApplicationSheet.h"
#include "app/apply/DocumentPreviewViewModel.h"
#include "app/apply/PDFDocumentPickerViewModel.h"
#include "app/criteria/AvailableSearchCriteriaStore.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/jobdetails/JobDetailCompanyViewModel.h"
#include "app/onboarding/EditSegmentationChoiceCardViewModel.h"
#include "app/profile/EditProfileViewModel.h"
#include "app/profile/experiences/AddExperience.h"
#include "app/profile/experiences/EditExperience.h"
#include "app/profile/experiences/ExperienceContractTypeList.h"
#include "app/profile/experiences/ExperienceStore.h"
#include "app/profile/experiences/ExperienceViewModel.h"
#include "app/resume/CvdropViewModel.h"
#include "app/resume/UpdateResumeViewModel.h"
#include "app/settings/SettingsViewModel.h"
#include "models/ProtobufTimestamp/ProtobufTimestamp.h"
#include "platform/foundation/UUID.h"
#include "services/Services/Services.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"

namespace {

using kestrova::Services;

// One wiring fault: unset removes a single closure from the services, and use then takes the path
// that needs it. They are kept apart so that the test can remove the closure outside its try block
// and watch use alone for the throw.
struct UnsetClosureCase {
    std::string name;  // as the error names it
    std::function<void(Services&)> unset;
    std::function<void()> use;
};

class UnsetServiceClosureTest : public testsupport::AppEnvironmentTest {
protected:
    // A PDF the phone holds, picked on the upload screen, which then asks for its confirmation.
    std::shared_ptr<kestrova::DocumentPreviewViewModel> pickedResumePreview(kestrova::CvdropViewModel& model) {
        // The file is really written, under the local platform's home, because the picker is
        // handed a file URL and the preview has to come from it.
        const auto path = platform.home() / "unset-closure-cv.pdf";
        std::ofstream(path, std::ios::binary) << "%PDF-1.4\n%%EOF\n";
        model.openDocumentPicker();
        const auto& opened = model.sheet.get();
        // The helper reports a broken setup with runtime_error, which the test's catch of
        // logic_error does not take. A picker that fails to open therefore fails the test instead
        // of passing for the expected throw.
        if (!opened || opened->kind() != kestrova::ApplicationSheet::Kind::documentPicker)
            throw std::runtime_error("no picker");
        opened->picker()->didPickDocuments({foundation::URL::fileURLWithPath(path.string())});
        // The preview sheet does not have to be there when didPickDocuments returns, so the main
        // queue is run until it replaces the picker; false means it never came.
        const bool previewed = mainQueue.runUntil([&] {
            const auto& sheet = model.sheet.get();
            return sheet && sheet->kind() == kestrova::ApplicationSheet::Kind::documentPreview;
        });
        if (!previewed) throw std::runtime_error("the picked file was not previewed");
        return model.sheet.get()->preview();
    }
};

// An experience the forms hold complete, so that saving it reaches the service.
kestrova::Experience unsetClosureExperience() {
    // The id is fixed and the start date is 19601 whole days after the 1970 epoch (19601 x 86400 =
    // 1693526400), so midnight UTC. The add form below is filled with the same values.
    return kestrova::Experience{
        *foundation::UUID::fromString("e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a77"),
        kestrova::Experience::ExperienceType::professionalExperience,
        "Analyste",
        kestrova::Organization{"Veltrane", std::nullopt},
        kestrova::GooglePlaceLocation{"place-lyon", std::nullopt, "France", "Lyon", std::nullopt},
        kestrova::ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(1693526400)),
        std::nullopt,
        kestrova::ContractType{"internship", "Stage"}};
}

// Runs each case against one signed-in environment: copy the services, remove one closure, use it,
// check the error, put the copy back. To cover another closure, add a row whose use throws before
// it returns.
TEST_F(UnsetServiceClosureTest, UsingAnUnsetServiceClosureThrowsNamingIt) {
    // The profile edit needs the student's profile in the service.
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    // A closure reached from two places has two rows: upsertExperience for adding and editing,
    // getSearchCriteria for the criteria store and the contract type list. The name must match the
    // error's wording exactly, since it is searched for in the message.
    const UnsetClosureCase cases[] = {
        {"services.userProfile.setSearchCriteria", [](Services& s) { s.userProfile.setSearchCriteria = nullptr; },
         [] { kestrova::criteria_detail::saveSearchCriteria([](kestrova::SearchCriteria&) {}, {}, {}); }},
        {"services.userProfile.setLanguages", [](Services& s) { s.userProfile.setLanguages = nullptr; },
         [] { kestrova::criteria_detail::saveLanguages([](std::vector<kestrova::SpeakLanguage>&) {}, {}, {}); }},
        {"services.userProfile.getSearchCriteria", [](Services& s) { s.userProfile.getSearchCriteria = nullptr; },
         [] {
             // The bag ends with this lambda, and the subscriptions it holds with it, so the error
             // has to come out of the call itself.
             reactive::SubscriptionBag bag;
             kestrova::criteria_detail::loadAvailableSearchCriteria(
                 std::make_shared<kestrova::criteria::AvailableSearchCriteriaStore>(), bag);
         }},
        {"services.userProfile.setTalentStatus", [](Services& s) { s.userProfile.setTalentStatus = nullptr; },
         [] { kestrova::shortlist_detail::setTalentStatus(kestrova::SetTalentStatusForm{}); }},
        {"services.userProfile.subscribeJobsNewsletter",
         [](Services& s) { s.userProfile.subscribeJobsNewsletter = nullptr; },
         [] { kestrova::shortlist_detail::setJobsNewsletter(true); }},
        {"services.userProfile.unsubscribeJobsNewsletter",
         [](Services& s) { s.userProfile.unsubscribeJobsNewsletter = nullptr; },
         [] { kestrova::shortlist_detail::setJobsNewsletter(false); }},
        {"services.jobs.getCompany", [](Services& s) { s.jobs.getCompany = nullptr; },
         [] { kestrova::JobDetailCompanyViewModel model(foundation::UUID(), kestrova::ContentContext{}); }},
        {"services.account.deleteProfile", [](Services& s) { s.account.deleteProfile = nullptr; },
         [] { kestrova::SettingsViewModel::make()->deleteAccount(); }},
        {"services.userProfile.cvdrop", [](Services& s) { s.userProfile.cvdrop = nullptr; },
         [this] {
             // Picking and previewing run with cvdrop already removed; the upload begins at
             // confirm(), which is where the throw is expected.
             auto model = kestrova::CvdropViewModel::make();
             pickedResumePreview(*model)->confirm();
         }},
        {"services.userProfile.deleteResume", [](Services& s) { s.userProfile.deleteResume = nullptr; },
         [] {
             // The resume is passed in directly, so the case does not depend on the demo student
             // having one.
             kestrova::UpdateResumeViewModel::make(
                 kestrova::Resume{"cv.pdf", *foundation::URL::fromString("https://example.com/cv.pdf")})
                 ->removeResume();
         }},
        {"services.userProfile.updateProfile", [](Services& s) { s.userProfile.updateProfile = nullptr; },
         [] {
             // make() can return null, and that is reported as a runtime_error so that a missing
             // profile is not mistaken for the missing closure. The sign-in at the top of the test
             // is what provides the profile.
             auto model = kestrova::EditProfileViewModel::make();
             if (!model) throw std::runtime_error("no profile to edit");
             model->state.get()->firstName.set("Élodie");
             model->save();
         }},
        {"services.userProfile.upsertExperience", [](Services& s) { s.userProfile.upsertExperience = nullptr; },
         [] {
             auto model = std::make_shared<kestrova::AddExperienceViewModel>();
             const auto complete = unsetClosureExperience();
             // The new form has to be filled by hand, where the edit cases below receive a whole
             // experience. The role is marked as current, so no end date is given.
             model->formViewModel->store->update([&](kestrova::NewExperience& e) {
                 e.title = complete.title;
                 e.contractType = kestrova::ContractType{"internship", "Stage"};
                 e.organization = complete.organization;
                 e.location = complete.location;
                 e.setStartDate(foundation::Date::fromTimeIntervalSince1970(1693526400));
                 e.setIsCurrentlyWorkingAtThisRole(true);
             });
             model->confirm();
         }},
        {"services.userProfile.upsertExperience", [](Services& s) { s.userProfile.upsertExperience = nullptr; },
         [] { std::make_shared<kestrova::EditExperienceViewModel>(unsetClosureExperience())->updateExperience(); }},
        {"services.userProfile.deleteExperience", [](Services& s) { s.userProfile.deleteExperience = nullptr; },
         [] { std::make_shared<kestrova::EditExperienceViewModel>(unsetClosureExperience())->confirmDelete(); }},
        {"services.userProfile.getSearchCriteria", [](Services& s) { s.userProfile.getSearchCriteria = nullptr; },
         [] {
             kestrova::ExperienceContractTypeListViewModel model(std::nullopt);
             // Loading is triggered through the subject, so the exception must travel back out of
             // send() to reach the test's catch. The segmentation card below works the same way.
             model.loadSubject.send(reactive::Unit{});
         }},
        {"services.userProfile.getUniversalJourneyStatus",
         [](Services& s) { s.userProfile.getUniversalJourneyStatus = nullptr; },
         [] { kestrova::EditSegmentationChoiceCardViewModel::make()->loadStateSubject.send(reactive::Unit{}); }},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // A full copy taken while nothing is missing. Without it the closures removed by earlier
        // rows would stay unset, and a later row could throw for the wrong one.
        const Services complete = *env().services;
        // Changes the environment's own services object in place, so code that reaches the
        // services through the environment meets the gap.
        item.unset(*env().services);
        try {
            // The main queue is not run after this call, so an error raised in a later queue turn
            // would not count: the throw must happen inside use().
            item.use();
            // A non-fatal failure, so the services are still restored and the remaining rows still
            // run.
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::logic_error& error) {
            // Catching logic_error alone would be too loose, since standard errors such as
            // out_of_range derive from it. The text must also hold, for example,
            // "services.jobs.getCompany is not set".
            EXPECT_NE(std::string(error.what()).find(item.name + " is not set"), std::string::npos) << error.what();
        }
        *env().services = complete;
    }
}

}  // namespace
