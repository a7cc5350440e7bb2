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
#include "app/apply/ApplicationSending.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/jobs/JobAdCardViewModel.h"
#include "app/myjobs/SavedJobAdsListViewModel.h"
#include "app/onboarding/SegmentationChoiceViewModel.h"
#include "app/profile/EditProfileViewModel.h"
#include "app/profile/experiences/AddExperience.h"
#include "app/profile/experiences/ExperienceViewModel.h"
#include "app/shell/CarriedWrites.h"
#include "tests/app/profile/ExperienceFixture.h"
#include "app/shortlist/ShorlistAnswerViewModel.h"
#include "app/shortlist/ShortlistOptinSupport.h"
#include "clients/Localization/Localization.h"
#include "UserProfileService/ProfileSettingForms.h"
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

    // The file as the last launch left it.
    nlohmann::json carried() {
        std::ifstream in(carriedFile(), std::ios::binary);
        if (!in) return nlohmann::json::object();
        return nlohmann::json::parse(in);
    }
    // The file keeps no write of hers any more (what waits for other students may stay).
    bool carriesNoWrite() { return carried().value("writes", nlohmann::json::array()).empty(); }
    // A run's memory gone with the run: only the file is left.
    void forgetTheRun() {
        // Nothing of the run hears it: a run that ends writes nothing more.
        kestrova::CreateKeys::shared().onChange({});
        while (const auto unknown = kestrova::CreateKeys::shared().latestUnknown(kestrova::CreateKind::experience)) {
            kestrova::CreateKeys::shared().settle(unknown->key);
        }
        WritesOnTheirWay::shared().forgetUnsettled();
    }
    // A launch killed after it took the file (no quit ran), then the next launch of the same
    // installation: another process, in a session of its own, for the same student and sign-in.
    void killedThenLaunchedAgainAs(const std::string& email) {
        forgetTheRun();
        // No logout ended her sign-in: its identity is still in the app group.
        auto& defaults = *env().sessionManager->sharedUserDefaults;
        const auto signIn = defaults.string(kestrova::SessionManager::kSignInIdentityKey);
        signOut();
        signInAs(email);
        if (signIn) defaults.set(foundation::PropertyList(*signIn), kestrova::SessionManager::kSignInIdentityKey);
        kestrova::resumeCarriedWrites(saveManager);
        readNotices();
    }
    // The experience "Stagiaire" at Veltrane, as she types it in the add form.
    static void typeTheInternship(kestrova::AddExperienceViewModel& add) { profiletest::fillTheVeltraneInternship(add); }
    // She adds it and every try loses its answer: cut before the server acts, or after it acted.
    void addTheInternshipWithEveryTryLost(bool acted) {
        const auto path = rpc(2, "UpsertExperience");
        const auto answered = platform.server().answers(path);
        platform.server().injectFault({.path = path, .count = 4, .cutConnection = !acted, .actsAfterCut = acted});
        auto add = std::make_shared<kestrova::AddExperienceViewModel>();
        typeTheInternship(*add);
        add->confirm();
        ASSERT_TRUE(waitThroughTries([&] { return !add->isLoading.get(); }));
        if (acted) {
            ASSERT_TRUE(platform.server().waitForAnswers(path, answered + 4, std::chrono::seconds(30)));
        }
        readNotices();
    }
    void deleteTheInternships() {
        for (const auto& experience : serverProfile().experiences) {
            if (experience.title != "Stagiaire") continue;
            ASSERT_TRUE(testsupport::awaitOnMainQueue(env().services->userProfile.deleteExperience(experience.id), mainQueue));
        }
    }
    std::size_t internshipsOnTheServer() {
        const auto experiences = serverProfile().experiences;
        return static_cast<std::size_t>(std::count_if(experiences.begin(), experiences.end(),
                                                       [](const kestrova::Experience& e) { return e.title == "Stagiaire"; }));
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
        const std::filesystem::path path = platform.home() / name;
        std::filesystem::remove(path);
        if (fileThere) foundation::FileManager::defaultManager().writeAtomically(path, *foundation::Data::fromBase64(kPdfInBase64));
        auto& writes = WritesOnTheirWay::shared();
        const auto session = kestrova::currentSession();
        writes.mayLandLate(kestrova::kResumeThing, session, mainQueue.now());
        const auto kept = kestrova::keptResumeUpload(name, path.string(), serverProfile().resume);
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

// A resume upload the quit kept is held by the server only when its resume has that name and is not
// the one it held before the upload: a resume of the same name kept from earlier is not hers.
TEST_F(AcrossAQuitTest, ACarriedResumeIsComparedByMoreThanItsName) {
    signInAsAStudentOfHerOwn();
    const std::string name = "Mon CV.pdf";
    const std::filesystem::path path = platform.home() / name;
    foundation::FileManager::defaultManager().writeAtomically(path, *foundation::Data::fromBase64(kPdfInBase64));
    const auto upload = [&] {
        ASSERT_TRUE(testsupport::awaitOnMainQueue(env().services->userProfile.cvdrop(kestrova::CvdropForm{name, kPdfInBase64}), mainQueue));
    };
    upload();
    const auto change = kestrova::carriedResumeChange(kestrova::keptResumeUpload(name, path.string(), serverProfile().resume));
    ASSERT_TRUE(change);
    const auto shown = [&] {
        std::optional<WritesOnTheirWay::ReadShows> shows;
        change->holds([&](WritesOnTheirWay::ReadShows read) { shows = read; });
        EXPECT_TRUE(waitUntil([&] { return shows.has_value(); }, 30));
        return shows.value_or(WritesOnTheirWay::ReadShows::unknown);
    };
    EXPECT_EQ(shown(), WritesOnTheirWay::ReadShows::notDone) << "the earlier resume of the same name taken for her upload";
    upload();
    EXPECT_EQ(shown(), WritesOnTheirWay::ReadShows::done);
}

// Every try of her answer to an offer is cut; she answers again and the server takes it, then she
// quits. The next launch does not tell her the first may not have been sent: her answer since is
// what she last did. Without the later answer, the launch makes it again once the window ends,
// telling her nothing.
TEST_F(AcrossAQuitTest, TheLaunchMakesAnAnswerAgainOnlyWhenNoLaterOneWasTaken) {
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
        // Its tries over: her answer stays on its way while it is unsettled, and her next one is
        // hers to give.
        const auto answered = [&] { return !block->isAnswering(); };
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
        EXPECT_FALSE(toldThat("shortlist_answer_unknown_at_launch_message"));
        platform.server().clearFaults();
        const auto accepted = platform.server().answers(accept);
        windowPasses();
        if (!answeredAgain) {
            EXPECT_TRUE(waitUntil([&] { return platform.server().answers(accept) > accepted; }, 30)) << "her answer not made again";
        } else {
            EXPECT_EQ(platform.server().answers(accept), accepted) << "her earlier answer made over her later one";
        }
        // Every write of hers settled, those whose outcome a read is still learning included: one
        // left when the next round signs in again belongs to an ended session, which that round's
        // launch rightly tells.
        ASSERT_TRUE(waitUntil([] { return WritesOnTheirWay::shared().unanswered(kestrova::currentSession()).empty(); }, 30));
        readNotices();
        EXPECT_TRUE(told.empty()) << told.front();
    }
}

