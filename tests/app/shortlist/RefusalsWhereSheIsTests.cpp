// Writes of the criteria, the opt-in, the job alerts and the application that their screen no
// longer hears: a refusal is told once, where she is, or once over the sign-in when a logout waits
// for it; and one whose every try lost its answer is told once that it may not have been saved,
// the screen putting its controls back with no failure of its own.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/apply/TwoClicksApplyViewModel.h"
#include "app/core/Localized.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/criteria/AddLanguageViewModel.h"
#include "app/criteria/BeginningDateViewModel.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/criteria/SearchLanguageViewModel.h"
#include "app/feed/SubscribeToJobAlertCardViewModel.h"
#include "app/jobs/ApplicationData.h"
#include "app/shell/AppSeams.h"
#include "app/shell/MainCoordinator.h"
#include "app/shortlist/JobAlertShortlistSubscriptionViewModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/Empty.h"
#include "platform/ui/PresentationRule.h"
#include "platform/ui/UIAlertController.h"
#include "tests/app/shortlist/OptinTestSupport.h"
#include "tests/support/HeldAnswer.h"
#include "tools/platform-server/PlatformServer.h"

namespace {

using kestrova::localized;
using kestrova::WriteKind;
using namespace optintest;

class RefusalsWhereSheIsTest : public OptinTest {
protected:
    RefusalsWhereSheIsTest() {
        // The main flow's own background reads are not what these tests watch.
        env().services->userProfile.syncInnoTests = [] { return reactive::Empty<reactive::Unit>().eraseToAnyPublisher(); };
        env().services->jobs.syncSavedJobads = [] { return reactive::Empty<reactive::Unit>().eraseToAnyPublisher(); };
    }
    std::shared_ptr<kestrova::MainCoordinator> startMainFlow() {
        kestrova::installAppSeams();
        auto main = kestrova::MainCoordinator::make(nav, window, kestrova::HomeViewContainerViewModel::TabIndex::home);
        kestrova::Coordinator::whenFlowEnds(*main, [this](kestrova::MainCoordinator&) { ++logouts; });
        main->start();
        showWindow();
        return main;
    }
public:
    // A two-click ad of the seeded feed, for the application's row.
    kestrova::JobAdModel twoClicksAd() {
        std::optional<std::string> token;
        for (int page = 0; page < 8; ++page) {
            const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(token), mainQueue);
            if (!feed) break;
            for (const auto& ad : feed->jobAds) {
                if (ad.applyType == kestrova::JobAd::ApplyType::twoClicksApply) return ad;
            }
            if (!feed->nextPageToken) break;
            token = feed->nextPageToken;
        }
        ADD_FAILURE() << "no seeded two-click ad";
        return kestrova::JobAdModel::Mock::build();
    }

protected:
    // Every notice and alert up, from the top down, answered one after the other: what she is told.
    std::vector<std::string> answerEveryAlert() {
        std::vector<std::string> told;
        for (int shown = 0; shown < 5; ++shown) {
            driver.settle();
            const auto alert = std::dynamic_pointer_cast<ui::UIAlertController>(ui::topMostPresenter(*nav));
            if (!alert) break;
            told.push_back(alert->message);
            driver.answerAlert(alert->actions().front()->title);
        }
        return told;
    }

    int logouts = 0;
};

// One write of a screen: the screen made, the write sent, and the screen handed back.
struct ScreenWrite {
    const char* name;
    std::string path;
    const char* refusal;  // what she is told of a refusal once the screen is gone
    WriteKind kind;
    std::function<std::shared_ptr<void>(RefusalsWhereSheIsTest&)> send;
};

