/*
 * Takes a notification centre through permission and then delivery. A request puts a prompt in the
 * window, the chosen button settles the waiting callbacks, and the decision is kept under the
 * fixture's home directory, where a later centre finds it. Once allowed, a JSON payload becomes
 * notification content that goes to the delegate in the foreground, or to the list and badge in
 * the background, and a tap hands it back as a response. Work passes through the virtual main
 * queue, so it is run until idle before results are read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/foundation/Locale.h"
#include "platform/notifications/NotificationPayload.h"
#include "platform/notifications/UNUserNotificationCenter.h"
#include "platform/ui/PresentationRule.h"
#include "platform/ui/UIAlertController.h"
#include "tests/platform/notifications/NotificationTestSupport.h"

namespace {

using namespace notifications;
using foundation::PropertyListDictionary;

struct Answer {
    bool granted = false;
    std::optional<foundation::NSError> error;
};

class NotificationCenterTest : public notificationtests::HomeFixture {
protected:
    // Returns once the prompt is up or the request has settled by itself, so the future may still
    // be waiting: with a prompt on screen, call answer before await. The promise is shared because
    // the callback outlives this call, and since it accepts one value, a second run of the
    // callback would throw.
    std::future<Answer> request(UNUserNotificationCenter& center,
                                std::uint32_t options = UNAuthorizationOptions::alert | UNAuthorizationOptions::badge |
                                                        UNAuthorizationOptions::sound) {
        auto promise = std::make_shared<std::promise<Answer>>();
        center.requestAuthorization({options}, [promise](bool granted, std::optional<foundation::NSError> error) {
            promise->set_value({granted, std::move(error)});
        });
        mainQueue.runUntilIdle();
        return promise->get_future();
    }
    UNAuthorizationStatus status(UNUserNotificationCenter& center) {
        auto promise = std::make_shared<std::promise<UNNotificationSettings>>();
        center.getNotificationSettings([promise](UNNotificationSettings s) { promise->set_value(s); });
        auto future = promise->get_future();
        return await(future).authorizationStatus;
    }
    // Presses the button by its visible title, so the caller passes the wording of the language in
    // force. A failed ASSERT here leaves this helper but not the test that called it.
    void answer(UNUserNotificationCenter& center, const std::string& button) {
        auto prompt = center.presentedPrompt();
        ASSERT_TRUE(prompt);
        ASSERT_EQ(window->topViewController(), prompt);
        for (auto& action : prompt->actions()) {
            if (action->title == button) {
                ASSERT_TRUE(prompt->select(action));
                mainQueue.runUntilIdle();
                return;
            }
        }
        FAIL() << "no button " << button;
    }
};

TEST_F(NotificationCenterTest, PromptAnsweredEitherWayIsKeptForANewCentreOverTheSameHome) {
    for (const auto& [button, granted, kept] :
         {std::tuple{UNUserNotificationCenter::allowButtonTitle(), true, UNAuthorizationStatus::authorized},
          std::tuple{UNUserNotificationCenter::dontAllowButtonTitle(), false, UNAuthorizationStatus::denied}}) {
        SCOPED_TRACE(button);
        {
            // This centre is destroyed at the end of the block, before the next one is made, so
            // the second can know the answer just from what was kept in the home directory.
            UNUserNotificationCenter center;
            EXPECT_EQ(status(center), UNAuthorizationStatus::notDetermined);
            auto pending = request(center);
            auto prompt = center.presentedPrompt();
            ASSERT_TRUE(prompt);
            EXPECT_EQ(prompt->title, center.promptTitle());
            ASSERT_EQ(prompt->actions().size(), 2u);
            EXPECT_EQ(prompt->actions()[0]->title, "Don't Allow");
            EXPECT_EQ(prompt->actions()[1]->title, "Allow");
            answer(center, button);
            Answer result = await(pending);
            EXPECT_EQ(result.granted, granted);
            EXPECT_FALSE(result.error);
            EXPECT_EQ(status(center), kept);
        }
        UNUserNotificationCenter again;
        auto second = request(again);
        EXPECT_FALSE(again.presentedPrompt()) << "a decided person is not asked twice";
        EXPECT_EQ(await(second).granted, granted);
        EXPECT_EQ(status(again), kept);
        // Clears the kept answer, as both rounds share one home; without it the second round would
        // not start undecided.
        again.resetAuthorization();
    }
}

TEST_F(NotificationCenterTest, RequestsMadeWhileThePromptIsUpShareOneAnswer) {
    UNUserNotificationCenter center;
    auto first = request(center);
    auto prompt = center.presentedPrompt();
    // This request joins the prompt already up instead of adding one, and the single press settles
    // both futures.
    auto second = request(center);
    EXPECT_EQ(center.presentedPrompt(), prompt) << "one prompt only";
    answer(center, "Allow");
    EXPECT_TRUE(await(first).granted);
    EXPECT_TRUE(await(second).granted);
    auto settings = center.notificationSettings();
    EXPECT_EQ(settings.alertSetting, UNNotificationSetting::enabled);
    EXPECT_EQ(settings.badgeSetting, UNNotificationSetting::enabled);
}

// The system asks as it does in each language, formally where it does ("vous", "Sie"), and a
// refusal given in that language's words is kept.
TEST_F(NotificationCenterTest, ThePromptSpeaksThePersonsLanguageAndARefusalInItIsKept) {
    struct Case {
        const char* language;
        const char* title;  // a pattern: the app's name stands in it
        const char* message;
        const char* dontAllow;
        const char* allow;
    };
    const Case cases[] = {
        {"fr-FR", "Autoriser « .+ » à vous envoyer des notifications \\?",
         "Les notifications peuvent afficher des alertes, émettre des sons et placer une pastille sur l'icône de l'app.",
         "Refuser", "Autoriser"},
        {"de-DE", "„.+“ erlauben, Ihnen Mitteilungen zu senden\\?",
         "Mitteilungen können Hinweise anzeigen, Töne abspielen und ein Kennzeichen auf dem Symbol der App anzeigen.",
         "Nicht erlauben", "Erlauben"},
    };
    // Sets the language override in the constructor and takes it back in the destructor, so it is
    // undone even when an ASSERT leaves the test halfway.
    struct Speaking {
        explicit Speaking(const char* language) {
            foundation::Locale::setPreferredLanguagesOverride(std::vector<std::string>{language});
        }
        ~Speaking() { foundation::Locale::setPreferredLanguagesOverride(std::nullopt); }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const Speaking speaking(c.language);
        UNUserNotificationCenter center;
        auto pending = request(center);
        auto prompt = center.presentedPrompt();
        ASSERT_TRUE(prompt);
        EXPECT_THAT(prompt->title, ::testing::MatchesRegex(c.title));
        EXPECT_EQ(prompt->message, c.message);
        ASSERT_EQ(prompt->actions().size(), 2u);
        EXPECT_EQ(prompt->actions()[0]->title, c.dontAllow);
        EXPECT_EQ(prompt->actions()[1]->title, c.allow);
        answer(center, c.dontAllow);
        EXPECT_FALSE(await(pending).granted);
        EXPECT_EQ(status(center), UNAuthorizationStatus::denied);
        // A kept refusal would leave the next language without a prompt, so the answer is cleared
        // between rounds.
        center.resetAuthorization();
    }
}

TEST_F(NotificationCenterTest, APromptTakenOffScreenUnansweredComesBackAtTheNextRequest) {
    UNUserNotificationCenter center;
    auto first = request(center);
    ASSERT_TRUE(center.presentedPrompt());
    window->rootViewController()->dismiss(false);  // the app replaces what is on screen
    mainQueue.runUntilIdle();
    // Dismissing the prompt is not an answer: the first request stays pending and no decision is
    // kept, so this request presents a prompt again and one press settles both.
    auto second = request(center);
    auto prompt = center.presentedPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(window->topViewController(), prompt);
    answer(center, "Allow");
    EXPECT_TRUE(await(first).granted) << "the first request is answered too";
    EXPECT_TRUE(await(second).granted);
}

TEST_F(NotificationCenterTest, APromptTheAppTakesDownWithItsScreensPresentationsStaysUpUnanswered) {
    UNUserNotificationCenter center;
    auto asked = request(center);
    const auto prompt = center.presentedPrompt();
    ASSERT_TRUE(prompt);
    // A link shows another screen: what the app presented goes, the system's prompt is not the app's.
    ui::takeDownAllOver(*window->rootViewController(), false, ui::OutlivingAlerts::stay);
    mainQueue.runUntilIdle();
    EXPECT_EQ(center.presentedPrompt(), prompt);
    EXPECT_EQ(window->topViewController(), prompt);
    answer(center, "Allow");
    EXPECT_TRUE(await(asked).granted);
}

TEST_F(NotificationCenterTest, NoWindowToPromptOnFailsAndKeepsNothing) {
    ui::UIApplication::shared().reset();  // forgets the key window
    UNUserNotificationCenter center;
    auto pending = request(center);
    Answer result = await(pending);
    EXPECT_FALSE(result.granted);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain(), UNErrorDomain);
    // A prompt that could not be shown is a failure and not a refusal: the caller gets an error,
    // and the status stays undecided instead of turning to denied.
    EXPECT_EQ(status(center), UNAuthorizationStatus::notDetermined);
}

TEST_F(NotificationCenterTest, ProvisionalIsGrantedQuietlyAndAFullRequestThenPrompts) {
    UNUserNotificationCenter center;
    auto quiet = request(center, UNAuthorizationOptions::alert | UNAuthorizationOptions::provisional);
    EXPECT_FALSE(center.presentedPrompt());
    EXPECT_TRUE(await(quiet).granted);
    EXPECT_EQ(status(center), UNAuthorizationStatus::provisional);
    // Provisional permission does not count as the person's decision, so a full request still
    // prompts, and the refusal then replaces the provisional status.
    auto full = request(center);
    ASSERT_TRUE(center.presentedPrompt());
    answer(center, "Don't Allow");
    EXPECT_FALSE(await(full).granted);
    EXPECT_EQ(status(center), UNAuthorizationStatus::denied);
}

TEST_F(NotificationCenterTest, AnUnreadableKeptAnswerCountsAsUndecided) {
    std::filesystem::create_directories(home / "notifications");
    // The unnamed stream is closed at the end of this statement, so the broken file is complete
    // before the centre is made.
    std::ofstream(home / "notifications" / "authorization.json") << "{not json";
    UNUserNotificationCenter center;
    EXPECT_EQ(status(center), UNAuthorizationStatus::notDetermined);
}

// Keeps what it receives and calls each completion at once. The options passed back decide how a
// foreground notification is shown; by default they include list and banner but not badge, which
// the delivery tests depend on.
struct RecordingDelegate : UNUserNotificationCenterDelegate {
    std::vector<UNNotification> presented;
    std::vector<UNNotificationResponse> responses;
    UNNotificationPresentationOptions options{UNNotificationPresentationOptions::list |
                                              UNNotificationPresentationOptions::banner};
    void userNotificationCenterWillPresent(UNUserNotificationCenter&, const UNNotification& n,
                                           std::function<void(UNNotificationPresentationOptions)> completion) override {
        presented.push_back(n);
        completion(options);
    }
    void userNotificationCenterDidReceive(UNUserNotificationCenter&, const UNNotificationResponse& r,
                                          std::function<void()> completion) override {
        responses.push_back(r);
        completion();
    }
};

class DeliveryTest : public NotificationCenterTest {
protected:
    // The centre and the delegate are declared further down but are already made when this body
    // runs. Permission comes first because deliver refuses without it, and the delegate is set
    // before a test delivers anything.
    DeliveryTest() {
        auto pending = request(center);
        answer(center, "Allow");
        await(pending);
        center.setDelegate(delegate);
    }
    // The payload mixes text, an integer, a boolean and a fraction, some of them nested, so a test
    // can follow the types through to the delegate. Its badge of 3 tells whether the badge was
    // applied: the icon shows 3 after background delivery and 0 when the delegate leaves badge
    // out.
    UNNotificationRequest payload(const std::string& id) {
        return {id, contentFromPayload(payloadFromJSON(
                        R"({"aps":{"alert":{"title":"New job","body":"A job for you"},"badge":3},)"
                        R"("click-action":"kestrova://action?type=feed","notification-type":"x","notification-id":42,)"
                        R"("campaign":{"nested":true,"weight":0.5}})"))};
    }
    UNUserNotificationCenter center;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(DeliveryTest, ForegroundNotificationReachesTheDelegateWithItsPayloadTypes) {
    ASSERT_TRUE(center.deliver(payload("n1")));
    mainQueue.runUntilIdle();
    ASSERT_EQ(delegate->presented.size(), 1u);
    const auto& content = delegate->presented[0].request.content;
    EXPECT_EQ(content.title, "New job");
    EXPECT_EQ(content.body, "A job for you");
    ASSERT_TRUE(content.userInfo.at("notification-id").get<std::int64_t>());
    EXPECT_EQ(*content.userInfo.at("notification-id").get<std::int64_t>(), 42);
    auto campaign = content.userInfo.at("campaign").get<PropertyListDictionary>();
    ASSERT_TRUE(campaign);
    EXPECT_EQ(campaign->at("nested"), foundation::PropertyList(true));
    EXPECT_EQ(campaign->at("weight"), foundation::PropertyList(0.5));
    // Shown as the delegate chose: listed, no badge change.
    auto delivered = center.deliveredNotifications();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].presentation, delegate->options);
    EXPECT_EQ(ui::UIApplication::shared().applicationIconBadgeNumber, 0);

    // With no identifier, tap takes a listed notification, here the one just delivered. It sends
    // the default action to the delegate and takes the notification off the list, so a second tap
    // finds nothing and returns false.
    ASSERT_TRUE(center.tap());
    mainQueue.runUntilIdle();
    ASSERT_EQ(delegate->responses.size(), 1u);
    EXPECT_EQ(delegate->responses[0].actionIdentifier, UNNotificationDefaultActionIdentifier);
    EXPECT_EQ(*delegate->responses[0].notification.request.content.userInfo.at("notification-id").get<std::int64_t>(), 42);
    EXPECT_TRUE(center.deliveredNotifications().empty());
    EXPECT_FALSE(center.tap()) << "nothing left to tap";
}

TEST_F(DeliveryTest, BackgroundNotificationIsListedAndItsTapActivatesTheApp) {
    // In the background the delegate is not asked how to present, so the payload's own badge of 3
    // is applied.
    ui::UIApplication::shared().enterBackground();
    ASSERT_TRUE(center.deliver(payload("n2")));
    mainQueue.runUntilIdle();
    EXPECT_TRUE(delegate->presented.empty());
    EXPECT_EQ(ui::UIApplication::shared().applicationIconBadgeNumber, 3);
    EXPECT_FALSE(center.tap("unknown"));
    ASSERT_TRUE(center.tap("n2"));
    mainQueue.runUntilIdle();
    EXPECT_EQ(ui::UIApplication::shared().applicationState(), ui::UIApplicationState::active);
    ASSERT_EQ(delegate->responses.size(), 1u);
    EXPECT_EQ(delegate->responses[0].notification.request.identifier, "n2");
}

TEST_F(DeliveryTest, ForegroundNotificationTheDelegateHidesIsNotListed) {
    // With empty options the delegate is still asked, but the notification does not enter the
    // list.
    delegate->options = {};
    center.deliver(payload("hidden"));
    mainQueue.runUntilIdle();
    EXPECT_EQ(delegate->presented.size(), 1u);
    EXPECT_TRUE(center.deliveredNotifications().empty());
}

TEST_F(NotificationCenterTest, WithoutPermissionNothingIsDelivered) {
    UNUserNotificationCenter center;
    auto delegate = std::make_shared<RecordingDelegate>();
    center.setDelegate(delegate);
    // No permission was requested, so deliver returns false, and the delegate is not called even
    // after the queue has run.
    EXPECT_FALSE(center.deliver({"n", contentFromPayload(payloadFromJSON(R"({"a":1})"))}));
    mainQueue.runUntilIdle();
    EXPECT_TRUE(delegate->presented.empty());
    EXPECT_TRUE(center.deliveredNotifications().empty());
}

TEST(NotificationPayload, KeepsPropertyListTypesAndRefusesWhatIsNotAnObject) {
    // big is 2 to the power 64 less 1, above the largest signed 64-bit integer, so it becomes a
    // double. Nulls are dropped: n leaves no key and l shrinks from three items to two. An aps
    // alert given as plain text becomes the body, where the delivery tests use an object with
    // title and body.
    auto payload = payloadFromJSON(R"({"i":7,"big":18446744073709551615,"d":1.5,"b":false,"s":"x","l":[1,"a",null],"n":null,"aps":{"alert":"Hello"}})");
    EXPECT_EQ(payload.at("i"), foundation::PropertyList(7));
    EXPECT_TRUE(payload.at("big").is<double>());
    EXPECT_EQ(payload.at("d"), foundation::PropertyList(1.5));
    EXPECT_EQ(payload.at("b"), foundation::PropertyList(false));
    EXPECT_EQ(payload.at("l"), foundation::PropertyList(foundation::PropertyListArray{1, "a"}));
    EXPECT_EQ(payload.count("n"), 0u);
    EXPECT_EQ(contentFromPayload(payload).body, "Hello");
    // Incomplete JSON and valid JSON that is not an object, such as [1,2] or 42, end in the same
    // PayloadError.
    for (const char* bad : {"", "[1,2]", "{\"a\":", "42"}) {
        EXPECT_THROW(payloadFromJSON(bad), PayloadError) << bad;
    }
}

}  // namespace
