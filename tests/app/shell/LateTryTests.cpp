// A try whose answer was lost while the server was still at work on it: its resend is answered,
// she makes her next change on the same thing, and only then, more than a time-out after the try
// left, does the server act on it. Once that try can no longer land (two time-outs after it left,
// on the app's clock), the thing is read again and her last change made again: the server ends
// with it, and she is told nothing more.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "JobService/JobService.h"
#include "UserProfileService/UserProfileService.h"
#include "app/apply/ApplicationResumeViewModel.h"
#include "app/apply/DocumentPreviewViewModel.h"
#include "app/apply/PDFDocumentPickerViewModel.h"
#include "app/core/SignedInProfile.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/feed/SubscribeToJobAlertCardViewModel.h"
#include "app/jobs/JobAdCardViewModel.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/onboarding/SegmentationChoiceViewModel.h"
#include "app/profile/EditProfileViewModel.h"
#include "app/profile/experiences/EditExperience.h"
#include "app/profile/experiences/ExperienceEdits.h"
#include "app/profile/experiences/ExperienceStore.h"
#include "app/resume/CvdropViewModel.h"
#include "app/resume/UpdateResumeViewModel.h"
#include "app/shortlist/ShorlistAnswerViewModel.h"
#include "app/shortlist/ShortlistOptinSupport.h"
#include "app/shell/CarriedWrites.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIAlertController.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/http/Request.h"
#include "services/Services/Services.h"
#include "tests/support/GatewayRequestChecks.h"
#include "tests/support/SignedInScreenFixture.h"

namespace {

using kestrova::JobAdSaveManager;
using kestrova::SpeakLanguage;

std::string rpc(int version, const std::string& name) { return testsupport::mobileRpc(version, name); }

// A small PDF, as the picker hands it over.
constexpr const char* kPdfInBase64 = "JVBERi0xLjQKeHh4eHh4eHh4eHh4CiUlRU9GCg==";

// Nothing else asks for it: the held first try acts once the test asks for this path.
constexpr const char* kActNow = "/logos/schools/the-late-try-acts.png";

// How long after it left the server acts on a held try: past one time-out, as a slow gateway does.
constexpr double kActsAfter = 65;

class LateTryTest : public testsupport::SignedInScreenTest {
protected:
    struct Case {
        const char* name;
        std::string path;  // the first change's call
        bool nextOnTheSamePath;
        std::function<void()> first;
        std::function<bool()> firstAnswered;
        std::function<void()> next;
        std::function<bool()> nextAnswered;
        // What the server holds, read through the platform's own calls.
        std::function<bool()> serverHoldsTheNext;
    };

    // `acrossAQuit`: she quits once her next change is answered, and the late try lands after the
    // next launch, still hers, took back what the quit kept.
    void run(const Case& c, bool acrossAQuit) {
        SCOPED_TRACE(c.name);
        const auto handledBefore = platform.server().requests(c.path).size();
        platform.server().injectFault(
            {.path = c.path, .count = 1, .holdUntil = platformserver::Fault::Hold{kActNow, 1}, .actsAfterCut = true});
        const double firstLeft = mainQueue.now();
        c.first();
        ASSERT_TRUE(waitThroughTries(c.firstAnswered)) << "its resend is answered";
        c.next();
        ASSERT_TRUE(waitUntil(c.nextAnswered, 30)) << "her next change is answered";
        ASSERT_TRUE(c.serverHoldsTheNext()) << "held by the server before the late try";
        const auto noticesBefore = notices;
        if (acrossAQuit) quitAndRelaunch();

        // The server acts on the first try more than a time-out after it left.
        mainQueue.advance(firstLeft + kActsAfter - mainQueue.now());
        ASSERT_TRUE(c.serverHoldsTheNext()) << "the thing was read again before the late try";
        platform.server().countArrival(kActNow);
        // A held call is logged once its handler is done: the resend, the next one there, then it.
        const auto handled = handledBefore + 2 + (c.nextOnTheSamePath ? 1 : 0);
        ASSERT_TRUE(waitUntil([&] { return platform.server().requests(c.path).size() >= handled; }, 30))
            << platform.server().requests(c.path).size() - handledBefore << " handled since the first try";
        ASSERT_FALSE(c.serverHoldsTheNext()) << "the late try undid her next change";

        // The first try can no longer land once two time-outs have passed since it left.
        mainQueue.advance(firstLeft + 2 * http::kDefaultTimeoutInterval + 1 - mainQueue.now());
        // The change made again is answered too: nothing of hers is left on its way.
        const auto settled = [&] { return kestrova::WritesOnTheirWay::shared().unanswered(kestrova::currentSession()).empty(); };
        ASSERT_TRUE(waitUntil([&] { return c.serverHoldsTheNext() && settled(); }, 30)) << "the server ends with her last change";
        mainQueue.runUntilIdle();
        EXPECT_EQ(notices, noticesBefore) << "no second notice for it";
    }

    // The program's end keeps what it keeps, and nothing of the run stays in the registry's memory
    // of her things; the next launch finds her signed in with the same sign-in.
    void quitAndRelaunch() {
        kestrova::keepUnansweredForNextLaunch();
        kestrova::WritesOnTheirWay::shared().forgetUnsettled();
        kestrova::resumeCarriedWrites(saveManager);
        // What the launch tells, told as the registry's notices are; what an earlier test of this
        // process left for a launch (the writes of her ended sessions) is told at each, and left out.
        std::vector<std::string> told;
        for (driver.settle(); const auto alert = std::dynamic_pointer_cast<ui::UIAlertController>(nav->presentedViewController());
             driver.settle()) {
            told.push_back(alert->message);
            driver.answerAlert(alert->actions().front()->title);
        }
        if (!toldBefore) {
            toldBefore = told;
            return;
        }
        for (const auto& notice : told) {
            if (std::find(toldBefore->begin(), toldBefore->end(), notice) == toldBefore->end()) notices.push_back(notice);
        }
    }
    std::optional<std::vector<std::string>> toldBefore;

    void runTable(bool acrossAQuit);
    void runEveryTryLost(bool acrossAQuit);
    void runUnansweredRead(bool acrossAQuit);

    ~LateTryTest() override { kestrova::WritesOnTheirWay::shared().setNoticeTeller(nullptr); }

    std::shared_ptr<JobAdSaveManager> saveManager = std::make_shared<JobAdSaveManager>();