std::vector<ScreenWrite> screenWrites() {
    return {
        {"a language", rpcPath("SetLanguages"), "refused_languages_message", WriteKind::listSave,
         [](RefusalsWhereSheIsTest&) -> std::shared_ptr<void> {
             auto model = kestrova::AddLanguageViewModel::make(std::nullopt, kestrova::criteria_detail::latestLanguages());
             model->state.get()->selectedLanguage.set(kestrova::LocalizedLanguage{"is", "is"});
             model->state.get()->selectedLanguageLevel.set(kestrova::SpeakLanguage::Level::elementary);
             model->submit();
             return model;
         }},
        {"a start date", rpcPath("SetSearchCriteria"), "refused_search_criteria_message", WriteKind::listSave,
         [](RefusalsWhereSheIsTest&) -> std::shared_ptr<void> {
             const auto criteria = kestrova::criteria_detail::latestSearchCriteria();
             auto model = kestrova::BeginningDateViewModel::make(criteria, kestrova::SearchCriteriaCompletionSource::emptySaved);
             // Another start than the one saved: none when one is, else a month of the coming years.
             std::optional<foundation::Date> other;
             if (!criteria.startAt) other = foundation::Date::fromTimeIntervalSince1970(1798761600);
             model->selectedDate.set(other);
             model->confirm();
             return model;
         }},
        {"the job alerts switch", rpcPath("SubscribeJobsNewsletter"), "refused_job_alerts_message", WriteKind::jobAlert,
         [](RefusalsWhereSheIsTest&) -> std::shared_ptr<void> {
             auto model = kestrova::JobAlertShortlistSubscriptionViewModel::make(
                 reactive::Empty<reactive::Unit>().eraseToAnyPublisher());
             model->didChangeJobalertSubscription(true);
             return model;
         }},
        {"the shortlist switch", rpcPath("SetTalentStatus"), "refused_shortlist_optin_message", WriteKind::profile,
         [](RefusalsWhereSheIsTest&) -> std::shared_ptr<void> {
             auto model = kestrova::JobAlertShortlistSubscriptionViewModel::make(
                 reactive::Empty<reactive::Unit>().eraseToAnyPublisher());
             model->didChangeShortlistOptin(true);
             return model;
         }},
        {"the feed's job alerts card", rpcPath("SubscribeJobsNewsletter"), "refused_job_alerts_message", WriteKind::jobAlert,
         [](RefusalsWhereSheIsTest&) -> std::shared_ptr<void> {
             auto card = std::make_shared<kestrova::SubscribeToJobAlertCardViewModel>();
             card->didTap();
             return card;
         }},
        {"a two-click application", "/kestrova.mobile.v2/MobileService/FastApply", "application_refused_signed_in_message",
         WriteKind::application, [](RefusalsWhereSheIsTest& test) -> std::shared_ptr<void> {
             auto model = std::make_shared<kestrova::TwoClicksApplyViewModel>(kestrova::ApplicationData::make(test.twoClicksAd()));
             model->apply();
             return model;
         }},
    };
}

}  // namespace

// She leaves the screen before the refusal lands: no screen is there to tell it, so she is told
// where she is, once, in the screen's words.
TEST_F(RefusalsWhereSheIsTest, ARefusalAfterTheScreenWasLeftIsToldOnceWhereSheIs) {
    signInAs(kDemoEmail);
    showScreen(std::make_shared<ui::UIViewController>());
    for (const auto& write : screenWrites()) {
        SCOPED_TRACE(write.name);
        testsupport::HeldAnswer refused(platform.server(), {.path = write.path, .status = 500});
        auto screen = write.send(*this);
        ASSERT_TRUE(refused.waitUntilHeld());
        screen.reset();
        ASSERT_TRUE(refused.release());
        ASSERT_TRUE(platform.server().waitForAnswers(write.path, 1, std::chrono::seconds(30)));
        EXPECT_TRUE(waitUntil([&] { return driver.topLayer().message == localized(write.refusal); })) << "she is not told";
        EXPECT_EQ(answerEveryAlert(), std::vector<std::string>{localized(write.refusal)});
        platform.server().clearRequestLog();
    }
}