// A new experience whose every try was cut, then a quit: her profile read back does not show it, so
// the next launch's add form brings it back with its warning, and its confirm is the same create
// (the key it was first sent with), so the platform holds it once. (One the server carried out is
// settled by that read: nothing is brought back.)
TEST_F(AcrossAQuitTest, ANewExperienceWhoseEveryTryWasLostIsBroughtBackAndStoredOnce) {
    const auto path = rpc(2, "UpsertExperience");
    const auto before = signInAs(testsupport::kDemoEmail).experiences.size();
    platform.server().injectFault({.path = path, .count = 4, .cutConnection = true});
    auto add = std::make_shared<kestrova::AddExperienceViewModel>();
    typeTheInternship(*add);
    add->confirm();
    ASSERT_TRUE(waitThroughTries([&] { return !add->isLoading.get(); }));
    ASSERT_EQ(platform.server().requests(path).size(), 4u);
    const auto keyOf = [](const auto& request) { return request.header("Idempotency-Key").value_or(""); };
    const auto lostKey = keyOf(platform.server().requests(path).front());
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
    EXPECT_FALSE(lostKey.empty());
    EXPECT_EQ(keyOf(platform.server().requests(path).back()), lostKey) << "not the same create";
}

// She adds an experience identical to one she has (the same internship), every try cut before the
// server acts, and quits. The next launch knows what she had as it first left: the one she had is not
// what it made, so the add form brings it back and, sent, it is stored once. A file of an earlier
// build, which does not say what she had, leaves it as careful: brought back, never settled by it.
TEST_F(AcrossAQuitTest, AnAdditionIdenticalToOneSheHadIsBroughtBackAfterAQuit) {
    for (const bool earlierFile : {false, true}) {
        SCOPED_TRACE(earlierFile ? "a file that does not say what she had" : "a file of this build");
        signInAs("fresh@kestrova.test");
        auto first = std::make_shared<kestrova::AddExperienceViewModel>();
        typeTheInternship(*first);
        first->confirm();
        ASSERT_TRUE(waitThroughTries([&] { return !first->isLoading.get(); }));
        const auto had = internshipsOnTheServer();
        ASSERT_EQ(had, 1u);
        ASSERT_NO_FATAL_FAILURE(addTheInternshipWithEveryTryLost(false));
        platform.server().clearFaults();

        kestrova::keepUnansweredForNextLaunch();
        auto file = carried();
        ASSERT_EQ(file.value("creates", nlohmann::json::array()).size(), 1u) << file.dump();
        if (earlierFile) {
            file["creates"][0].erase("before");
            std::ofstream(carriedFile(), std::ios::binary | std::ios::trunc) << file.dump();
        } else {
            EXPECT_TRUE(file["creates"][0].contains("before")) << file.dump();
        }
        forgetTheRun();
        kestrova::resumeCarriedWrites(saveManager);
        readNotices();
        // Her profile as the server holds it, the one she had in it.
        signIn(serverProfile());

        auto again = std::make_shared<kestrova::AddExperienceViewModel>();
        EXPECT_EQ(again->formViewModel->store->experience.get().title, "Stagiaire") << "settled by the one she had";
        int added = 0;
        auto watch = again->didAddExperience.sink([&](reactive::Unit) { ++added; });
        again->confirm();
        ASSERT_TRUE(waitThroughTries([&] { return added == 1; }));
        EXPECT_EQ(internshipsOnTheServer(), had + 1) << "her addition lost, or stored twice";
        ASSERT_NO_FATAL_FAILURE(deleteTheInternships());
    }
}