    std::vector<std::string> notices;
};

void LateTryTest::runTable(bool acrossAQuit) {
    showWindow();
    auto student = signInAs(testsupport::kDemoEmail);
    if (acrossAQuit) quitAndRelaunch();
    kestrova::WritesOnTheirWay::shared().setNoticeTeller([this](const std::string& notice) { notices.push_back(notice); });
    const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
    ASSERT_TRUE(feed && !feed->jobAds.empty());
    ASSERT_FALSE(student.experiences.empty());
    auto manager = saveManager;
    const auto details = kestrova::TrackingEvent::JobScreenContext::of(kestrova::TrackingEvent::JobScreenContext::Case::jobAd);
    const auto ad = feed->jobAds.front();
    const auto adStatus = [&] {
        const auto read = testsupport::awaitOnMainQueue(env().services->jobs.jobDetails(ad.id), mainQueue);
        return read ? read->status : kestrova::Status::unspecified;
    };
    const auto answers = [&](const std::string& path) { return platform.server().answers(path); };

    int languagesSaved = 0, criteriaSaved = 0;
    const std::vector<SpeakLanguage> both{{"it", SpeakLanguage::Level::professionalWorking}, {"ja", SpeakLanguage::Level::elementary}};
    bool abroad = false;
    const auto experienceId = student.experiences[0].id;
    std::shared_ptr<kestrova::EditExperienceViewModel> edit;
    const auto experience = [&](const kestrova::UserProfile& profile) {
        for (const auto& e : profile.experiences)
            if (e.id == experienceId) return e;
        throw std::runtime_error("the experience is gone");
    };

    // The switches as the server holds them before: the first change turns each, the next turns it back.
    const auto atStart = serverProfile();
    const bool alert = atStart.isSubscribedJobNewsletter;
    const bool optin = atStart.isShortlistOptin;
    int alertAnswers = 0, optinAnswers = 0;
    const auto sendAlert = [&](bool on) {
        kestrova::shortlist_detail::sendJobsNewsletter(on, [&](const auto&) { ++alertAnswers; }, {});
    };
    const auto sendOptin = [&](bool on) {
        kestrova::shortlist_detail::sendTalentStatus(kestrova::SetTalentStatusForm{on, atStart.studentProfileId},
                                                     [&](const auto&, bool) { ++optinAnswers; }, "LateTryTest", {});
    };
    std::shared_ptr<kestrova::SegmentationChoiceViewModel> goal;
    const auto chooseGoal = [&](kestrova::UniversalJourneyStatus status) {
        goal = kestrova::SegmentationChoiceViewModel::make(std::nullopt, kestrova::SegmentationChoiceViewModel::Source::profile);
        goal->select(status);
        goal->confirm();
    };
    std::shared_ptr<kestrova::EditProfileViewModel> form;
    const auto saveLastName = [&](const std::string& name) {
        form = kestrova::EditProfileViewModel::make();
        form->state.get()->lastName.set(name);
        form->save();
    };

    ASSERT_FALSE(feed->shortlists.empty());
    const auto offer = feed->shortlists.front().id;
    std::shared_ptr<kestrova::ShorlistAnswerViewModel> answerBlock;
    const auto answerOffer = [&](kestrova::ShorlistAnswerViewModel::Answer answer) {
        answerBlock = std::make_shared<kestrova::ShorlistAnswerViewModel>(offer);
        answerBlock->answer(answer);
    };
    const auto offerAnswer = [&] {
        const auto read = testsupport::awaitOnMainQueue(env().services->jobs.shortlistDetails(offer), mainQueue);
        return read ? read->status : kestrova::Status::unspecified;
    };
    const auto answerAnswered = [&] {
        return !answerBlock->acceptShortlistIsLoading.get() && !answerBlock->rejectShortlistIsLoading.get();
    };

    // Her resume deleted on its screen, then one uploaded on an application (a small PDF, as the
    // picker hands it over).
    ASSERT_TRUE(atStart.resume.has_value()) << "the demo student has a resume";
    std::shared_ptr<kestrova::UpdateResumeViewModel> resumeScreen;
    std::shared_ptr<kestrova::ApplicationResumeViewModel> applyResume;
    const std::string applied = "Sur la candidature.pdf";
    // Her file where the picker found it, in this test's own folder: a launch after a quit uploads it
    // again from there.
    const auto appliedFile = platform.home() / applied;
    foundation::FileManager::defaultManager().writeAtomically(appliedFile, *foundation::Data::fromBase64(kPdfInBase64));
    const auto uploadOnTheApplication = [&] {
        applyResume = std::make_shared<kestrova::ApplicationResumeViewModel>();
        applyResume->resumeCardViewModel.get().select();
        // Each held as its sheet holds it while the sheet goes.
        const auto picker = applyResume->sheet.get() ? applyResume->sheet.get()->picker() : nullptr;
        if (!picker) throw std::runtime_error("the application's picker did not open");
        picker->handler(kestrova::DocumentData{applied, kPdfInBase64, foundation::URL::fileURLWithPath(appliedFile.string())});
        mainQueue.runUntilIdle();
        const auto preview = applyResume->sheet.get() ? applyResume->sheet.get()->preview() : nullptr;
        if (!preview) throw std::runtime_error("the upload was not offered to confirm");
        preview->confirm();
    };

    const std::vector<Case> cases{
        {"her resume deleted, then one uploaded on an application", rpc(1, "ResumeDelete"), false,
         [&] {
             resumeScreen = kestrova::UpdateResumeViewModel::make(*atStart.resume);
             resumeScreen->removeResume();
         },
         [&] { return !resumeScreen->isLoading.get(); }, uploadOnTheApplication,
         [&] { return !applyResume->isLoading.get(); },
         [&] {
             const auto server = serverProfile();
             return server.resume && server.resume->fileName == applied;
         }},
        {"her answer to a shortlist offer", rpc(1, "AcceptShortlist"), false,
         [&] { answerOffer(kestrova::ShorlistAnswerViewModel::Answer::accepted); }, answerAnswered,
         [&] { answerOffer(kestrova::ShorlistAnswerViewModel::Answer::rejected); }, answerAnswered,
         [&] { return offerAnswer() == kestrova::Status::dismissed; }},
        {"her job alert switched, then switched back", rpc(1, alert ? "UnsubscribeJobsNewsletter" : "SubscribeJobsNewsletter"), false,
         [&] { sendAlert(!alert); }, [&] { return alertAnswers == 1; }, [&] { sendAlert(alert); },
         [&] { return alertAnswers == 2; }, [&] { return serverProfile().isSubscribedJobNewsletter == alert; }},
        {"her shortlist opt-in switched, then switched back", rpc(1, "SetTalentStatus"), true, [&] { sendOptin(!optin); },
         [&] { return optinAnswers == 1; }, [&] { sendOptin(optin); }, [&] { return optinAnswers == 2; },
         [&] { return serverProfile().isShortlistOptin == optin; }},
        {"her goal", rpc(2, "SetUniversalJourneyStatus"), true,
         [&] { chooseGoal(kestrova::UniversalJourneyStatus::exploreMarket); }, [&] { return !goal->isLoading.get(); },
         [&] { chooseGoal(kestrova::UniversalJourneyStatus::knowYourSelf); }, [&] { return !goal->isLoading.get(); },
         [&] {
             const auto read = testsupport::awaitOnMainQueue(env().services->userProfile.getUniversalJourneyStatus(), mainQueue);
             return read && *read == kestrova::UniversalJourneyStatus::knowYourSelf;
         }},
        {"her profile's fields", rpc(1, "UpdateProfile"), true, [&] { saveLastName("Dupont"); },
         [&] { return !form->isLoading.get(); }, [&] { saveLastName("Durand"); }, [&] { return !form->isLoading.get(); },
         [&] { return serverProfile().lastName == "Durand"; }},
        {"a save, then its unsave", rpc(1, "SaveJobAd"), false,
         [&] { manager->perform(JobAdSaveManager::Action::save(details), ad); },
         [&] { return answers(rpc(1, "SaveJobAd")) == 1 && !manager->hasActionOnItsWay(ad.id); },
         [&] { manager->perform(JobAdSaveManager::Action::unsave(details), ad); },
         [&] { return !manager->hasActionOnItsWay(ad.id); },
         [&] { return adStatus() != kestrova::Status::saved; }},
        {"her languages", rpc(1, "SetLanguages"), true,
         [&] {
             kestrova::criteria_detail::saveLanguages([&](auto& list) { list = {both[0]}; },
                                                      [&](const kestrova::UserProfile&) { ++languagesSaved; }, nullptr);
         },
         [&] { return languagesSaved == 1; },
         [&] {
             kestrova::criteria_detail::saveLanguages([&](auto& list) { list.push_back(both[1]); },
                                                      [&](const kestrova::UserProfile&) { ++languagesSaved; }, nullptr);
         },
         [&] { return languagesSaved == 2; }, [&] { return serverProfile().languages == both; }},
        {"her criteria", rpc(1, "SetSearchCriteria"), true,
         [&] {
             abroad = !kestrova::criteria_detail::latestSearchCriteria().abroadOnly;
             kestrova::criteria_detail::saveSearchCriteria([&](auto& criteria) { criteria.abroadOnly = abroad; },
                                                           [&](const kestrova::UserProfile&) { ++criteriaSaved; }, nullptr);
         },
         [&] { return criteriaSaved == 1; },
         [&] {
             abroad = !abroad;
             kestrova::criteria_detail::saveSearchCriteria([&](auto& criteria) { criteria.abroadOnly = abroad; },
                                                           [&](const kestrova::UserProfile&) { ++criteriaSaved; }, nullptr);
         },
         [&] { return criteriaSaved == 2; },
         [&] { return serverProfile().searchCriteria.abroadOnly == abroad; }},
        {"an experience: its company, then its title", rpc(2, "UpsertExperience"), true,
         [&] {
             edit = std::make_shared<kestrova::EditExperienceViewModel>(experience(*kestrova::signedInProfile()));
             edit->formViewModel->store->update(
                 [](kestrova::NewExperience& e) { e.organization = kestrova::Organization{"Ateliers Verdier", std::nullopt}; });
             edit->updateExperience();
         },
         [&] { return !edit->updateExperienceIsLoading.get(); },
         [&] {
             // A new form, on the experience as the server answered it.
             edit = std::make_shared<kestrova::EditExperienceViewModel>(experience(*kestrova::signedInProfile()));
             edit->formViewModel->store->update([](kestrova::NewExperience& e) { e.title = "Responsable des ateliers"; });
             edit->updateExperience();
         },
         [&] { return !edit->updateExperienceIsLoading.get(); },
         [&] {
             const auto held = experience(serverProfile());
             return held.title == "Responsable des ateliers" && held.organization.name == "Ateliers Verdier";
         }},
    };
    for (const auto& c : cases) {
        EXPECT_NO_FATAL_FAILURE(run(c, acrossAQuit));
        // A held try of a case that failed acts now, before the next case.
        platform.server().countArrival(kActNow);
        platform.server().clearFaults();
    }
}

// Every try of her change loses its answer: cut before the server acts (it never holds it), cut
// after it acted, or held and carried out late, inside the window. Then she does nothing more, or
// (the save and the languages) makes her next change on the same thing inside the window, which is
// answered: until the window ends every screen of the thing shows her last change, the next one
// built on the lost one. Once no try can land any more, the thing is read, and her last change is
// made again where the server does not hold it, so that the server ends with it, and she is never
// told it was not made.
void LateTryTest::runEveryTryLost(bool acrossAQuit) {
    showWindow();
    auto student = signInAs(testsupport::kDemoEmail);
    if (acrossAQuit) quitAndRelaunch();
    auto& writes = kestrova::WritesOnTheirWay::shared();
    writes.setNoticeTeller([this](const std::string& notice) { notices.push_back(notice); });
    const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
    ASSERT_TRUE(feed && feed->jobAds.size() >= 2 && !feed->shortlists.empty());
    ASSERT_FALSE(student.experiences.empty());
    auto manager = saveManager;
    const auto details = kestrova::TrackingEvent::JobScreenContext::of(kestrova::TrackingEvent::JobScreenContext::Case::jobAd);
    const auto statusOf = [&](const foundation::UUID& id) {
        const auto read = testsupport::awaitOnMainQueue(env().services->jobs.jobDetails(id), mainQueue);
        return read ? read->status : kestrova::Status::unspecified;
    };
    // One ad she saves, another she unsaves, each as the server holds it first.
    const auto toSave = feed->jobAds[0], toUnsave = feed->jobAds[1];
    const auto offer = feed->shortlists.front().id;
    const auto experienceId = student.experiences[0].id;
    const auto experience = [&](const kestrova::UserProfile& profile) {
        for (const auto& e : profile.experiences)
            if (e.id == experienceId) return e;
        throw std::runtime_error("the experience is gone");
    };
    std::shared_ptr<kestrova::SegmentationChoiceViewModel> goal;
    std::shared_ptr<kestrova::EditProfileViewModel> form;
    std::shared_ptr<kestrova::ShorlistAnswerViewModel> answerBlock;
    std::shared_ptr<kestrova::EditExperienceViewModel> edit;
    int round = 0;
    // Each case: her change, asked against what the server holds now, and whether the server holds it.
    struct Case {
        const char* name;
        std::string path;
        std::string thing;
        std::function<void()> prepare;
        std::function<void()> change;
        std::function<bool()> holdsIt;
        // What the thing's screens show: her change; and her next change, made inside the window
        // (none: the case has no next change).
        std::function<bool()> showsIt{};
        std::function<void()> next{};
        std::function<bool()> showsNext{};
        std::function<bool()> holdsNext{};
    };
    std::vector<SpeakLanguage> languages, nextLanguages;
    // German added to her list, or taken out when it is there already.
    const auto toggleGerman = [](std::vector<SpeakLanguage>& list) {
        const auto german = std::find_if(list.begin(), list.end(), [](const SpeakLanguage& l) { return l.code == "de"; });
        if (german != list.end()) {
            list.erase(german);
        } else {
            list.push_back({"de", SpeakLanguage::Level::elementary});
        }
    };
    const auto savedView = [&](const foundation::UUID& id) {
        const auto view = manager->view(id);
        return view ? std::optional(view->saved) : std::nullopt;
    };
    const auto listedOnItsWay = [&](const foundation::UUID& id) {
        const auto saves = manager->savesOnTheirWay();
        return std::any_of(saves.begin(), saves.end(), [&](const kestrova::JobAdModel& ad) { return ad.id == id; });
    };
    std::shared_ptr<kestrova::SubscribeToJobAlertCardViewModel> alertCard;
    std::shared_ptr<kestrova::SegmentationChoiceViewModel> goalScreen;
    bool abroad = false, alert = false;
    kestrova::UniversalJourneyStatus status{};
    std::string lastName, title;
    kestrova::Status answer{};
    const std::vector<Case> cases{
        {"a save", rpc(1, "SaveJobAd"), "jobAd:" + toSave.id.uuidString(),
         [&] {
             if (statusOf(toSave.id) == kestrova::Status::saved) {
                 ASSERT_TRUE(testsupport::awaitOnMainQueue(env().services->jobs.dismissJob(toSave.id), mainQueue));
             }
         },
         [&] { manager->perform(JobAdSaveManager::Action::save(details), toSave); },
         [&] { return statusOf(toSave.id) == kestrova::Status::saved; },
         // The details and its card read saved; My jobs lists it with the server's rows until it settles.
         [&] { return savedView(toSave.id) == true && (!writes.view("jobAd:" + toSave.id.uuidString()).unsettled || listedOnItsWay(toSave.id)); },
         [&] {
             auto shown = toSave;
             shown.isSaved = true;
             manager->perform(JobAdSaveManager::Action::unsave(details), shown);
         },
         [&] { return savedView(toSave.id) == false; },
         [&] { return statusOf(toSave.id) != kestrova::Status::saved; }},
        {"an unsave", rpc(1, "DismissJobAd"), "jobAd:" + toUnsave.id.uuidString(),
         [&] {
             if (statusOf(toUnsave.id) != kestrova::Status::saved) {
                 ASSERT_TRUE(testsupport::awaitOnMainQueue(env().services->jobs.saveJob(toUnsave.id), mainQueue));
             }
         },
         [&] { manager->perform(JobAdSaveManager::Action::unsave(details), toUnsave); },
         [&] { return statusOf(toUnsave.id) != kestrova::Status::saved; },
         [&] { return savedView(toUnsave.id) == false && !listedOnItsWay(toUnsave.id); }},
        {"the job alert", "", kestrova::kJobAlertThing,
         [&] {
             alert = !serverProfile().isSubscribedJobNewsletter;
             alertCard = nullptr;
         },
         [&] { kestrova::shortlist_detail::sendJobsNewsletter(alert, [](const auto&) {}, {}); },
         [&] { return serverProfile().isSubscribedJobNewsletter == alert; },
         // A card the feed builds while it is unsettled, kept on screen until it settles.
         [&] {
             using State = kestrova::SubscribeToJobAlertCardViewModel::State;
             if (!alertCard) {
                 alertCard = std::make_shared<kestrova::SubscribeToJobAlertCardViewModel>();
                 alertCard->didAppear();
             }
             mainQueue.runUntilIdle();
             return alertCard->state.get() == (alert ? State::clicked : State::notClicked);
         }},
        {"her goal", rpc(2, "SetUniversalJourneyStatus"), kestrova::kGoalThing,
         [&] {
             const auto held = testsupport::awaitOnMainQueue(env().services->userProfile.getUniversalJourneyStatus(), mainQueue);
             status = held && *held == kestrova::UniversalJourneyStatus::exploreMarket ? kestrova::UniversalJourneyStatus::knowYourSelf
                                                                                       : kestrova::UniversalJourneyStatus::exploreMarket;
             goalScreen = nullptr;
         },
         [&] {
             goal = kestrova::SegmentationChoiceViewModel::make(std::nullopt, kestrova::SegmentationChoiceViewModel::Source::profile);
             goal->select(status);
             goal->confirm();
         },
         [&] {
             const auto read = testsupport::awaitOnMainQueue(env().services->userProfile.getUniversalJourneyStatus(), mainQueue);
             return read && *read == status;
         },
         // Her goal screen opened again while it is unsettled, kept open until it settles.
         [&] {
             if (!goalScreen) {
                 goalScreen = kestrova::SegmentationChoiceViewModel::make(std::nullopt, kestrova::SegmentationChoiceViewModel::Source::profile);
             }
             mainQueue.runUntilIdle();
             return goalScreen->didSelectStatusSubject.value() == std::optional(status);
         }},
        {"a shortlist answer", "", "shortlist:" + offer.uuidString(),
         [&] {
             const auto read = testsupport::awaitOnMainQueue(env().services->jobs.shortlistDetails(offer), mainQueue);
             answer = read && read->status == kestrova::Status::dismissed ? kestrova::Status::applied : kestrova::Status::dismissed;
         },
         [&] {
             answerBlock = std::make_shared<kestrova::ShorlistAnswerViewModel>(offer);
             answerBlock->answer(answer == kestrova::Status::applied ? kestrova::ShorlistAnswerViewModel::Answer::accepted
                                                                     : kestrova::ShorlistAnswerViewModel::Answer::rejected);
         },
         [&] {
             const auto read = testsupport::awaitOnMainQueue(env().services->jobs.shortlistDetails(offer), mainQueue);
             return read && read->status == answer;
         }},
        {"her languages", rpc(1, "SetLanguages"), "languages",
         [&] {
             // A language she does not speak yet: a list holds each language once.
             languages = serverProfile().languages;
             for (const char* code : {"it", "ja", "pt", "nl", "sv", "pl", "fi", "ca", "ko", "zh", "ar", "ru", "el", "tr"}) {
                 if (std::none_of(languages.begin(), languages.end(), [&](const SpeakLanguage& l) { return l.code == code; })) {
                     languages.push_back({code, SpeakLanguage::Level::elementary});
                     break;
                 }
             }
         },
         [&] { kestrova::criteria_detail::saveLanguages([&](auto& list) { list = languages; }, nullptr, nullptr); },
         [&] { return serverProfile().languages == languages; },
         [&] { return kestrova::criteria_detail::latestLanguages() == languages; },
         [&] {
             nextLanguages = languages;
             toggleGerman(nextLanguages);
             kestrova::criteria_detail::saveLanguages(toggleGerman, nullptr, nullptr);
         },
         [&] { return kestrova::criteria_detail::latestLanguages() == nextLanguages; },
         [&] { return serverProfile().languages == nextLanguages; }},
        {"her criteria", rpc(1, "SetSearchCriteria"), "search criteria", [&] { abroad = !serverProfile().searchCriteria.abroadOnly; },
         [&] { kestrova::criteria_detail::saveSearchCriteria([&](auto& criteria) { criteria.abroadOnly = abroad; }, nullptr, nullptr); },
         [&] { return serverProfile().searchCriteria.abroadOnly == abroad; },
         [&] { return kestrova::criteria_detail::latestSearchCriteria().abroadOnly == abroad; }},
        {"her profile's fields", rpc(1, "UpdateProfile"), kestrova::kProfileThing,
         [&] {
             const char* names[] = {"Dupont", "Durand", "Martin", "Bernard", "Moreau"};
             lastName = names[round % 5];
             if (serverProfile().lastName == lastName) lastName = names[(round + 1) % 5];
         },
         [&] {
             form = kestrova::EditProfileViewModel::make();
             form->state.get()->lastName.set(lastName);
             form->save();
         },
         [&] { return serverProfile().lastName == lastName; },
         // Her profile form, opened again.
         [&] {
             const auto reopened = kestrova::EditProfileViewModel::make();
             return reopened && reopened->state.get()->lastName.get() == lastName;
         }},
        {"an experience edit", rpc(2, "UpsertExperience"), kestrova::experienceThing(experienceId),
         [&] { title = "Responsable " + std::to_string(round); },
         [&] {
             edit = std::make_shared<kestrova::EditExperienceViewModel>(experience(*kestrova::signedInProfile()));
             edit->formViewModel->store->update([&](kestrova::NewExperience& e) { e.title = title; });
             edit->updateExperience();
         },
         [&] { return experience(serverProfile()).title == title; },
         // The experience's form opened again from her profile.
         [&] {
             const auto shown = kestrova::signedInProfile();
             if (!shown) return false;
             const auto reopened = std::make_shared<kestrova::EditExperienceViewModel>(experience(*shown));
             reopened->followWriteOnItsWay();
             return reopened->formViewModel->store->experience.get().title == title;
         }},
    };
    const std::string alertOn = rpc(1, "SubscribeJobsNewsletter"), alertOff = rpc(1, "UnsubscribeJobsNewsletter");
    enum class Lost { cutBeforeItActs, cutAfterItActed, carriedOutLate };
    for (const auto lost : {Lost::cutBeforeItActs, Lost::cutAfterItActed, Lost::carriedOutLate})
    for (const bool withNext : {false, true}) {
        for (const auto& c : cases) {
            if (withNext && !c.next) continue;
            ++round;
            SCOPED_TRACE(std::string(c.name) + ", lost " + std::to_string(static_cast<int>(lost)) + (withNext ? ", then her next change" : ""));
            ASSERT_NO_FATAL_FAILURE(c.prepare());
            auto path = c.path;
            if (c.thing == kestrova::kJobAlertThing) path = alert ? alertOn : alertOff;
            if (path.empty()) path = rpc(1, answer == kestrova::Status::applied ? "AcceptShortlist" : "RejectShortlist");
            const auto handledBefore = platform.server().answers(path);
            platformserver::Fault fault{.path = path, .count = 4};
            if (lost == Lost::cutBeforeItActs) fault.cutConnection = true;
            if (lost != Lost::cutBeforeItActs) fault.actsAfterCut = true;
            if (lost == Lost::carriedOutLate) fault.holdUntil = platformserver::Fault::Hold{kActNow, 1};
            platform.server().injectFault(fault);
            const double leftAt = mainQueue.now();
            c.change();
            ASSERT_TRUE(waitThroughTries([&] { return !writes.onItsWay(c.thing); })) << "her change ended";
            platform.server().clearFaults();
            if (lost == Lost::cutBeforeItActs) {
                EXPECT_TRUE(writes.view(c.thing).unsettled) << "a try of it may still land";
            }
            if (c.showsIt) {
                EXPECT_TRUE(c.showsIt()) << "inside the window, her change";
            }
            if (withNext) {
                c.next();
                ASSERT_TRUE(waitThroughTries([&] { return !writes.onItsWay(c.thing); })) << "her next change ended";
                EXPECT_TRUE(c.showsNext()) << "inside the window, her next change, built on the lost one";
            }
            if (acrossAQuit) {
                quitAndRelaunch();
                // The launch took back what the quit kept: inside the window her screens show her
                // last change still.
                // (A carried save is listed once the launch's read of its offer is in.)
                if (c.showsIt) {
                    EXPECT_TRUE(waitUntil([&] { return withNext ? c.showsNext() : c.showsIt(); }, 30))
                        << "after the launch, inside the window, her last change";
                }
            }
            if (lost == Lost::carriedOutLate) {
                // Inside the window: each try is carried out some 80 s after it left.
                mainQueue.advance(leftAt + 80 - mainQueue.now());
                platform.server().countArrival(kActNow);
                ASSERT_TRUE(waitUntil([&] { return platform.server().answers(path) >= handledBefore + 1; }, 30));
            }
            mainQueue.advance(leftAt + 2 * http::kDefaultTimeoutInterval + 10 - mainQueue.now());
            const auto settled = [&] {
                return !writes.view(c.thing).unsettled && writes.unanswered(kestrova::currentSession()).empty();
            };
            ASSERT_TRUE(waitThroughTries(settled)) << "the thing is settled past its window: unsettled " << writes.view(c.thing).unsettled
                                                   << ", unanswered " << writes.unanswered(kestrova::currentSession()).size()
                                                   << ", holds " << c.holdsIt() << ", goal reads "
                                                   << platform.server().requests(rpc(2, "GetUniversalJourneyStatus")).size()
                                                   << " answered " << platform.server().answers(rpc(2, "GetUniversalJourneyStatus"));
            EXPECT_TRUE(withNext ? c.holdsNext() : c.holdsIt()) << "the server ends with her last change";
            if (withNext) {
                EXPECT_TRUE(c.showsNext()) << "settled: the screens show what the server holds";
            } else if (c.showsIt) {
                EXPECT_TRUE(c.showsIt()) << "settled: the screens show what the server holds";
            }
            for (const auto& notice : notices) EXPECT_EQ(notice.find("_not_made_"), std::string::npos) << notice;
            platform.server().countArrival(kActNow);
        }
    }
}

TEST_F(LateTryTest, HerLastChangeWhoseEveryTryWasLostEndsOnTheServer) { runEveryTryLost(false); }

TEST_F(LateTryTest, HerLastChangeWhoseEveryTryWasLostEndsOnTheServerAcrossAQuit) { runEveryTryLost(true); }

// On a server that carries each call out late, every try of her save loses its answer. The first
// try lands while the later ones are still out, so the read at the end of her tries already shows
// the offer saved; she unsaves, and that is answered. The later tries land afterwards, past two
// time-outs after the first left (on the app's clock). A read that showed what they asked settled
// her save, never the offer: it stays unsettled while they may land, then it is read, her unsave is
// made again, and the server ends with the offer not saved, as every screen of it shows.
TEST_F(LateTryTest, ASaveWhoseLaterTriesLandAfterAReadShowedItSavedEndsWithHerUnsave) {
    showWindow();
    signInAs(testsupport::kDemoEmail);
    auto& writes = kestrova::WritesOnTheirWay::shared();
    writes.setNoticeTeller([this](const std::string& notice) { notices.push_back(notice); });
    auto& server = platform.server();
    const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
    ASSERT_TRUE(feed && !feed->jobAds.empty());
    const auto ad = feed->jobAds[0];
    const auto statusOf = [&] {
        const auto read = testsupport::awaitOnMainQueue(env().services->jobs.jobDetails(ad.id), mainQueue);
        return read ? read->status : kestrova::Status::unspecified;
    };
    if (statusOf() == kestrova::Status::saved) {
        ASSERT_TRUE(testsupport::awaitOnMainQueue(env().services->jobs.dismissJob(ad.id), mainQueue));
    }
    const auto details = kestrova::TrackingEvent::JobScreenContext::of(kestrova::TrackingEvent::JobScreenContext::Case::jobAd);
    const auto save = rpc(1, "SaveJobAd"), unsave = rpc(1, "DismissJobAd");
    const std::string thing = "jobAd:" + ad.id.uuidString();
    constexpr const char* kFirstActs = "/logos/schools/the-first-try-acts.png";
    const auto actedBefore = server.answers(save), unsavedBefore = server.answers(unsave);
    // Every try is cut before its answer; each acts when the test says.
    server.injectFault({.path = save, .count = 1, .holdUntil = platformserver::Fault::Hold{kFirstActs, 1}, .actsAfterCut = true});
    server.injectFault({.path = save, .count = 3, .holdUntil = platformserver::Fault::Hold{kActNow, 1}, .actsAfterCut = true});
    const double leftAt = mainQueue.now();
    saveManager->perform(JobAdSaveManager::Action::save(details), ad);
    // Once the second try is out, the first acts.
    ASSERT_TRUE(waitThroughTries([&] { return server.waitForHeld(kActNow, 1, std::chrono::milliseconds(0)); })) << "a second try";
    server.countArrival(kFirstActs);
    ASSERT_TRUE(server.waitForAnswers(save, actedBefore + 1, std::chrono::seconds(30))) << "the first try acted";
    ASSERT_TRUE(waitThroughTries([&] { return !writes.onItsWay(thing); })) << "her save's tries ended";
    EXPECT_TRUE(writes.view(thing).unsettled) << "a try of it may still land";

    saveManager->perform(JobAdSaveManager::Action::unsave(details), ad);
    ASSERT_TRUE(waitThroughTries([&] { return !writes.onItsWay(thing); })) << "her unsave ended";
    ASSERT_NE(statusOf(), kestrova::Status::saved) << "her unsave answered";
    EXPECT_TRUE(writes.view(thing).unsettled) << "her save's later tries may still land";
    // Her save's last try left after its first: the offer's window ends after the first try's.
    const auto kept = writes.unsettledThings(kestrova::currentSession());
    const auto offer = std::find_if(kept.begin(), kept.end(), [&](const auto& unsettled) { return unsettled.thing == thing; });
    ASSERT_NE(offer, kept.end());
    ASSERT_GT(offer->windowEndsAt - env().date().timeIntervalSinceReferenceDate,
              leftAt + 2 * http::kDefaultTimeoutInterval + 1 - mainQueue.now())
        << "the window ends with its first try's, as if the tries a read showed done could not land";

    // The tries still out land past two time-outs after the first left.
    std::size_t out = 0;
    while (server.waitForHeld(kActNow, out + 1, std::chrono::milliseconds(0))) ++out;
    mainQueue.advance(leftAt + 2 * http::kDefaultTimeoutInterval + 1 - mainQueue.now());
    server.countArrival(kActNow);
    ASSERT_TRUE(server.waitForAnswers(save, actedBefore + 1 + out, std::chrono::seconds(30))) << out << " late tries";
    ASSERT_EQ(statusOf(), kestrova::Status::saved) << "the late tries undid her unsave";

    mainQueue.advance(leftAt + 2 * http::kDefaultTimeoutInterval + 10 - mainQueue.now());
    ASSERT_TRUE(waitThroughTries([&] {
        return !writes.view(thing).unsettled && writes.unanswered(kestrova::currentSession()).empty();
    })) << "the offer is settled once no try can land";
    EXPECT_NE(statusOf(), kestrova::Status::saved) << "the server ends with her unsave";
    const auto shown = saveManager->view(ad.id);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->saved) << "her screens show it not saved";
    EXPECT_FALSE(shown->onItsWay);
    EXPECT_GE(server.answers(unsave), unsavedBefore + 2) << "her unsave made again";
    EXPECT_TRUE(notices.empty()) << notices.front();
    server.countArrival(kFirstActs);
    server.countArrival(kActNow);
}

