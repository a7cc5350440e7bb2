// Two writes on one thing of hers, made from two screens: the first one's answer is lost (its
// first try cut before the server acts) or slow, she goes back, opens the screen again and makes
// another change. Whichever screen made each, the second leaves only once the first has ended, so
// the server and the screens end with her second change, never with the first one's resend or
// late answer landing after it. A screen opened while the first is on its way shows it so.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "JobService/JobService.h"
#include "UserProfileService/UserProfileService.h"
#include "app/apply/DocumentPreviewViewModel.h"
#include "app/apply/PDFDocumentPickerViewModel.h"
#include "app/core/SignedInProfile.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/onboarding/SegmentationChoiceViewModel.h"
#include "app/profile/EditProfileViewModel.h"
#include "app/profile/experiences/EditExperience.h"
#include "app/resume/CvdropViewModel.h"
#include "app/resume/UpdateResumeViewModel.h"
#include "app/shortlist/ShorlistAnswerViewModel.h"
#include "app/shortlist/ShortlistOptinSupport.h"
#include "services/Services/Services.h"
#include "tests/support/GatewayRequestChecks.h"
#include "tests/support/HeldAnswer.h"
#include "tests/support/SignedInScreenFixture.h"

namespace {

using kestrova::ShorlistAnswerViewModel;
using kestrova::UniversalJourneyStatus;
using kestrova::WritesOnTheirWay;

// The result serves as a request path, both to aim faults at a call and to count the requests the
// server has received for it.
std::string rpc(int version, const std::string& name) { return testsupport::mobileRpc(version, name); }

// A small PDF, as the picker hands it over.
constexpr const char* kPdfInBase64 = "JVBERi0xLjQKeHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4CiUlRU9GCg==";

// Runs a Case through one fixed sequence: disturb the first write's call, make the first write,
// open the screen again, make the second write, let the first one finish, then compare server and
// screen. The Case supplies the steps as functions, so the same sequence serves every kind of
// write.
class OneOrderPerThingTest : public testsupport::SignedInScreenTest {
protected:
    // How the first write's answer goes astray.
    enum class Trouble { cut, slow };

    // One thing: the first write made on a screen then closed, the screen opened again, the second
    // write made there, and what the server and the screens hold once both ended.
    struct Case {
        const char* name;
        std::string thing;
        std::string path;  // the first write's call
        // May be the same call as path, which is why requests are compared with a count taken
        // beforehand and not with a fixed number.
        std::string secondPath;
        // Makes its screen inside the function and does not keep it, which stands for the screen
        // being closed while its write is still going.
        std::function<void()> first;
        // Opens the screen again, and whether it shows the first write on its way.
        std::function<bool()> reopen;
        // Polled while waiting, and asked only after reopen, which creates the screen it looks at.
        std::function<bool()> canMakeTheSecond;
        // May run twice in one case, so it must set a fixed value and not toggle one.
        std::function<void()> second;
        // Asks the server again instead of trusting what the app holds.
        std::function<bool()> serverHoldsTheSecond;
        std::function<bool()> screenHoldsTheSecond;
    };

    // Returns a copy, so it does not follow later changes: call it again to see the effect of a
    // write.
    kestrova::UserProfile sessionProfile() {
        const auto profile = kestrova::signedInProfile();
        if (!profile) throw std::runtime_error("no session profile");
        return *profile;
    }

    // A resume uploaded through the upload screen's picker and preview; the screen is kept.
    std::shared_ptr<kestrova::CvdropViewModel> upload(const std::string& fileName) {
        auto model = kestrova::CvdropViewModel::make();
        model->openDocumentPicker();
        EXPECT_TRUE(model->sheet.get() && model->sheet.get()->picker()) << "the picker opens";
        // The helper returns a value, so a fatal ASSERT cannot be used. Returning early keeps a
        // failed expectation from turning into a null dereference below.
        if (!model->sheet.get() || !model->sheet.get()->picker()) return model;
        model->sheet.get()->picker()->handler(
            kestrova::DocumentData{fileName, kPdfInBase64, foundation::URL::fileURLWithPath("/tmp/" + fileName)});
        // The preview replaces the picker in the sheet through queued work, so the queue must run
        // before the sheet is read again.
        mainQueue.runUntilIdle();
        EXPECT_TRUE(model->sheet.get() && model->sheet.get()->preview()) << "its preview asks to confirm";
        // Held as its sheet holds it while it is dismissed.
        if (const auto preview = model->sheet.get() ? model->sheet.get()->preview() : nullptr) preview->confirm();
        // The upload has been started but not awaited. The caller decides whether the screen lives
        // on by keeping or dropping this pointer.
        return model;
    }

