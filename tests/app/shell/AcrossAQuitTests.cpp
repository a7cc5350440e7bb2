// What a quit keeps beyond the writes without an answer: her things a lost try may still land on,
// and a create whose outcome is unknown. The next launch takes them back only while she is the one
// signed in, with the same sign-in; it tells only what is still unknown once her later writes on
// the same thing are counted; and it still reads a file an earlier build wrote.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JobService/JobService.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/CreateKeys.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/profile/experiences/AddExperience.h"
#include "app/profile/experiences/ExperienceViewModel.h"
#include "app/shell/CarriedWrites.h"
#include "app/shortlist/ShorlistAnswerViewModel.h"
#include "clients/Localization/Localization.h"
#include "UserProfileService/SpeakLanguage.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/Request.h"
#include "platform/ui/UIAlertController.h"
#include "services/Services/Services.h"
#include "tests/support/GatewayRequestChecks.h"
#include "tests/support/SignedInScreenFixture.h"

namespace {

using kestrova::JobAdSaveManager;
using kestrova::WritesOnTheirWay;

std::string rpc(int version, const std::string& name) { return testsupport::mobileRpc(version, name); }

constexpr const char* kGetJobAd = "/kestrova.mobile.v1/MobileService/GetJobAd";
constexpr const char* kActNow = "/logos/schools/the-late-try-acts-after-the-quit.png";
constexpr const char* kPdfInBase64 = "JVBERi0xLjQKeHh4eHh4eHh4eHh4CiUlRU9GCg==";

class AcrossAQuitTest : public testsupport::SignedInScreenTest {
protected:
    AcrossAQuitTest() { showWindow(); }

    // The program's end, then the next launch in whatever session is signed in by then: nothing of
    // the run's memory of her things is left but what the quit kept. `between` runs in between (a
    // logout and another sign-in).
    void quitAndRelaunch(const std::function<void()>& between = {}) {
        kestrova::keepUnansweredForNextLaunch();
        WritesOnTheirWay::shared().forgetUnsettled();
        if (between) between();
        kestrova::resumeCarriedWrites(saveManager);
        readNotices();
    }
    // What the launch told, each answered as she would.
    void readNotices() {
        for (driver.settle(); const auto alert = std::dynamic_pointer_cast<ui::UIAlertController>(nav->presentedViewController());
             driver.settle()) {
            told.push_back(alert->message);
            driver.answerAlert(alert->actions().front()->title);
        }
    }
    // A student no earlier test of this process signed in: what they left for the demo student's
    // launches (the writes of her ended sessions) is not hers, and waits unread.
    kestrova::UserProfile signInAsAStudentOfHerOwn() { return signInAs("fresh@kestrova.test"); }
    bool toldThat(const char* key) {
        const auto text = env().localization->localize(key);
        return std::find(told.begin(), told.end(), text) != told.end();
    }
    std::filesystem::path carriedFile() {
        const auto group = foundation::FileManager::defaultManager().containerURL(kestrova::SessionManager::kSharedSuiteName);
        if (!group) throw std::runtime_error("no app group");
        return *group / "unanswered-writes.json";
    }
    // Once the window of every lost try has passed, on the app's clock.
    void windowPasses() {
        mainQueue.advance(2 * http::kDefaultTimeoutInterval);
        mainQueue.runUntilIdle();
    }