// Her save loses every try before the server acts; the read at the end of its window then gets no
// answer (503, a cut connection, 429). A read that got no answer settles nothing: it is tried again
// as a write is, and when no try is answered the ad stays unsettled, kept by a quit, and is read at
// the next chance (a screen of the ad appearing, the app back in the foreground, the next launch),
// never dropped.
void LateTryTest::runUnansweredRead(bool acrossAQuit) {
    showWindow();
    signInAs(testsupport::kDemoEmail);
    if (acrossAQuit) quitAndRelaunch();
    auto& writes = kestrova::WritesOnTheirWay::shared();
    writes.setNoticeTeller([this](const std::string& notice) { notices.push_back(notice); });
    const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
    ASSERT_TRUE(feed && !feed->jobAds.empty());
    const auto ad = feed->jobAds.front();
    const auto thing = "jobAd:" + ad.id.uuidString();
    const auto details = kestrova::TrackingEvent::JobScreenContext::of(kestrova::TrackingEvent::JobScreenContext::Case::jobAd);
    const auto saved = [&] {
        const auto read = testsupport::awaitOnMainQueue(env().services->jobs.jobDetails(ad.id), mainQueue);
        return read && read->status == kestrova::Status::saved;
    };
    const auto save = rpc(1, "SaveJobAd"), read = rpc(1, "GetJobAd");
    struct Case {
        const char* name;
        platformserver::Fault fault;
        // Every try of the read goes unanswered: it waits for the next chance.
        bool everyTry;
        // That chance is the app coming back to the foreground, not a screen of the ad appearing.
        bool foreground = false;
    };
    const std::vector<Case> cases{
        {"503 once", {.path = read, .count = 1, .status = 503}, false},
        {"cut once", {.path = read, .count = 1, .cutConnection = true}, false},
        {"429 once", {.path = read, .count = 1, .status = 429}, false},
        {"503 every try", {.path = read, .count = 4, .status = 503}, true},
        {"cut every try", {.path = read, .count = 4, .cutConnection = true}, true, true},
        {"429 every try", {.path = read, .count = 4, .status = 429}, true},
    };
    std::shared_ptr<kestrova::JobAdCardViewModel> card;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (saved()) {
            ASSERT_TRUE(testsupport::awaitOnMainQueue(env().services->jobs.dismissJob(ad.id), mainQueue));
        }
        platform.server().injectFault({.path = save, .count = 4, .cutConnection = true});
        const double leftAt = mainQueue.now();
        saveManager->perform(JobAdSaveManager::Action::save(details), ad);
        ASSERT_TRUE(waitThroughTries([&] { return !writes.onItsWay(thing); })) << "her save ended";
        platform.server().clearFaults();
        const auto readsBefore = platform.server().requests(read).size();
        platform.server().injectFault(c.fault);
        mainQueue.advance(leftAt + 2 * http::kDefaultTimeoutInterval + 10 - mainQueue.now());
        const auto settled = [&] { return !writes.view(thing).unsettled && writes.unanswered(kestrova::currentSession()).empty(); };
        if (!c.everyTry) {
            ASSERT_TRUE(waitThroughTries(settled)) << "read again within its tries";
            EXPECT_TRUE(saved()) << "her save made again once a read answered";
            continue;
        }
        ASSERT_TRUE(waitThroughTries([&] { return writes.view(thing).waitsForARead; })) << "every try of the read went unanswered";
        EXPECT_EQ(platform.server().requests(read).size() - readsBefore, 4u) << "read as often as a write is tried";
        platform.server().clearFaults();
        EXPECT_FALSE(saved());
        ASSERT_TRUE(writes.view(thing).unsettled) << "kept unsettled";
        ASSERT_TRUE(saveManager->view(ad.id) && saveManager->view(ad.id)->onItsWay && saveManager->view(ad.id)->saved)
            << "her save shown on its way meanwhile";
        if (acrossAQuit) {
            // The launch reads it at once and sends her save again; a try of the last run may still
            // land until two time-outs after the launch saw it lost.
            const auto kept = writes.unsettledThings(kestrova::currentSession());
            ASSERT_TRUE(std::any_of(kept.begin(), kept.end(), [&](const auto& t) { return t.thing == thing; })) << "kept by the quit";
            quitAndRelaunch();
            mainQueue.advance(2 * http::kDefaultTimeoutInterval + 10);
        } else if (c.foreground) {
            foundation::NotificationCenter::defaultCenter().post(ui::UIApplicationWillEnterForegroundNotification);
        } else {
            // A screen of the ad appears: a feed card, a search card, or the details (which ask for it).
            using Card = kestrova::JobAdCardViewModel;
            if (c.fault.status == 503) {
                card = Card::make(ad, Card::DetailsSubject(), saveManager, Card::DisplayContext::feed(true));
            } else if (c.fault.cutConnection) {
                card = Card::make(ad, Card::DetailsSubject(), saveManager, Card::DisplayContext::search());
            } else {
                saveManager->readAgainIfUnknown(ad.id);
            }
        }
        ASSERT_TRUE(waitThroughTries(settled)) << "read at the next chance";
        EXPECT_TRUE(saved()) << "the server ends with her save";
    }
    for (const auto& notice : notices) EXPECT_EQ(notice.find("_not_made_"), std::string::npos) << notice;
}