// Her change of a list whose every try was cut before the server acted, then a quit: the next
// launch makes her change, on her languages and on her criteria alike. Made from the list the
// server holds then, it keeps a change another device made meanwhile to what she left alone.
TEST_F(AcrossAQuitTest, AListWhoseEveryTryWasLostIsHerChangeAtTheNextLaunch) {
    namespace criteria = kestrova::criteria_detail;
    using Languages = std::vector<kestrova::SpeakLanguage>;
    const kestrova::SpeakLanguage italian{"it", kestrova::SpeakLanguage::Level::professionalWorking};
    const kestrova::SpeakLanguage german{"de", kestrova::SpeakLanguage::Level::elementary};
    const kestrova::ContractDuration sixMonths{3, 6};
    struct Case {
        const char* thing;
        const char* method;
        std::function<void()> herChange;
        std::function<void()> elsewhere;
        std::function<void(const kestrova::UserProfile&)> hers;
        std::function<void(const kestrova::UserProfile&)> theOtherDevices;
    };
    const auto onAnotherDevice = [&](auto request) { ASSERT_TRUE(testsupport::awaitOnMainQueue(request, mainQueue)); };
    const auto& profileService = env().services->userProfile;
    const std::vector<Case> cases{
        {"languages", "SetLanguages",
         [&] { criteria::saveLanguages([&](Languages& list) { list.push_back(italian); }, nullptr, nullptr); },
         [&] { onAnotherDevice(profileService.setLanguages(Languages{german})); },
         [&](const kestrova::UserProfile& server) {
             EXPECT_NE(std::find(server.languages.begin(), server.languages.end(), italian), server.languages.end()) << "her Italian lost";
         },
         [&](const kestrova::UserProfile& server) {
             EXPECT_NE(std::find(server.languages.begin(), server.languages.end(), german), server.languages.end()) << "German wiped";
         }},
        {"search criteria", "SetSearchCriteria",
         [&] { criteria::saveSearchCriteria([](kestrova::SearchCriteria& held) { held.abroadOnly = true; }, nullptr, nullptr); },
         [&] {
             auto elsewhere = serverProfile().searchCriteria;
             elsewhere.contractDuration = sixMonths;
             onAnotherDevice(profileService.setSearchCriteria(kestrova::SetSearchCriteriaForm(elsewhere)));
         },
         [&](const kestrova::UserProfile& server) { EXPECT_TRUE(server.searchCriteria.abroadOnly) << "her change lost"; },
         [&](const kestrova::UserProfile& server) { EXPECT_EQ(server.searchCriteria.contractDuration, sixMonths) << "the other device's change wiped"; }},
    };
    for (const auto& list : cases) {
        for (const bool changedElsewhere : {false, true}) {
            SCOPED_TRACE(std::string(list.thing) + (changedElsewhere ? ", changed on another device meanwhile" : ""));
            told.clear();
            signInAs("fresh@kestrova.test");
            // Her list as the server holds it to start with, whatever an earlier case left.
            onAnotherDevice(profileService.setLanguages(Languages{}));
            onAnotherDevice(profileService.setSearchCriteria(kestrova::SetSearchCriteriaForm(kestrova::SearchCriteria{})));
            signIn(serverProfile());
            const auto path = rpc(1, list.method);
            platform.server().injectFault({.path = path, .count = 4, .cutConnection = true});
            list.herChange();
            ASSERT_TRUE(waitThroughTries([&] { return !WritesOnTheirWay::shared().onItsWay(list.thing); }));
            readNotices();
            platform.server().clearFaults();
            const auto sent = platform.server().answers(path);

            // The next launch reads her profile as the server holds it then.
            quitAndRelaunch([&] {
                if (changedElsewhere) list.elsewhere();
                signIn(serverProfile());
            });
            ASSERT_TRUE(waitUntil([&] { return platform.server().answers(path) > sent; }, 30)) << "her change not made again";
            windowPasses();
            ASSERT_TRUE(waitUntil([] { return !WritesOnTheirWay::shared().hasOnTheirWay(kestrova::currentSession()); }, 30));
            const auto server = serverProfile();
            list.hers(server);
            if (changedElsewhere) list.theOtherDevices(server);
            windowPasses();
        }
    }
}