    // Counts since the start of the test, so callers compare with an earlier count. The text must
    // match the logged message exactly, or a waiting write would go unnoticed and
    // makeTheSecondAtOnce would time out.
    std::size_t waitsLogged() const {
        std::size_t count = 0;
        for (const auto& entry : probe.logs->entries()) count += entry.message == "Write waits for the one before it on the same thing";
        return count;
    }

    // The second write made while the first is on its way: it reaches the server, or waits for its
    // turn, before the first one's resend or late answer may go (on the app's clock, which stands
    // still meanwhile).
    void makeTheSecondAtOnce(const Case& c) {
        // Both counts are taken before the second write is made. When both writes use the same
        // call, requests already received would otherwise pass for the second one.
        const auto handled = platform.server().requests(c.secondPath).size();
        const auto waits = waitsLogged();
        c.second();
        // Either outcome will do here: whether the order was right is judged at the end of run,
        // from what the server holds.
        ASSERT_TRUE(mainQueue.runUntil([&] {
            return platform.server().requests(c.secondPath).size() > handled || waitsLogged() > waits;
        }, 30)) << "the second write neither reached the server nor waited";
    }

    // A fatal failure in here only leaves this method, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the whole test.
    void run(const Case& c, Trouble trouble) {
        SCOPED_TRACE(std::string(c.name) + (trouble == Trouble::cut ? " (first try cut)" : " (slow answer)"));
        std::optional<testsupport::HeldAnswer> held;
        if (trouble == Trouble::cut) {
            // The fault is used up after one request, so the first try is cut and its resend gets
            // through.
            platform.server().injectFault({.path = c.path, .count = 1, .cutConnection = true});
        } else {
            // Built only for the slow case. Like the cut, it must be in place before the first
            // write is made, or the answer could slip past it.
            held.emplace(platform.server(), platformserver::Fault{.path = c.path});
        }
        // The server is shared by the cases and some of them use the same call, so earlier
        // requests have to be left out of the count.
        const auto handledBefore = platform.server().requests(c.path).size();
        c.first();
        // Both branches wait until the server has seen the first write. Opening the screen again
        // any sooner could test a write that had not left yet.
        if (held) {
            ASSERT_TRUE(held->waitUntilHeld());
        } else {
            ASSERT_TRUE(mainQueue.runUntil([&] { return platform.server().requests(c.path).size() > handledBefore; }, 30))
                << "the first try was cut";
        }
        mainQueue.runUntilIdle();
        const bool shownOnItsWay = c.reopen();
        EXPECT_TRUE(shownOnItsWay || c.canMakeTheSecond()) << "the screen opened again is usable or shows the write on its way";
        // A screen that leaves its controls usable gets the second write now, while the first is
        // still unfinished. One that blocks them gets it further down, once it is usable again.
        if (c.canMakeTheSecond()) {
            ASSERT_NO_FATAL_FAILURE(makeTheSecondAtOnce(c));
        }
        // The late answer is let go only after the second write has been sent or queued, which is
        // the moment when it could wrongly overwrite her newer change.
        if (held) {
            ASSERT_TRUE(held->release());
        }
        // The question is asked again because things may have moved: the screen can now be busy
        // with the second write itself. In that case, or if it showed the first write when opened,
        // the second is made once more when the controls return, with the same value.
        if (!c.canMakeTheSecond() || shownOnItsWay) {
            ASSERT_TRUE(waitThroughTries([&] { return c.canMakeTheSecond(); })) << "the screen gives its controls back";
            c.second();
        }
        // Server and screen are compared only once nothing is left on its way for this session,
        // since a resend still to come could change the result.
        ASSERT_TRUE(waitThroughTries([&] { return !WritesOnTheirWay::shared().hasOnTheirWay(kestrova::currentSession()); }, 60))
            << "both writes ended";
        mainQueue.runUntilIdle();
        EXPECT_TRUE(c.serverHoldsTheSecond()) << "the server ends with her second change";
        EXPECT_TRUE(c.screenHoldsTheSecond()) << "the screen shows her second change";
        // Keeps a fault from reaching into the next case, which may use the same call.
        platform.server().clearFaults();
    }
};

// Runs eight cases, first with a cut try and then with a slow answer. The case builders and the
// functions inside them read the variables below by reference when they run, so the loop must set
// a case's values before running it.
TEST_F(OneOrderPerThingTest, TheSecondChangeOnAThingLeavesAfterTheFirstOneEndedWhicheverScreenMadeIt) {
    auto student = signInAs(testsupport::kDemoEmail);
    const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
    // Each round answers a different offer, so two are needed.
    ASSERT_TRUE(feed && feed->shortlists.size() >= 2) << "two pending offers";
    ASSERT_FALSE(student.experiences.empty());

    // These hold the reopened screens. They live outside the cases because reopen fills them and
    // the later steps read them.
    std::shared_ptr<ShorlistAnswerViewModel> answer;
    std::shared_ptr<kestrova::CvdropViewModel> cvdrop;
    std::shared_ptr<kestrova::UpdateResumeViewModel> update;
    std::shared_ptr<kestrova::SegmentationChoiceViewModel> goal;
    std::shared_ptr<kestrova::EditProfileViewModel> form;
    std::shared_ptr<kestrova::EditExperienceViewModel> edit;
    foundation::UUID offer;
    int round = 0;
    std::string firstFile, secondFile, secondName, secondTitle;
    bool optin = false, alert = false;
    UniversalJourneyStatus secondGoal = UniversalJourneyStatus::knowYourSelf;

    // The edits take the first experience in the session's list while the checks search by this
    // id, so that experience must stay first for the whole test.
    const auto experienceId = student.experiences[0].id;
    const auto shortlistCase = [&]() {
        return Case{
            "a shortlist offer's answer", ShorlistAnswerViewModel::thing(offer), rpc(1, "AcceptShortlist"), rpc(1, "RejectShortlist"),
            [&] {
                // Owned by this function alone, so the test's hold on the screen ends right after
                // the answer is given.
                auto first = std::make_shared<ShorlistAnswerViewModel>(offer);
                first->answer(ShorlistAnswerViewModel::Answer::accepted);
                // She goes back: the offer's screen is gone.
            },
            [&] {
                answer = std::make_shared<ShorlistAnswerViewModel>(offer);
                return answer->acceptShortlistIsLoading.get();
            },
            [&] { return !answer->isAnswering(); },
            [&] { answer->answer(ShorlistAnswerViewModel::Answer::rejected); },
            [&] {
                // The first write accepts the offer and the second rejects it, so a dismissed
                // status shows that the rejection was the last to count.
                const auto read = testsupport::awaitOnMainQueue(env().services->jobs.shortlistDetails(offer), mainQueue);
                return read && read->status == kestrova::Status::dismissed;
            },
            [&] { return answer->state.get().asAnswered() && !answer->isAnswering(); }};
    };
    const auto uploadThenUpload = [&]() {
        return Case{
            "her resume: an upload, then another", kestrova::kResumeThing, rpc(1, "ResumeUpload"), rpc(1, "ResumeUpload"),
            [&] { upload(firstFile); },
            [&] {
                // Reopening gives a new model that has to learn about the running upload from
                // outside itself, as the one that started it is gone. The second upload then goes
                // through yet another model, which takes this one's place.
                cvdrop = kestrova::CvdropViewModel::make();
                return cvdrop->isLoading.get();
            },
            [&] { return !cvdrop->isLoading.get(); },
            [&] { cvdrop = upload(secondFile); },
            [&] {
                const auto server = serverProfile();
                return server.resume && server.resume->fileName == secondFile;
            },
            [&] { return sessionProfile().resume && sessionProfile().resume->fileName == secondFile && !cvdrop->isLoading.get(); }};
    };
    const auto uploadThenDelete = [&]() {
        // The two writes use different calls but concern the same thing, so the deletion must
        // still wait for the upload. If the upload landed last, the deleted resume would be back.
        return Case{
            "her resume: a replacement, then its deletion", kestrova::kResumeThing, rpc(1, "ResumeUpload"), rpc(1, "ResumeDelete"),
            [&] { upload(firstFile); },
            [&] {
                // Needs a resume in the session already, so this case has to come after the one
                // that uploads two files.
                const auto resume = sessionProfile().resume;
                if (!resume) throw std::runtime_error("no resume to replace");
                update = kestrova::UpdateResumeViewModel::make(*resume);
                return update->isLoading.get();
            },
            [&] { return !update->isLoading.get(); },
            [&] { update->removeResume(); },
            [&] { return !serverProfile().resume.has_value(); },
            [&] { return !sessionProfile().resume.has_value() && !update->isLoading.get(); }};
    };
    const auto goalCase = [&]() {
        return Case{
            "her goal", kestrova::kGoalThing, rpc(2, "SetUniversalJourneyStatus"), rpc(2, "SetUniversalJourneyStatus"),
            [&] {
                auto first = kestrova::SegmentationChoiceViewModel::make(std::nullopt, kestrova::SegmentationChoiceViewModel::Source::profile);
                // This goal differs from secondGoal in both rounds, so the final value tells which
                // write came last.
                first->select(UniversalJourneyStatus::exploreMarket);
                first->confirm();
            },
            [&] {
                goal = kestrova::SegmentationChoiceViewModel::make(std::nullopt, kestrova::SegmentationChoiceViewModel::Source::profile);
                return goal->isLoading.get();
            },
            [&] { return !goal->isLoading.get(); },
            [&] {
                // The goal may be selected already, when the second write is made again or the
                // screen opens with it, and then only the confirmation is needed.
                if (goal->didSelectStatusSubject.value() != secondGoal) goal->select(secondGoal);
                goal->confirm();
            },
            [&] {
                const auto read = testsupport::awaitOnMainQueue(env().services->userProfile.getUniversalJourneyStatus(), mainQueue);
                return read && *read == secondGoal;
            },
            [&] { return goal->didSelectStatusSubject.value() == secondGoal && !goal->isLoading.get(); }};
    };
    const auto optinCase = [&]() {
        // Local to the builder, so the functions in the Case capture it by value. A reference
        // would dangle once the builder has returned.
        const auto send = [&](bool on) {
            kestrova::shortlist_detail::sendTalentStatus(kestrova::SetTalentStatusForm{on, sessionProfile().studentProfileId},
                                                         [](const auto&, bool) {}, "OneOrderPerThingTest", {});
        };
        // There is no screen here, so nothing is shown on its way and the second write is always
        // possible: it is made at once and just one time. With optin false at the start, the first
        // write sends true and the second false, so a resend landing last would leave true.
        return Case{
            "the opt-in", kestrova::kOptinThing, rpc(1, "SetTalentStatus"), rpc(1, "SetTalentStatus"), [&, send] { send(!optin); }, [] { return false; },
            [] { return true; }, [&, send] { send(optin); },
            [&] { return serverProfile().isShortlistOptin == optin; },
            [&] { return sessionProfile().isShortlistOptin == optin; }};
    };
    const auto alertCase = [&]() {
        const auto send = [](bool on) { kestrova::shortlist_detail::sendJobsNewsletter(on, nullptr, {}); };
        // The calls are picked when the Case is built, so alert must be up to date before then.
        // With alert true, the first write unsubscribes and the second subscribes again.
        return Case{
            "the job alert", kestrova::kJobAlertThing, rpc(1, alert ? "UnsubscribeJobsNewsletter" : "SubscribeJobsNewsletter"),
            rpc(1, alert ? "SubscribeJobsNewsletter" : "UnsubscribeJobsNewsletter"),
            [&, send] { send(!alert); }, [] { return false; }, [] { return true; }, [&, send] { send(alert); },
            [&] { return serverProfile().isSubscribedJobNewsletter == alert; },
            [&] { return sessionProfile().isSubscribedJobNewsletter == alert; }};
    };
    const auto profileCase = [&]() {
        return Case{
            "the profile's fields", kestrova::kProfileThing, rpc(1, "UpdateProfile"), rpc(1, "UpdateProfile"),
            [&] {
                auto first = kestrova::EditProfileViewModel::make();
                // Differs from the second name and from the other round's names, so a value left
                // over from an earlier save cannot pass for the expected one.
                first->state.get()->lastName.set(round == 1 ? "Dupont" : "Durand");
                first->save();
            },
            [&] {
                form = kestrova::EditProfileViewModel::make();
                return form->isLoading.get();
            },
            [&] { return !form->isLoading.get(); },
            [&] {
                form->state.get()->lastName.set(secondName);
                form->save();
            },
            [&] { return serverProfile().lastName == secondName; },
            [&] { return sessionProfile().lastName == secondName && !form->isLoading.get(); }};
    };
    const auto experienceCase = [&]() {
        return Case{
            "an experience", kestrova::experienceThing(experienceId), rpc(2, "UpsertExperience"), rpc(2, "UpsertExperience"),
            [&] {
                const auto current = sessionProfile().experiences;
                // Starts from the session's current copy, so the edit changes the title and
                // carries the other fields along as they are.
                auto first = std::make_shared<kestrova::EditExperienceViewModel>(current[0]);
                first->formViewModel->store->update([&](kestrova::NewExperience& e) { e.title = "Premier " + std::to_string(round); });
                first->updateExperience();
            },
            [&] {
                edit = std::make_shared<kestrova::EditExperienceViewModel>(sessionProfile().experiences[0]);
                return edit->updateExperienceIsLoading.get();
            },
            [&] { return !edit->updateExperienceIsLoading.get(); },
            [&] {
                edit->formViewModel->store->update([&](kestrova::NewExperience& e) { e.title = secondTitle; });
                edit->updateExperience();
            },
            [&] {
                // Searches by id, so the check does not depend on the order of the server's list.
                // An experience that is no longer there counts as a failure.
                for (const auto& e : serverProfile().experiences)
                    if (e.id == experienceId) return e.title == secondTitle;
                return false;
            },
            [&] {
                for (const auto& e : sessionProfile().experiences)
                    if (e.id == experienceId) return e.title == secondTitle;
                return false;
            }};
    };

    for (const auto trouble : {Trouble::cut, Trouble::slow}) {
        // Counted before use, so the first round is 1 and takes shortlists[0], and the second
        // takes shortlists[1].
        ++round;
        const auto suffix = std::to_string(round);
        offer = feed->shortlists[round - 1].id;
        ASSERT_NO_FATAL_FAILURE(run(shortlistCase(), trouble));
        firstFile = "first-" + suffix + ".pdf";
        secondFile = "second-" + suffix + ".pdf";
        ASSERT_NO_FATAL_FAILURE(run(uploadThenUpload(), trouble));
        firstFile = "replacement-" + suffix + ".pdf";
        ASSERT_NO_FATAL_FAILURE(run(uploadThenDelete(), trouble));
        // A new goal for each round, so the second round cannot pass on the value left by the
        // first.
        secondGoal = trouble == Trouble::cut ? UniversalJourneyStatus::knowYourSelf : UniversalJourneyStatus::createOpportunities;
        ASSERT_NO_FATAL_FAILURE(run(goalCase(), trouble));
        // Read just before the case, because the first write sends the opposite of the current
        // value and the second restores it.
        optin = sessionProfile().isShortlistOptin;
        ASSERT_NO_FATAL_FAILURE(run(optinCase(), trouble));
        alert = sessionProfile().isSubscribedJobNewsletter;
        ASSERT_NO_FATAL_FAILURE(run(alertCase(), trouble));
        secondName = round == 1 ? "Martin" : "Bernard";
        ASSERT_NO_FATAL_FAILURE(run(profileCase(), trouble));
        secondTitle = "Second " + suffix;
        ASSERT_NO_FATAL_FAILURE(run(experienceCase(), trouble));
    }
}

}  // namespace