TEST_F(LateTryTest, AWindowsReadThatGetsNoAnswerIsReadAgainAndNeverDropped) { runUnansweredRead(false); }

TEST_F(LateTryTest, AWindowsReadThatGetsNoAnswerIsReadAgainAtTheNextLaunch) { runUnansweredRead(true); }

// The same with her goal, whose screen opens on a value given by its card: every try of her goal
// is cut before the server acts, and every try of the read at the end of its window goes
// unanswered. The goal screen appearing, with nothing on its way, is the goal's next chance: it is
// read again, her goal made, and the screen shows the goal the server then holds.
TEST_F(LateTryTest, AGoalWhoseWindowsReadGotNoAnswerIsReadAgainWhenItsScreenAppears) {
    showWindow();
    signInAs(testsupport::kDemoEmail);
    auto& writes = kestrova::WritesOnTheirWay::shared();
    writes.setNoticeTeller([this](const std::string& notice) { notices.push_back(notice); });
    using Status = kestrova::UniversalJourneyStatus;
    using Screen = kestrova::SegmentationChoiceViewModel;
    const auto heldGoal = [&]() -> std::optional<Status> {
        return testsupport::awaitOnMainQueue(env().services->userProfile.getUniversalJourneyStatus(), mainQueue);
    };
    const auto before = heldGoal();
    const auto hers = before == Status::exploreMarket ? Status::knowYourSelf : Status::exploreMarket;
    const auto write = rpc(2, "SetUniversalJourneyStatus"), read = rpc(2, "GetUniversalJourneyStatus");
    platform.server().injectFault({.path = write, .count = 4, .cutConnection = true});
    const double leftAt = mainQueue.now();
    auto chosen = Screen::make(before, Screen::Source::profile);
    chosen->select(hers);
    chosen->confirm();
    ASSERT_TRUE(waitThroughTries([&] { return !writes.onItsWay(kestrova::kGoalThing); })) << "her goal ended";
    chosen.reset();
    platform.server().clearFaults();
    platform.server().injectFault({.path = read, .count = 4, .status = 503});
    mainQueue.advance(leftAt + 2 * http::kDefaultTimeoutInterval + 10 - mainQueue.now());
    ASSERT_TRUE(waitThroughTries([&] { return writes.view(kestrova::kGoalThing).waitsForARead; })) << "no read was answered";
    platform.server().clearFaults();
    ASSERT_NE(heldGoal(), std::optional<Status>(hers));
    const auto readsBefore = platform.server().requests(read).size();

    const auto screen = Screen::make(before, Screen::Source::profile);
    ASSERT_TRUE(waitThroughTries([&] { return !writes.view(kestrova::kGoalThing).unsettled; }))
        << "read again as its screen appeared: " << platform.server().requests(read).size() - readsBefore << " reads";
    EXPECT_EQ(heldGoal(), std::optional<Status>(hers)) << "her goal made once read";
    ASSERT_TRUE(waitUntil([&] { return screen->didSelectStatusSubject.value() == std::optional<Status>(hers); }, 30))
        << "the screen shows the server's goal";
    for (const auto& notice : notices) EXPECT_EQ(notice.find("_not_made_"), std::string::npos) << notice;
}