// Her change made on what the server holds: what she took out is out, what she put in or changed
// is hers, and what she left alone stays as the server has it.
TEST(HerListChange, IsMadeOnTheServersList) {
    using Languages = std::vector<kestrova::SpeakLanguage>;
    using Level = kestrova::SpeakLanguage::Level;
    const kestrova::SpeakLanguage it{"it", Level::elementary}, itBetter{"it", Level::fullProfessional}, de{"de", Level::elementary},
        ja{"ja", Level::elementary};
    struct Case {
        const char* name;
        Languages server, before, after, made;
    };
    for (const auto& c : std::vector<Case>{
             {"nothing changed elsewhere", {}, {}, {it}, {it}},
             {"added beside another device's", {de}, {}, {it}, {de, it}},
             {"already there", {it}, {}, {it}, {it}},
             {"taken out, another kept", {it, de}, {it}, {}, {de}},
             {"a level changed in its place", {de, it, ja}, {it}, {itBetter}, {de, itBetter, ja}},
             {"one she left alone taken out elsewhere", {}, {de}, {de, it}, {it}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kestrova::criteria_detail::withHerChange(c.server, c.before, c.after), c.made);
    }
    kestrova::SearchCriteria server, before, after;
    server.contractDuration = kestrova::ContractDuration{3, 6};
    server.contractTypes = {{"cdi", "cdi", "CDI"}};
    after.abroadOnly = true;
    after.contractTypes = {{"internship", "internship", "Stage"}};
    const auto made = kestrova::criteria_detail::withHerChange(server, before, after);
    EXPECT_TRUE(made.abroadOnly);
    EXPECT_EQ(made.contractDuration, server.contractDuration);
    EXPECT_EQ(made.contractTypes.size(), 2u);
}

// A launch takes what the last quit kept, and is killed before its own quit: the next launch still
// finds her create whose outcome is unknown and her thing a lost try may land on, and the create,
// sent from the form it brings back, is stored once.
TEST_F(AcrossAQuitTest, ALaunchKilledBeforeItsQuitLeavesTheNextOneWhatTheLastQuitKept) {
    const auto path = rpc(2, "UpsertExperience");
    signInAs("fresh@kestrova.test");
    const auto before = internshipsOnTheServer();
    ASSERT_NO_FATAL_FAILURE(addTheInternshipWithEveryTryLost(false));
    auto& writes = WritesOnTheirWay::shared();
    writes.mayLandLate(kestrova::kGoalThing, kestrova::currentSession(), mainQueue.now());
    platform.server().clearFaults();

    quitAndRelaunch();
    const auto afterTheLaunch = carried();
    EXPECT_FALSE(afterTheLaunch.value("creates", nlohmann::json::array()).empty()) << afterTheLaunch.dump();
    EXPECT_FALSE(afterTheLaunch.value("unsettled", nlohmann::json::array()).empty()) << afterTheLaunch.dump();

    killedThenLaunchedAgainAs("fresh@kestrova.test");
    ASSERT_FALSE(writes.unsettledThings(kestrova::currentSession()).empty()) << "her thing lost with the killed launch";
    auto again = std::make_shared<kestrova::AddExperienceViewModel>();
    EXPECT_EQ(again->formViewModel->store->experience.get().title, "Stagiaire") << "the form is empty";
    int added = 0;
    auto watch = again->didAddExperience.sink([&](reactive::Unit) { ++added; });
    again->confirm();
    ASSERT_TRUE(waitThroughTries([&] { return added == 1; }));
    EXPECT_EQ(internshipsOnTheServer(), before + 1) << "stored twice, or not at all";
    const auto sent = platform.server().requests(path);
    EXPECT_EQ(sent.back().header("Idempotency-Key"), sent.front().header("Idempotency-Key")) << "not the same create";
    windowPasses();
}

// Every try of a new experience was carried out with its answer lost, and she quits, or stays. A
// read of her profile shows it (the next launch's, or the next one of this run): the kept create is
// settled. She deletes it, and adds it again: a new create, stored, not answered as the first one.
TEST_F(AcrossAQuitTest, AKeptCreateTheProfileShowsIsSettledAndOneSheDeletedSinceIsANewOne) {
    for (const bool quits : {false, true}) {
        SCOPED_TRACE(quits ? "across a quit" : "in one run");
        const auto path = rpc(2, "UpsertExperience");
        signInAs("fresh@kestrova.test");
        const auto before = internshipsOnTheServer();
        const auto sentBefore = platform.server().requests(path).size();
        ASSERT_NO_FATAL_FAILURE(addTheInternshipWithEveryTryLost(true));
        platform.server().clearFaults();

        // Her profile as the server holds it, which lists it.
        if (quits) {
            quitAndRelaunch([&] { signIn(serverProfile()); });
        } else {
            signIn(serverProfile());
        }
        ASSERT_EQ(internshipsOnTheServer(), before + 1);
        const auto profile = serverProfile();
        const auto stored = std::find_if(profile.experiences.begin(), profile.experiences.end(),
                                         [](const kestrova::Experience& e) { return e.title == "Stagiaire"; });
        ASSERT_NE(stored, profile.experiences.end());
        const auto deleted = testsupport::awaitOnMainQueue(env().services->userProfile.deleteExperience(stored->id), mainQueue);
        ASSERT_TRUE(deleted);
        signIn(*deleted);

        auto again = std::make_shared<kestrova::AddExperienceViewModel>();
        EXPECT_EQ(again->formViewModel->store->experience.get().title, "") << "the settled create brought back";
        EXPECT_FALSE(again->formViewModel->alertBannerViewModel.get());
        typeTheInternship(*again);
        int added = 0;
        auto watch = again->didAddExperience.sink([&](reactive::Unit) { ++added; });
        again->confirm();
        ASSERT_TRUE(waitThroughTries([&] { return added == 1; }));
        EXPECT_EQ(internshipsOnTheServer(), before + 1) << "nothing stored: answered as the first send";
        const auto sent = platform.server().requests(path);
        EXPECT_NE(sent.back().header("Idempotency-Key"), sent.at(sentBefore).header("Idempotency-Key")) << "sent under the settled key";
        ASSERT_NO_FATAL_FAILURE(deleteTheInternships());
    }
}

// An application on its way when she quits is kept by its offer. The next launch reads the offer
// back: shown applied to, nothing is told; an offer that does not show it, or a file of an earlier
// build that kept no offer, tells her it may not have been sent.
TEST_F(AcrossAQuitTest, AnApplicationLeftWithoutAnAnswerIsReadBackAtTheLaunch) {
    const auto apply = rpc(2, "FastApply");
    const auto student = signInAs(testsupport::kDemoEmail);
    const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
    ASSERT_TRUE(feed && feed->jobAds.size() >= 2);
    const auto ad = feed->jobAds.front().id;
    constexpr const char* kAnswerNow = "/logos/schools/the-application-is-answered.png";
    platform.server().injectFault({.path = apply, .count = 1, .holdUntil = platformserver::Fault::Hold{kAnswerNow, 1}});
    ASSERT_TRUE(kestrova::sendApplication(ad, saveManager, [ad] { return kestrova::AppEnvironment::current().services->jobs.twoClicksApply(ad); },
                                          kestrova::ApplicationAnnouncement::onAnswer, nullptr, nullptr, {}));
    ASSERT_TRUE(platform.server().waitForHeld(kAnswerNow, 1, std::chrono::seconds(30)));
    // The quit's wait runs out; the server answers after it.
    kestrova::keepUnansweredForNextLaunch();
    const auto kept = carried();
    ASSERT_EQ(kept.value("writes", nlohmann::json::array()).size(), 1u) << kept.dump();
    platform.server().countArrival(kAnswerNow);
    ASSERT_TRUE(platform.server().waitForAnswers(apply, 1, std::chrono::seconds(30)));
    ASSERT_TRUE(waitUntil([] { return !WritesOnTheirWay::shared().hasOnTheirWay(kestrova::currentSession()); }, 30));
    forgetTheRun();
    const auto reads = platform.server().requests(kGetJobAd).size();
    kestrova::resumeCarriedWrites(saveManager);
    ASSERT_TRUE(waitUntil([&] { return platform.server().requests(kGetJobAd).size() > reads && carriesNoWrite(); }, 30))
        << "the offer not read back";
    readNotices();
    EXPECT_FALSE(toldThat("application_unknown_at_launch_message")) << "told though the offer shows it applied to";

    // An offer she did not apply to, and an earlier build's record without its offer.
    const auto notApplied = feed->jobAds.back().id;
    const std::string signIn = "an-earlier-sign-in";
    env().sessionManager->sharedUserDefaults->set(foundation::PropertyList(signIn), kestrova::SessionManager::kSignInIdentityKey);
    for (const bool withOffer : {true, false}) {
        SCOPED_TRACE(withOffer ? "an offer not applied to" : "no offer kept");
        told.clear();
        auto write = nlohmann::json{{"left", true}, {"what", "application"}};
        if (withOffer) {
            write["kind"] = "application";
            write["fields"] = {{"jobAdId", notApplied.uuidString()}};
        }
        std::ofstream(carriedFile(), std::ios::binary)
            << nlohmann::json{{"userId", student.userId.uuidString()}, {"signIn", signIn}, {"refused", 0},
                              {"writes", nlohmann::json::array({write})}, {"elsewhere", nlohmann::json::array()}}
                   .dump();
        kestrova::resumeCarriedWrites(saveManager);
        ASSERT_TRUE(waitUntil([&] { return carriesNoWrite(); }, 30));
        readNotices();
        EXPECT_TRUE(toldThat("application_unknown_at_launch_message"));
    }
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

// Her goal, every try cut before the server acts, and she quits inside the window: the quit keeps
// it as her last change with no answer. The next launch, the server answering, reads the goal once
// the window ends, finds it not there, and makes it again, telling her nothing meanwhile. A file of
// the earlier build, which did not say whether her last change was answered, is read the same way.
TEST_F(AcrossAQuitTest, AGoalEveryTryOfWhichWasCutIsMadeByTheNextLaunch) {
    using kestrova::UniversalJourneyStatus;
    // No other test of this process signs her in: nothing another left for her is told here.
    signInAs("criteria@kestrova.test");
    const auto path = rpc(2, "SetUniversalJourneyStatus");
    const auto held = [&] { return testsupport::awaitOnMainQueue(env().services->userProfile.getUniversalJourneyStatus(), mainQueue); };
    for (const bool earlierBuild : {false, true}) {
        SCOPED_TRACE(earlierBuild ? "a file of the earlier build" : "this build's quit");
        told.clear();
        const auto before = held();
        const auto status = before && *before == UniversalJourneyStatus::exploreMarket ? UniversalJourneyStatus::knowYourSelf
                                                                                       : UniversalJourneyStatus::exploreMarket;
        platform.server().injectFault({.path = path, .count = 4, .cutConnection = true});
        auto goal = kestrova::SegmentationChoiceViewModel::make(std::nullopt, kestrova::SegmentationChoiceViewModel::Source::profile);
        goal->select(status);
        goal->confirm();
        ASSERT_TRUE(waitThroughTries([&] { return !goal->isLoading.get(); }));
        readNotices();
        told.clear();
        platform.server().clearFaults();
        const auto answered = platform.server().answers(path);

        kestrova::keepUnansweredForNextLaunch();
        auto kept = carried();
        ASSERT_EQ(kept.value("unsettled", nlohmann::json::array()).size(), 1u) << kept.dump();
        if (earlierBuild) {
            for (auto& thing : kept["unsettled"]) thing.erase("lastAnswered");
            for (auto& write : kept["writes"]) write.erase("thing");
            std::ofstream(carriedFile(), std::ios::binary) << kept.dump();
        }
        forgetTheRun();
        kestrova::resumeCarriedWrites(saveManager);
        readNotices();
        windowPasses();
        ASSERT_TRUE(waitUntil([&] { return platform.server().answers(path) > answered; }, 30)) << "her goal not made again";
        EXPECT_EQ(held(), status);
        ASSERT_TRUE(waitUntil([] { return !WritesOnTheirWay::shared().hasOnTheirWay(kestrova::currentSession()); }, 30));
        readNotices();
        // Told only by a file that cannot say which thing the write was on.
        EXPECT_EQ(toldThat("profile_changes_unknown_at_launch_message"), earlierBuild);
        windowPasses();
    }
}

// Two saves whose every try is cut, and launches that each quit, on a server that keeps cutting.
// Once a launch makes a carried save again, the file still lists it, with its round, so that a
// launch killed then leaves it, and the rounds it was in, to the next; the rounds go on across
// launches, two in all, and then she is told plainly, once, that the saves could not be made.
TEST_F(AcrossAQuitTest, ACarriedSaveMadeAgainStaysInTheFileWithItsRound) {
    signInAs(testsupport::kDemoEmail);
    const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
    ASSERT_TRUE(feed && feed->jobAds.size() >= 2);
    const std::vector<kestrova::JobAdModel> ads{feed->jobAds[0], feed->jobAds[1]};
    for (const auto& ad : ads) {
        const auto read = testsupport::awaitOnMainQueue(env().services->jobs.jobDetails(ad.id), mainQueue);
        if (read && read->status == kestrova::Status::saved) {
            ASSERT_TRUE(testsupport::awaitOnMainQueue(env().services->jobs.dismissJob(ad.id), mainQueue));
        }
    }
    const auto save = rpc(1, "SaveJobAd");
    const auto tries = [&] { return platform.server().requests(save).size(); };
    // A save whose every try was lost is read back once its tries are over: on its way until that
    // read settles it.
    const auto onItsWay = [&] {
        return std::any_of(ads.begin(), ads.end(), [&](const auto& ad) { return saveManager->hasActionOnItsWay(ad.id); }) ||
               WritesOnTheirWay::shared().hasOnTheirWay(kestrova::currentSession());
    };
    // What she is told on the way is read as she would; whether she was told her saves could not be made.
    const auto toldNotMade = [&] {
        while (const auto alert = std::dynamic_pointer_cast<ui::UIAlertController>(nav->presentedViewController())) {
            told.push_back(alert->message);
            driver.answerAlert(alert->actions().front()->title);
        }
        // Her two saves fold into one notice, which says so.
        return toldThat("job_actions_not_made_message") || toldThat("job_actions_not_made_several_message");
    };
    // The rounds the file gives each of her saves; none when it lists neither.
    const auto roundsKept = [&] {
        std::vector<int> rounds;
        for (const auto& thing : carried().value("unsettled", nlohmann::json::array())) {
            for (const auto& ad : ads) {
                if (thing.value("thing", "") == "jobAd:" + ad.id.uuidString()) rounds.push_back(thing.value("rounds", 0));
            }
        }
        return rounds;
    };
    // How many tries sending both saves takes, every one cut.
    std::size_t bothSent = 0;
    // Both sent since `before`, every try cut, or she is told they could not be made.
    const auto bothSentSince = [&](std::size_t before) {
        return waitThroughTries([&] { return toldNotMade() || (tries() >= before + bothSent && !onItsWay()); }, 60);
    };
    // Through the window, to the check of her saves: both made again (their tries cut), or the end.
    const auto nextRound = [&] {
        const auto before = tries();
        windowPasses();
        return bothSentSince(before);
    };
    const kestrova::TrackingEvent::JobScreenContext details =
        kestrova::TrackingEvent::JobScreenContext::of(kestrova::TrackingEvent::JobScreenContext::Case::jobAd);
    platform.server().injectFault({.path = save, .count = 1000, .cutConnection = true});
    const auto start = tries();
    for (const auto& ad : ads) saveManager->perform(JobAdSaveManager::Action::save(details), ad);
    ASSERT_TRUE(waitThroughTries([&] { return !onItsWay(); }, 60));
    bothSent = tries() - start;
    ASSERT_GT(bothSent, 0u);
    readNotices();

    const auto toldMaybeNotSaved = [&] {
        for (const bool afterRead : {true, false}) {
            const std::string key = WritesOnTheirWay::maybeNotSavedKey(kestrova::WriteKind::jobAction, afterRead);
            const std::string several = key.substr(0, key.size() - std::string("_message").size()) + "_several_message";
            if (toldThat(key.c_str()) || toldThat(several.c_str())) return true;
        }
        return false;
    };
    ASSERT_TRUE(toldMaybeNotSaved()) << "told once, in the run she saved them: " << ::testing::PrintToString(told);
    told.clear();

    // The first launch sends nothing before their window ends, then reads them and makes them
    // again: their first round.
    auto before = tries();
    // A launch is another process: the save manager knows nothing of her saves but what it is handed.
    quitAndRelaunch([&] { saveManager = std::make_shared<JobAdSaveManager>(); });
    EXPECT_EQ(tries(), before) << "sent at the launch, outside the rounds";
    for (const auto& ad : ads) {
        EXPECT_EQ(saveManager->view(ad.id), (JobAdSaveManager::AdView{.saved = true, .onItsWay = true}))
            << "her carried save not shown on its way";
    }
    ASSERT_TRUE(nextRound());
    EXPECT_EQ(tries(), before + bothSent) << "each made again once";
    EXPECT_EQ(roundsKept(), (std::vector<int>{1, 1})) << "made again, and gone from the file: " << carried().dump();

    // Its quit, and a launch on a server still cutting: the rounds go on from the file.
    before = tries();
    quitAndRelaunch([&] { saveManager = std::make_shared<JobAdSaveManager>(); });
    ASSERT_TRUE(nextRound());
    EXPECT_EQ(tries(), before + bothSent) << "their second round, once each";
    EXPECT_EQ(roundsKept(), (std::vector<int>{2, 2})) << carried().dump();

    // Their rounds spent: once the window ends she is told plainly, nothing more is sent, and the
    // file lets them go.
    before = tries();
    windowPasses();
    EXPECT_TRUE(waitThroughTries([&] { return toldNotMade(); }, 60)) << "never told they could not be made";
    EXPECT_EQ(tries(), before) << "sent again once their rounds were spent";
    EXPECT_TRUE(waitUntil([&] { return roundsKept().empty(); }, 10)) << "settled, and still kept: " << carried().dump();
    EXPECT_FALSE(toldMaybeNotSaved()) << "told again at a launch that they may not have been saved";

    platform.server().clearFaults();
}

// A change of her profile's fields on its way when the quit's wait runs out, which the server
// answers after it: the quit keeps its fields, and the next launch reads them back and, the server
// holding them, tells her nothing.
TEST_F(AcrossAQuitTest, ACarriedProfileEditTheServerHoldsIsToldNothing) {
    signInAs("intranet@kestrova.test");
    const auto update = rpc(1, "UpdateProfile");
    constexpr const char* kAnswerNow = "/logos/schools/the-profile-edit-is-answered.png";
    const std::string name = serverProfile().lastName == "Durand" ? "Dupont" : "Durand";
    platform.server().injectFault({.path = update, .count = 1, .holdUntil = platformserver::Fault::Hold{kAnswerNow, 1}});
    auto form = kestrova::EditProfileViewModel::make();
    form->state.get()->lastName.set(name);
    form->save();
    ASSERT_TRUE(platform.server().waitForHeld(kAnswerNow, 1, std::chrono::seconds(30)));
    // The quit's wait runs out; the server answers after it.
    kestrova::keepUnansweredForNextLaunch();
    const auto kept = carried();
    ASSERT_EQ(kept.value("writes", nlohmann::json::array()).size(), 1u) << kept.dump();
    platform.server().countArrival(kAnswerNow);
    ASSERT_TRUE(platform.server().waitForAnswers(update, 1, std::chrono::seconds(30)));
    ASSERT_TRUE(waitUntil([] { return !WritesOnTheirWay::shared().hasOnTheirWay(kestrova::currentSession()); }, 30));
    ASSERT_EQ(serverProfile().lastName, name);
    forgetTheRun();

    const auto reads = platform.server().requests(rpc(1, "GetProfile")).size();
    kestrova::resumeCarriedWrites(saveManager);
    ASSERT_TRUE(waitUntil([&] { return platform.server().requests(rpc(1, "GetProfile")).size() > reads && carriesNoWrite(); }, 30))
        << "her fields not read back: " << carried().dump();
    readNotices();
    EXPECT_FALSE(toldThat("profile_changes_unknown_at_launch_message")) << "told though the server holds her fields";
    EXPECT_TRUE(told.empty()) << told.front();
}

// What the launch says of a carried write it does not make, in the words of its kind, naming where
// she checks it: the job alert by its card, her account's deletion in the settings, each list by
// its own name.
TEST_F(AcrossAQuitTest, TheLaunchTellsEachCarriedKindInItsOwnWords) {
    const auto student = signInAs("nantes@kestrova.test");
    const std::string signIn = "this-sign-in";
    env().sessionManager->sharedUserDefaults->set(foundation::PropertyList(signIn), kestrova::SessionManager::kSignInIdentityKey);
    const bool subscribed = serverProfile().isSubscribedJobNewsletter;
    using nlohmann::json;
    struct Case {
        const char* name;
        json write;
        // Written by this sign-in: otherwise her session has ended, and it is only told.
        bool hers;
        const char* toldAs;
    };
    for (const auto& c : std::vector<Case>{
             {"a job alert the server does not hold",
              {{"left", true}, {"what", "jobAlert"}, {"thing", "jobAlert"}, {"kind", "jobAlert"},
               {"fields", kestrova::shortlist_detail::keptJobAlert(!subscribed).fields}},
              true, "job_alert_unknown_at_launch_message"},
             {"a job alert kept without its record", {{"left", true}, {"what", "jobAlert"}}, true, "job_alert_unknown_at_launch_message"},
             {"her account's deletion", {{"left", true}, {"what", "accountDeletion"}}, true, "account_deletion_unknown_at_launch_message"},
             {"a job alert of an ended session", {{"left", false}, {"what", "jobAlert"}}, false, "job_alert_dropped_at_launch_message"},
             {"her languages of an ended session", {{"left", false}, {"what", "listSave"}, {"kind", "languages"}, {"fields", {{"list", "[]"}}}},
              false, "languages_dropped_at_launch_message"},
             {"her criteria of an ended session", {{"left", true}, {"what", "listSave"}, {"kind", "searchCriteria"}, {"fields", {{"list", "{}"}}}},
              false, "criteria_unknown_at_launch_message"},
         }) {
        SCOPED_TRACE(c.name);
        told.clear();
        std::ofstream(carriedFile(), std::ios::binary)
            << json{{"userId", student.userId.uuidString()}, {"signIn", c.hers ? signIn : "an-ended-sign-in"}, {"refused", 0},
                    {"writes", json::array({c.write})}, {"elsewhere", json::array()}}
                   .dump();
        kestrova::resumeCarriedWrites(saveManager);
        ASSERT_TRUE(waitUntil([&] { return carriesNoWrite(); }, 30)) << carried().dump();
        readNotices();
        EXPECT_TRUE(toldThat(c.toldAs)) << (told.empty() ? "nothing told" : told.front());
        EXPECT_EQ(told.size(), 1u);
    }
}

}  // namespace

// Her save, every try cut before the server acts, then a quit; the next launch knows the ad by its
// id alone. Inside the window My jobs lists it on its way, with its card (its title), and the
// details agree; past the window the launch makes it, the platform holds it and every screen shows
// it saved and settled.
TEST_F(AcrossAQuitTest, ACarriedSaveIsListedWithItsCardInsideTheWindowAndAsTheServerHoldsItPastIt) {
    signInAs(testsupport::kDemoEmail);
    auto& jobs = env().services->jobs;
    const auto feed = testsupport::awaitOnMainQueue(jobs.getFeed(std::nullopt), mainQueue);
    ASSERT_TRUE(feed && feed->jobAds.size() >= 3);
    auto ad = feed->jobAds[2];
    ASSERT_FALSE(ad.title.empty());
    const auto status = [&] {
        const auto read = testsupport::awaitOnMainQueue(jobs.jobDetails(ad.id), mainQueue);
        return read ? std::optional(read->status) : std::nullopt;
    };
    if (status() == kestrova::Status::saved) {
        ASSERT_TRUE(testsupport::awaitOnMainQueue(jobs.dismissJob(ad.id), mainQueue));
    }
    ad.isSaved = false;
    const auto save = rpc(1, "SaveJobAd");
    platform.server().injectFault({.path = save, .count = 4, .cutConnection = true});
    saveManager->perform(JobAdSaveManager::Action::save(
                             kestrova::TrackingEvent::JobScreenContext::of(kestrova::TrackingEvent::JobScreenContext::Case::jobAd)),
                         ad);
    ASSERT_TRUE(waitThroughTries([&] {
        return !saveManager->hasActionOnItsWay(ad.id) && !WritesOnTheirWay::shared().hasOnTheirWay(kestrova::currentSession());
    }, 60));
    readNotices();
    platform.server().clearFaults();
    ASSERT_NE(status(), kestrova::Status::saved) << "cut before the server acted";

    quitAndRelaunch([&] { saveManager = std::make_shared<JobAdSaveManager>(); });
    // My jobs: the server's rows with her saves on their way added.
    const auto listed = [&]() -> std::optional<kestrova::JobAdModel> {
        auto list = std::make_shared<kestrova::SavedJobAdsListViewModel>(saveManager, reactive::PassthroughSubject<kestrova::JobAdModel>());
        const auto page = testsupport::awaitOnMainQueue(jobs.listSavedJobs(std::nullopt), mainQueue);
        if (!page) return std::nullopt;
        list->append(*page);
        for (const auto& item : list->content.get()) {
            if (item.jobAdId() == ad.id && item.job()) return (*item.job())->jobAd;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] { return listed().has_value(); }, 30)) << "her carried save missing from My jobs";
    EXPECT_EQ(listed()->title, ad.title) << "listed with its card, not a blank one";
    EXPECT_EQ(listed()->companyName, ad.companyName);
    EXPECT_EQ(saveManager->view(ad.id), (JobAdSaveManager::AdView{.saved = true, .onItsWay = true})) << "the details disagree";
    EXPECT_NE(status(), kestrova::Status::saved) << "made before the window ended";

    windowPasses();
    ASSERT_TRUE(waitUntil([&] { return status() == kestrova::Status::saved; }, 60)) << "never made past the window";
    ASSERT_TRUE(waitUntil([&] { return !WritesOnTheirWay::shared().view("jobAd:" + ad.id.uuidString()).unsettled; }, 60));
    EXPECT_EQ(saveManager->view(ad.id), (JobAdSaveManager::AdView{.saved = true, .onItsWay = false}));
    const auto shown = listed();
    ASSERT_TRUE(shown) << "the server's row";
    EXPECT_EQ(shown->title, ad.title);
    EXPECT_TRUE(saveManager->savesOnTheirWay().empty());
}