// The refusal lands while a logout waits for her writes: nothing is shown over "Logging out…",
// and she is told once, over the sign-in, with the logout's notice.
TEST_F(RefusalsWhereSheIsTest, ARefusalDuringALogoutsWaitIsToldOnceOverTheSignIn) {
    for (const auto& write : screenWrites()) {
        SCOPED_TRACE(write.name);
        logouts = 0;
        signInAs(kDemoEmail);
        auto main = startMainFlow();
        testsupport::HeldAnswer refused(platform.server(), {.path = write.path, .status = 500});
        auto screen = write.send(*this);
        ASSERT_TRUE(refused.waitUntilHeld());
        screen.reset();
        foundation::NotificationCenter::defaultCenter().post(kestrova::MainCoordinator::logoutNotification);
        mainQueue.runUntilIdle();
        ASSERT_EQ(logouts, 0) << "the logout did not wait for the write";
        ASSERT_TRUE(refused.release());
        ASSERT_TRUE(waitUntil([&] { return logouts == 1; }, 60)) << "the logout never ended";
        // A list save's notice names the list she changed.
        using List = kestrova::KeptRecord::Kind;
        const auto list = write.path == rpcPath("SetLanguages")       ? std::optional(List::languages)
                          : write.path == rpcPath("SetSearchCriteria") ? std::optional(List::searchCriteria)
                                                                       : std::nullopt;
        EXPECT_EQ(answerEveryAlert(), std::vector<std::string>{localized(kestrova::WritesOnTheirWay::refusedKey(write.kind, list))});
    }
}

// No try of the write was answered: she is told once that it may not have been saved, named as
// what it was and where she checks it, "could not be checked" only when no read of the server
// answered; the screen, still up, puts its controls back, keeps what she asked (the server may hold
// it) and tells no failure of its own.
TEST_F(RefusalsWhereSheIsTest, AWriteWhoseEveryTryWasLostIsToldOnceAsPerhapsNotSaved) {
    signInAs(kDemoEmail);
    showScreen(std::make_shared<ui::UIViewController>());
    const auto jobAlertsStep = [](const std::shared_ptr<void>& screen) {
        const auto step = std::static_pointer_cast<kestrova::JobAlertShortlistSubscriptionViewModel>(screen);
        EXPECT_FALSE(step->isLoading.get()) << "the switch waits still";
        EXPECT_TRUE(step->isJobalertSubscribed.get()) << "the switch went back";
        EXPECT_FALSE(step->errorBanner.get().has_value()) << "a failure told beside the notice";
    };
    const auto card = [](const std::shared_ptr<void>& screen) {
        EXPECT_EQ(std::static_pointer_cast<kestrova::SubscribeToJobAlertCardViewModel>(screen)->state.get(),
                  kestrova::SubscribeToJobAlertCardViewModel::State::clicked)
            << "the card offers again what the server may hold";
    };
    const auto writes = screenWrites();
    struct Case {
        const ScreenWrite* write;
        const char* notice;
        std::function<void(const std::shared_ptr<void>&)> shows;
    };
    // Each write is read back: the read answers, without it (the application's, a read of the ad).
    // A list names which it was.
    const std::vector<Case> cases{
        {&writes[0], "profile_languages_may_not_be_saved_after_read_message", nullptr},
        {&writes[2], "job_alert_may_not_be_saved_after_read_message", jobAlertsStep},
        {&writes[3], "profile_changes_may_not_be_saved_after_read_message", nullptr},
        {&writes[4], "job_alert_may_not_be_saved_after_read_message", card},
        {&writes[5], "application_may_not_be_sent_after_read_message", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write->name);
        platform.server().injectFault({.path = c.write->path, .count = 4, .cutConnection = true});
        auto screen = c.write->send(*this);
        ASSERT_TRUE(waitThroughTries([&] {
            return platform.server().requests(c.write->path).size() == 4u && !driver.topLayer().message.empty();
        }));
        EXPECT_EQ(driver.topLayer().message, localized(c.notice));
        if (c.shows) c.shows(screen);
        EXPECT_EQ(answerEveryAlert(), std::vector<std::string>{localized(c.notice)});
        platform.server().clearRequestLog();
    }
}