TEST_F(LateTryTest, ATryActedOnAfterHerNextChangeIsUndoneOnceItCanNoLongerLand) { runTable(false); }

// The same, with a quit within the minute after her next change: the quit keeps each thing with her
// last change and the end of its window, and the next launch checks it then and makes her change
// again, as the same run would.
TEST_F(LateTryTest, ATryActedOnAfterHerNextChangeAndAQuitIsUndoneByTheNextLaunch) { runTable(true); }

// A quit while her first change was still on its way, with her next one waiting behind it: the
// launch sends both again (what the end kept), both are answered, and then the server acts on the
// first run's try. A write carried across a quit is one whose answer was lost: once the first
// run's try can no longer land, the thing is read and her last change made again.
TEST_F(LateTryTest, AFirstRunsTryActedOnAfterTheLaunchSentHerChangesAgainIsUndone) {
    auto student = signInAs(testsupport::kDemoEmail);
    ASSERT_FALSE(student.experiences.empty());
    kestrova::WritesOnTheirWay::shared().setNoticeTeller([this](const std::string& notice) { notices.push_back(notice); });
    const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
    ASSERT_TRUE(feed && !feed->jobAds.empty());
    const auto ad = feed->jobAds.front();
    auto manager = std::make_shared<JobAdSaveManager>();
    const auto details = kestrova::TrackingEvent::JobScreenContext::of(kestrova::TrackingEvent::JobScreenContext::Case::jobAd);
    const std::vector<SpeakLanguage> italian{{"it", SpeakLanguage::Level::professionalWorking}};
    const std::vector<SpeakLanguage> both{{"it", SpeakLanguage::Level::professionalWorking}, {"ja", SpeakLanguage::Level::elementary}};
    const auto carriedList = [](const std::vector<SpeakLanguage>& languages) {
        coding::JSONEncoder encoder;
        return kestrova::KeptRecord{kestrova::KeptRecord::Kind::languages, {{"list", encoder.encodeToString(languages)}}};
    };
    // The first run's edit of an experience (its company), then her next (its title too), as their forms send them.
    const auto experience = student.experiences[0];
    const auto edited = [&](const std::function<void(kestrova::NewExperience&)>& change) {
        kestrova::ExperienceStore store(experience);
        store.update(change);
        return *store.experience->upsertExperienceForm();
    };
    const auto company = edited([](kestrova::NewExperience& e) { e.organization = kestrova::Organization{"Ateliers Verdier", std::nullopt}; });
    const auto title = edited([](kestrova::NewExperience& e) {
        e.organization = kestrova::Organization{"Ateliers Verdier", std::nullopt};
        e.title = "Responsable des ateliers";
    });
    bool criteriaHandedBack = false;
    const auto abroadFirst = !kestrova::criteria_detail::latestSearchCriteria().abroadOnly;
    const auto criteriaWith = [](bool abroad) {
        auto criteria = kestrova::criteria_detail::latestSearchCriteria();
        criteria.abroadOnly = abroad;
        return criteria;
    };
    struct Case {
        const char* name;
        std::string path;
        // The first run's try, which went with the quit: nothing of this run hears of it.
        std::function<reactive::AnyCancellable()> firstRunsTry;
        // The launch makes again what the end kept.
        std::function<void()> launch;
        std::function<bool()> launchAnswered;
        std::function<bool()> serverHoldsHerLast;
    };
    const std::vector<Case> cases{
        {"a save, then its unsave", rpc(1, "SaveJobAd"),
         [&] { return env().services->jobs.saveJob(ad.id).sink([](const auto&) {}, [](const auto&) {}); },
         [&] {
             manager->carry(JobAdSaveManager::keptRecord(JobAdSaveManager::Action::save(details), ad.id), true);
             manager->carry(JobAdSaveManager::keptRecord(JobAdSaveManager::Action::unsave(details), ad.id), false);
         },
         [&] { return !manager->hasActionOnItsWay(ad.id); },
         [&] {
             const auto read = testsupport::awaitOnMainQueue(env().services->jobs.jobDetails(ad.id), mainQueue);
             return read && read->status != kestrova::Status::saved;
         }},
        {"her languages", rpc(1, "SetLanguages"),
         [&] { return env().services->userProfile.setLanguages(italian).sink([](const auto&) {}, [](const auto&) {}); },
         [&] { kestrova::criteria_detail::carryOverList(carriedList(both), nullptr); },
         [&] { return !kestrova::WritesOnTheirWay::shared().onItsWay("languages"); },
         [&] { return serverProfile().languages == both; }},
        {"her criteria", rpc(1, "SetSearchCriteria"),
         [&] {
             return env().services->userProfile.setSearchCriteria(kestrova::SetSearchCriteriaForm(criteriaWith(abroadFirst))).sink([](const auto&) {}, [](const auto&) {});
         },
         [&] {
             coding::JSONEncoder encoder;
             const kestrova::KeptRecord kept{kestrova::KeptRecord::Kind::searchCriteria,
                                             {{"list", encoder.encodeToString(criteriaWith(!abroadFirst))}}};
             criteriaHandedBack = kestrova::criteria_detail::carryOverList(kept, nullptr).has_value();
         },
         [&] { return criteriaHandedBack && !kestrova::WritesOnTheirWay::shared().onItsWay("search criteria"); },
         [&] { return serverProfile().searchCriteria.abroadOnly == !abroadFirst; }},
        {"an experience: its company, then its title", rpc(2, "UpsertExperience"),
         [&] { return env().services->userProfile.upsertExperience(company, std::nullopt, {}).sink([](const auto&) {}, [](const auto&) {}); },
         [&] { ASSERT_TRUE(kestrova::carryOverExperienceEdit(*kestrova::keptExperienceEdit(title))); },
         [&] { return !kestrova::WritesOnTheirWay::shared().onItsWay(kestrova::experienceThing(experience.id)); },
         [&] { return kestrova::holdsExperienceEdit(serverProfile(), title); }},
    };
    const auto runCase = [&](const Case& c) {
        SCOPED_TRACE(c.name);
        const auto handledBefore = platform.server().requests(c.path).size();
        platform.server().injectFault(
            {.path = c.path, .count = 1, .holdUntil = platformserver::Fault::Hold{kActNow, 1}, .actsAfterCut = true});
        auto firstRun = c.firstRunsTry();
        ASSERT_TRUE(platform.server().waitForArrivals(c.path, handledBefore + 1, std::chrono::seconds(30)));
        c.launch();
        ASSERT_TRUE(waitUntil(c.launchAnswered, 30)) << "the launch's sends are answered";
        ASSERT_TRUE(c.serverHoldsHerLast());
        const auto noticesBefore = notices;
        platform.server().countArrival(kActNow);
        ASSERT_TRUE(waitUntil([&] { return !c.serverHoldsHerLast(); }, 30)) << "the first run's try landed late";
        mainQueue.advance(2 * http::kDefaultTimeoutInterval);
        ASSERT_TRUE(waitUntil(c.serverHoldsHerLast, 30)) << "the server ends with her last change";
        mainQueue.runUntilIdle();
        EXPECT_EQ(notices, noticesBefore) << "no second notice for it";
    };
    for (const auto& c : cases) {
        EXPECT_NO_FATAL_FAILURE(runCase(c));
        platform.server().countArrival(kActNow);
        platform.server().clearFaults();
    }
}