    std::shared_ptr<JobAdSaveManager> saveManager = std::make_shared<JobAdSaveManager>();
    std::vector<std::string> told;
};

// Her save's first try is cut and acted on late; its resend is answered, she unsaves, and quits.
// Another student signs in before the next launch: her things are dropped unread. Nothing of hers
// is read or made again under his session, and nothing is told to him.
TEST_F(AcrossAQuitTest, AnotherStudentsLaunchDropsHerThingsUnread) {
    signInAs(testsupport::kDemoEmail);
    const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
    ASSERT_TRUE(feed && !feed->jobAds.empty());
    const auto ad = feed->jobAds.front();
    const auto details = kestrova::TrackingEvent::JobScreenContext::of(kestrova::TrackingEvent::JobScreenContext::Case::jobAd);
    platform.server().injectFault(
        {.path = rpc(1, "SaveJobAd"), .count = 1, .holdUntil = platformserver::Fault::Hold{kActNow, 1}, .actsAfterCut = true});
    saveManager->perform(JobAdSaveManager::Action::save(details), ad);
    ASSERT_TRUE(waitThroughTries([&] { return platform.server().answers(rpc(1, "SaveJobAd")) == 1 && !saveManager->hasActionOnItsWay(ad.id); }));
    saveManager->perform(JobAdSaveManager::Action::unsave(details), ad);
    ASSERT_TRUE(waitUntil([&] { return !saveManager->hasActionOnItsWay(ad.id); }));
    ASSERT_FALSE(WritesOnTheirWay::shared().unsettledThings(kestrova::currentSession()).empty());
    const auto unsaves = platform.server().requests(rpc(1, "DismissJobAd")).size();

    const auto hers = kestrova::currentSession().userId;
    quitAndRelaunch([&] {
        signOut();
        // Another student's session, as the launch finds it signed in.
        auto other = serverProfile();
        other.userId = foundation::UUID::random();
        env().sessionManager->sessionSubject.send(kestrova::Session{kestrova::Session::State::updated(other), kestrova::Session::Event::login});
    });
    ASSERT_NE(kestrova::currentSession().userId, hers);
    for (const auto& thing : WritesOnTheirWay::shared().unsettledThings(kestrova::currentSession())) ADD_FAILURE() << "carried for him: " << thing.thing;
    EXPECT_FALSE(std::filesystem::exists(carriedFile())) << "kept for nobody";
    platform.server().countArrival(kActNow);
    ASSERT_TRUE(platform.server().waitForAnswers(rpc(1, "SaveJobAd"), 2, std::chrono::seconds(30)));
    const auto reads = platform.server().requests(kGetJobAd).size();
    windowPasses();
    EXPECT_EQ(platform.server().requests(kGetJobAd).size(), reads) << "her ad read under his session";
    EXPECT_EQ(platform.server().requests(rpc(1, "DismissJobAd")).size(), unsaves) << "her unsave made again for him";
    EXPECT_TRUE(told.empty()) << told.front();
}

// Her last change on her resume was an upload from a file of hers, and a lost try of an earlier
// write on it may still land when she quits. The next launch uploads it again from the file once
// the window ends, when the server holds another; with the file gone it cannot, and tells her so,
// naming her profile.
TEST_F(AcrossAQuitTest, AResumeWhoseFileIsGoneIsToldAtLaunch) {
    signInAsAStudentOfHerOwn();
    for (const bool fileThere : {true, false}) {
        SCOPED_TRACE(fileThere ? "her file is there" : "her file is gone");
        told.clear();
        const std::string name = fileThere ? "Sur la candidature.pdf" : "Disparu.pdf";
        const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove(path);
        if (fileThere) foundation::FileManager::defaultManager().writeAtomically(path, *foundation::Data::fromBase64(kPdfInBase64));
        auto& writes = WritesOnTheirWay::shared();
        const auto session = kestrova::currentSession();
        writes.mayLandLate(kestrova::kResumeThing, session, mainQueue.now());
        const auto kept = kestrova::keptResumeUpload(name, path.string());
        auto change = kestrova::carriedResumeChange(kept);
        if (fileThere) {
            ASSERT_TRUE(change);
        } else {
            change = WritesOnTheirWay::LastChange{kestrova::profileReadBack([](const kestrova::UserProfile&) { return false; }), [] {},
                                                  kept};
        }
        writes.lastAnswered(kestrova::kResumeThing, *change);
        const auto uploads = platform.server().requests(rpc(1, "ResumeUpload")).size();

        quitAndRelaunch();
        EXPECT_EQ(toldThat("profile_changes_unknown_at_launch_message"), !fileThere);
        windowPasses();
        if (fileThere) {
            ASSERT_TRUE(waitUntil([&] { return platform.server().answers(rpc(1, "ResumeUpload")) > uploads; }, 30))
                << "uploaded again from her file";
            const auto held = serverProfile().resume;
            ASSERT_TRUE(held);
            EXPECT_EQ(held->fileName, name);
        } else {
            EXPECT_EQ(platform.server().requests(rpc(1, "ResumeUpload")).size(), uploads);
        }
    }
}

// Every try of her answer to an offer is cut; she answers again and the server takes it, then she
// quits. The next launch does not tell her the first may not have been sent: her answer since is
// what she last did. Without the later answer, it is told.
TEST_F(AcrossAQuitTest, TheLaunchTellsAnAnswerOnlyWhenNoLaterOneWasTaken) {
    const auto accept = rpc(1, "AcceptShortlist");
    for (const bool answeredAgain : {true, false}) {
        SCOPED_TRACE(answeredAgain ? "answered again" : "not answered again");
        told.clear();
        signInAs(testsupport::kDemoEmail);
        const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
        ASSERT_TRUE(feed && !feed->shortlists.empty());
        const auto offer = feed->shortlists.front().id;
        platform.server().injectFault({.path = accept, .count = 4, .cutConnection = true});
        auto block = std::make_shared<kestrova::ShorlistAnswerViewModel>(offer);
        block->answer(kestrova::ShorlistAnswerViewModel::Answer::accepted);
        const auto answered = [&] { return !block->acceptShortlistIsLoading.get() && !block->rejectShortlistIsLoading.get(); };
        ASSERT_TRUE(waitThroughTries(answered));
        readNotices();
        told.clear();
        // Its lost answer is read back first: a block opened meanwhile shows it on its way.
        ASSERT_TRUE(waitUntil([&] { return !WritesOnTheirWay::shared().onItsWay(kestrova::ShorlistAnswerViewModel::thing(offer)); }, 30));
        if (answeredAgain) {
            block = std::make_shared<kestrova::ShorlistAnswerViewModel>(offer);
            block->answer(kestrova::ShorlistAnswerViewModel::Answer::rejected);
            ASSERT_TRUE(waitUntil([&] { return answered() && platform.server().answers(rpc(1, "RejectShortlist")) >= 1; }, 30));
        }
        quitAndRelaunch();
        EXPECT_EQ(toldThat("shortlist_answer_unknown_at_launch_message"), !answeredAgain);
        platform.server().clearFaults();
        windowPasses();
        readNotices();
    }
}

// A new experience whose every try the server carried out with its answer lost, then a quit: the
// next launch's add form brings it back with its warning, and its confirm is the same create, so
// the platform holds it once.
TEST_F(AcrossAQuitTest, ANewExperienceWhoseEveryTryWasLostIsBroughtBackAndStoredOnce) {
    const auto path = rpc(2, "UpsertExperience");
    const auto before = signInAs(testsupport::kDemoEmail).experiences.size();
    platform.server().injectFault({.path = path, .count = 4, .actsAfterCut = true});
    auto add = std::make_shared<kestrova::AddExperienceViewModel>();
    add->formViewModel->store->update([](kestrova::NewExperience& e) {
        e.title = "Stagiaire";
        e.contractType = kestrova::ContractType{"internship", "Stage"};
        e.organization = kestrova::Organization{"Veltrane", std::nullopt};
        e.location = kestrova::GooglePlaceLocation{"place-lyon", std::nullopt, "France", "Lyon", std::nullopt};
        e.setStartDate(foundation::Date::fromTimeIntervalSince1970(1693526400));
        e.setIsCurrentlyWorkingAtThisRole(true);
    });
    add->confirm();
    ASSERT_TRUE(waitThroughTries([&] { return !add->isLoading.get(); }));
    ASSERT_TRUE(platform.server().waitForAnswers(path, 4, std::chrono::seconds(30)));
    readNotices();
    add.reset();

    kestrova::keepUnansweredForNextLaunch();
    // The run's memory goes with it: only the file is left.
    while (const auto unknown = kestrova::CreateKeys::shared().latestUnknown(kestrova::CreateKind::experience)) {
        kestrova::CreateKeys::shared().settle(unknown->key);
    }
    WritesOnTheirWay::shared().forgetUnsettled();
    kestrova::resumeCarriedWrites(saveManager);
    readNotices();

    auto again = std::make_shared<kestrova::AddExperienceViewModel>();
    EXPECT_EQ(again->formViewModel->store->experience.get().title, "Stagiaire") << "the form is empty";
    EXPECT_TRUE(again->formViewModel->alertBannerViewModel.get()) << "brought back without its warning";
    int added = 0;
    auto watch = again->didAddExperience.sink([&](reactive::Unit) { ++added; });
    again->confirm();
    ASSERT_TRUE(waitThroughTries([&] { return added == 1; }));
    EXPECT_EQ(serverProfile().experiences.size(), before + 1) << "stored twice";
}

// A file an earlier build wrote (no things, no creates) still reads: its list is saved again. A
// record of a kind this build does not know, in a write or as a thing's last change, is told, not
// made.
TEST_F(AcrossAQuitTest, ACarryFileOfAnEarlierBuildStillReads) {
    const auto student = signInAsAStudentOfHerOwn();
    const std::string signIn = "earlier-sign-in";
    env().sessionManager->sharedUserDefaults->set(foundation::PropertyList(signIn), kestrova::SessionManager::kSignInIdentityKey);
    const auto languages = rpc(1, "SetLanguages");
    const auto sent = platform.server().requests(languages).size();
    const std::vector<kestrova::SpeakLanguage> italian{{"it", kestrova::SpeakLanguage::Level::professionalWorking}};
    const nlohmann::json earlier{
        {"userId", student.userId.uuidString()},
        {"signIn", signIn},
        {"refused", 0},
        {"writes", nlohmann::json::array({nlohmann::json{{"left", true},
                                                         {"kind", "languages"},
                                                         {"fields", nlohmann::json{{"list", coding::JSONEncoder().encodeToString(italian)}}}}})},
        {"elsewhere", nlohmann::json::array()}};
    std::ofstream(carriedFile(), std::ios::binary) << earlier.dump();
    kestrova::resumeCarriedWrites(saveManager);
    readNotices();
    ASSERT_TRUE(waitUntil([&] { return platform.server().answers(languages) > sent; }, 30)) << "the earlier build's write not sent";
    EXPECT_EQ(serverProfile().languages, italian);
    EXPECT_FALSE(toldThat("writes_unknown_at_launch_message")) << "read as unreadable";
    ASSERT_TRUE(waitUntil([] { return !WritesOnTheirWay::shared().hasOnTheirWay(kestrova::currentSession()); }, 30));

    // This build's file, with a thing whose last change is of a kind a later build wrote.
    auto later = earlier;
    later["writes"] = nlohmann::json::array();
    later["unsettled"] = nlohmann::json::array({nlohmann::json{{"thing", "goal"},
                                                               {"windowEndsAt", 0},
                                                               {"hadLast", true},
                                                               {"last", nlohmann::json{{"kind", "aKindOfLater"}, {"fields", nlohmann::json::object()}}},
                                                               {"asked", nlohmann::json::array()}}});
    std::ofstream(carriedFile(), std::ios::binary) << later.dump();
    told.clear();
    const auto goals = platform.server().requests(rpc(2, "SetUniversalJourneyStatus")).size();
    kestrova::resumeCarriedWrites(saveManager);
    readNotices();
    EXPECT_TRUE(toldThat("profile_changes_unknown_at_launch_message")) << "the unknown record made or dropped in silence";
    EXPECT_FALSE(toldThat("writes_unknown_at_launch_message")) << "read as unreadable";
    windowPasses();
    EXPECT_EQ(platform.server().requests(rpc(2, "SetUniversalJourneyStatus")).size(), goals);
}

}  // namespace