// Her resume's upload loses its answer while the server is still at work on it; its resend is
// answered, the first try lands late, and then the share extension uploads another resume. Once the
// try can no longer land, the thing is settled: the late try asked what her upload did, so nothing
// of hers is older than the share extension's, which is newer than both, and it stays.
TEST_F(LateTryTest, AResumeTheShareExtensionUploadedAfterALateTryIsLeftAsTheServerHoldsIt) {
    signInAs(testsupport::kDemoEmail);
    kestrova::WritesOnTheirWay::shared().setNoticeTeller([this](const std::string& notice) { notices.push_back(notice); });
    const auto path = rpc(1, "ResumeUpload");
    const auto handledBefore = platform.server().requests(path).size();
    platform.server().injectFault(
        {.path = path, .count = 1, .holdUntil = platformserver::Fault::Hold{kActNow, 1}, .actsAfterCut = true});
    const std::string inTheApp = "Depuis l'app.pdf", shared = "Depuis le partage.pdf";
    auto model = kestrova::CvdropViewModel::make();
    model->openDocumentPicker();
    const auto picker = model->sheet.get() ? model->sheet.get()->picker() : nullptr;
    ASSERT_TRUE(picker);
    picker->handler(kestrova::DocumentData{inTheApp, kPdfInBase64, foundation::URL::fileURLWithPath("/tmp/" + inTheApp)});
    mainQueue.runUntilIdle();
    const auto preview = model->sheet.get() ? model->sheet.get()->preview() : nullptr;
    ASSERT_TRUE(preview);
    preview->confirm();
    ASSERT_TRUE(waitThroughTries([&] { return !model->isLoading.get(); })) << "its resend is answered";
    platform.server().countArrival(kActNow);
    ASSERT_TRUE(waitUntil([&] { return platform.server().requests(path).size() >= handledBefore + 2; }, 30)) << "the late try landed";

    // The share extension's upload, under her session.
    ASSERT_TRUE(testsupport::awaitOnMainQueue(env().services->userProfile.cvdrop(kestrova::CvdropForm{shared, kPdfInBase64}), mainQueue));
    auto& writes = kestrova::WritesOnTheirWay::shared();
    ASSERT_FALSE(writes.unsettledThings(kestrova::currentSession()).empty()) << "the try may still land";
    mainQueue.advance(2 * http::kDefaultTimeoutInterval);
    ASSERT_TRUE(waitUntil([&] {
        return writes.unsettledThings(kestrova::currentSession()).empty() && !writes.hasOnTheirWay(kestrova::currentSession());
    }, 30)) << "the resume still unsettled once the try could no longer land";
    const auto held = serverProfile().resume;
    ASSERT_TRUE(held);
    EXPECT_EQ(held->fileName, shared) << "her upload made again over the share extension's";
    EXPECT_TRUE(notices.empty());
}

// Her first change loses its first try's answer (carried out at once) and its resend is answered;
// her next change on the same thing loses every try's answer, each carried out, and is settled by
// the read that shows it, or left unknown where that read cannot tell. That next change is her last: once
// the first's try can no longer land, the second look finds the server holding it and makes nothing
// again.
TEST_F(LateTryTest, HerLastChangeSettledByAReadOrLeftUnknownHoldsOverAnEarlierOnesLostTry) {
    signInAs(testsupport::kDemoEmail);
    auto& writes = kestrova::WritesOnTheirWay::shared();
    writes.setNoticeTeller([this](const std::string& notice) { notices.push_back(notice); });
    const auto atStart = serverProfile();
    int optinAnswers = 0;
    const auto sendOptin = [&](bool on) {
        kestrova::shortlist_detail::sendTalentStatus(kestrova::SetTalentStatusForm{on, atStart.studentProfileId},
                                                     [&](const auto&, bool) { ++optinAnswers; }, "LateTryTest", {});
    };
    std::shared_ptr<kestrova::SegmentationChoiceViewModel> goal;
    const auto chooseGoal = [&](kestrova::UniversalJourneyStatus status) {
        goal = kestrova::SegmentationChoiceViewModel::make(std::nullopt, kestrova::SegmentationChoiceViewModel::Source::profile);
        goal->select(status);
        goal->confirm();
    };
    std::shared_ptr<kestrova::EditProfileViewModel> form;
    const auto saveFirstName = [&](const std::string& name) {
        form = kestrova::EditProfileViewModel::make();
        form->state.get()->firstName.set(name);
        form->save();
    };
    struct Case {
        const char* name;
        std::string path;
        std::string thing;
        std::function<void()> first;
        std::function<void()> next;
        std::function<bool()> nextEnded;
        std::function<bool()> serverHoldsTheNext;
        // Told once that it may not have been saved (no read answered).
        bool nextUnknown;
    };
    const std::vector<Case> cases{
        {"her goal, the next one read back", rpc(2, "SetUniversalJourneyStatus"), kestrova::kGoalThing,
         [&] { chooseGoal(kestrova::UniversalJourneyStatus::exploreMarket); },
         [&] { chooseGoal(kestrova::UniversalJourneyStatus::knowYourSelf); }, [&] { return !goal->isLoading.get(); },
         [&] {
             const auto read = testsupport::awaitOnMainQueue(env().services->userProfile.getUniversalJourneyStatus(), mainQueue);
             return read && *read == kestrova::UniversalJourneyStatus::knowYourSelf;
         },
         false},
        {"her shortlist opt-in turned off, read back", rpc(1, "SetTalentStatus"), kestrova::kOptinThing,
         [&] { sendOptin(true); }, [&] { sendOptin(false); }, [&] { return optinAnswers == 2; },
         [&] { return !serverProfile().isShortlistOptin; }, false},
        // The form's save is read back: the read that shows it settles it, and nothing is told.
        {"her first name, the next one read back", rpc(1, "UpdateProfile"), kestrova::kProfileThing,
         [&] { saveFirstName("Maëlle"); }, [&] { saveFirstName("Inès"); }, [&] { return !form->isLoading.get(); },
         [&] { return serverProfile().firstName == "Inès"; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        optinAnswers = 0;
        notices.clear();
        platform.server().injectFault({.path = c.path, .count = 1, .actsAfterCut = true});
        c.first();
        ASSERT_TRUE(waitThroughTries([&] { return !writes.onItsWay(c.thing); })) << "its resend is answered";
        // Every try of the next one: each cut, each carried out.
        platform.server().injectFault({.path = c.path, .count = 4, .actsAfterCut = true});
        c.next();
        ASSERT_TRUE(waitThroughTries(c.nextEnded)) << "her next change ended";
        ASSERT_TRUE(waitUntil([&] { return !writes.onItsWay(c.thing); }, 30));
        platform.server().clearFaults();
        ASSERT_TRUE(c.serverHoldsTheNext());
        const auto told = notices;
        EXPECT_EQ(told.size(), c.nextUnknown ? 1u : 0u) << "told once when unknown, else nothing: " << (told.empty() ? "" : told.front());

        mainQueue.advance(2 * http::kDefaultTimeoutInterval + 1);
        const auto settled = [&] {
            return writes.unsettledThings(kestrova::currentSession()).empty() && !writes.onItsWay(c.thing) &&
                   !writes.hasOnTheirWay(kestrova::currentSession());
        };
        ASSERT_TRUE(waitUntil(settled, 30)) << "the second look ended";
        EXPECT_TRUE(c.serverHoldsTheNext()) << "an earlier change made again over her last";
        mainQueue.runUntilIdle();
        EXPECT_EQ(notices, told) << "told more after the second look";
    }
}

// A new account's criteria, step by step, on a server that carries out her first step's try after
// her later steps were answered: her contract type as its screen builds it (named, without the
// search key the server gives it), then her job categories, then abroad only. Once the try can no
// longer land, the server holds every step.
TEST_F(LateTryTest, HerCriteriaStepsOnAServerThatActsLateAllHoldOnceTheWindowEnds) {
    signInAs(testsupport::kDemoEmail);
    kestrova::WritesOnTheirWay::shared().setNoticeTeller([this](const std::string& notice) { notices.push_back(notice); });
    const auto path = rpc(1, "SetSearchCriteria");
    const auto handledBefore = platform.server().answers(path);
    platform.server().injectFault({.path = path, .count = 1, .holdUntil = platformserver::Fault::Hold{kActNow, 1}, .actsAfterCut = true});
    int saved = 0;
    const auto step = [&](std::function<void(kestrova::SearchCriteria&)> change) {
        kestrova::criteria_detail::saveSearchCriteria(std::move(change), [&](const kestrova::UserProfile&) { ++saved; }, nullptr);
    };
    const auto atStart = serverProfile().searchCriteria;
    const double firstLeft = mainQueue.now();
    const std::string contract = atStart.contractTypes.size() == 1 && atStart.contractTypes[0].key == "apprenticeship" ? "full_time"
                                                                                                                       : "apprenticeship";
    step([&](kestrova::SearchCriteria& criteria) { criteria.contractTypes = {{contract, "", "Alternance"}}; });
    ASSERT_TRUE(waitThroughTries([&] { return saved == 1; })) << "her first step's resend is answered";
    const auto category = foundation::UUID::fromString("a0000000-0000-4000-8000-000000000011");
    ASSERT_TRUE(category);
    step([&](kestrova::SearchCriteria& criteria) { criteria.positionCategories = {{*category, ""}}; });
    step([&](kestrova::SearchCriteria& criteria) { criteria.abroadOnly = !atStart.abroadOnly; });
    ASSERT_TRUE(waitUntil([&] { return saved == 3; }, 30)) << "her later steps are answered";
    const auto holdsEveryStep = [&] {
        const auto held = serverProfile().searchCriteria;
        return held.contractTypes.size() == 1 && held.contractTypes[0].key == contract && held.positionCategories.size() == 1 &&
               held.positionCategories[0].id == *category && held.abroadOnly == !atStart.abroadOnly;
    };
    ASSERT_TRUE(holdsEveryStep());
    mainQueue.advance(firstLeft + 62 - mainQueue.now());
    platform.server().countArrival(kActNow);
    ASSERT_TRUE(waitUntil([&] { return platform.server().answers(path) >= handledBefore + 4; }, 30)) << "the first try is carried out";
    ASSERT_FALSE(holdsEveryStep()) << "the late try left her first step alone";
    mainQueue.advance(firstLeft + 2 * http::kDefaultTimeoutInterval + 1 - mainQueue.now());
    ASSERT_TRUE(waitUntil(holdsEveryStep, 30)) << "the server ends with every step";
    mainQueue.runUntilIdle();
    EXPECT_TRUE(notices.empty());
}

}  // namespace
