/*
 * Drives NotificationSystem with a scripted notification centre and checks what comes out the
 * other side: tracked events, router actions, log entries and published statuses. The fixture
 * swaps in a recording tracker and collects the router's actions, so a tap can be followed from
 * its payload to both ends. Most tests build their own system from fixedCenter, while the last two
 * use the one the environment already holds. Queued work is run through mainQueue before results
 * are read where a test drains it; elsewhere the result has to be there as soon as the call
 * returns.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "NavigationRouter/NavigationRouter.h"
#include "NetworkKit/ConfigService.h"
#include "app/core/NotificationSystem.h"
#include "monitoring/messaging/MessagingClient.h"
#include "platform/foundation/NSError.h"
#include "platform/notifications/UNUserNotificationCenter.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"
#include "platform/reactive/PassthroughSubject.h"
#include "services/Services/Services.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"

using kestrova::NotificationSystem;
using Status = NotificationSystem::AuthorizationStatus;
using notifications::UNAuthorizationStatus;
using foundation::PropertyListDictionary;

namespace {

// Each status query takes the next entry of answers, and the last entry stays and repeats: with
// {a, b}, three queries give a, b, b. The list is held by pointer, so it must outlive the centre
// and have at least one entry when a query is made. A granted value of nullopt makes the
// permission request fail instead of answering yes or no.
kestrova::UserNotificationCenter fixedCenter(std::vector<UNAuthorizationStatus>* answers,
                                             std::optional<bool> granted = true) {
    kestrova::UserNotificationCenter center;
    center.getNotificationAuthorizationStatus = [answers] {
        const auto next = answers->front();
        if (answers->size() > 1) answers->erase(answers->begin());
        return reactive::Just<UNAuthorizationStatus>(next).eraseToAnyPublisher();
    };
    center.requestAuthorization = [granted](notifications::UNAuthorizationOptions options) {
        // This is an EXPECT because the lambda returns a publisher, and a fatal ASSERT needs a
        // function that returns void.
        EXPECT_EQ(options.rawValue, 7u);
        if (!granted) {
            return reactive::Fail<bool, foundation::NSError>(foundation::NSError("UNErrorDomain", 1)).eraseToAnyPublisher();
        }
        return reactive::Just<bool>(*granted).setFailureType<foundation::NSError>();
    };
    return center;
}

// Shared set-up for the tests: the recording tracker goes into the environment before a test body
// builds its system, and the router's actions are copied into a list from the start.
class NotificationSystemTest : public testsupport::AppEnvironmentTest {
protected:
    NotificationSystemTest() {
        env().analytics = tracking;
        actionSubscription = env().router->action().sink([this](const kestrova::NavigationAction& action) {
            actions.push_back(action);
        });
    }
    std::shared_ptr<shelltest::TrackingRecorder> tracking = std::make_shared<shelltest::TrackingRecorder>();
    std::vector<kestrova::NavigationAction> actions;
    // The handler appends to actions. Declared after that list, the subscription is destroyed
    // before it, so the handler's target outlives it.
    reactive::AnyCancellable actionSubscription;
    // With this single entry every status query reads as notDetermined, unless a test replaces the
    // list.
    std::vector<UNAuthorizationStatus> answers{UNAuthorizationStatus::notDetermined};
};

}  // namespace

// A payload needs a text click-action and a text notification-type. The other keys are optional,
// and one that is missing or is not a text must not stop the tap from being tracked and routed.
TEST_F(NotificationSystemTest, ATapIsTrackedWithItsKeysThenRouted) {
    struct Case {
        const char* name;
        PropertyListDictionary payload;
        // Lists what the event must hold. When notification-id is missing or a number, the
        // all-zero id is expected in its place, while an unusable utm value is expected to be left
        // out altogether.
        kestrova::TrackingData expected;
    };
    const std::vector<Case> cases = {
        {"only the required keys",
         {{"click-action", "kestrova://action?type=feed"}, {"notification-type", "x"}},
         {{"notification_identifier", "x"}, {"notification_id", "00000000-0000-0000-0000-000000000000"}}},
        {"a numeric id and a numeric utm source are not texts",
         {{"click-action", "kestrova://action?type=feed"},
          {"notification-type", "job_alert"},
          {"notification-id", 42},
          {"utm_source", 7},
          {"utm_campaign", "spring"}},
         {{"notification_identifier", "job_alert"},
          {"notification_id", "00000000-0000-0000-0000-000000000000"},
          {"utm_campaign", "spring"}}},
        {"every key",
         {{"click-action", "kestrova://action?type=feed"},
          {"notification-type", "t"},
          {"notification-id", "n-1"},
          {"utm_source", "s"},
          {"utm_medium", "m"},
          {"utm_content", "c"},
          {"utm_campaign", "k"}},
         {{"notification_identifier", "t"},
          {"notification_id", "n-1"},
          {"utm_source", "s"},
          {"utm_medium", "m"},
          {"utm_content", "c"},
          {"utm_campaign", "k"}}},
    };
    // One system and one recorder serve the whole table, so the counts grow with it: after case i
    // there must be i + 1 events and i + 1 actions.
    auto system = std::make_shared<NotificationSystem>(fixedCenter(&answers));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        system->handleNotification(cases[i].payload);
        mainQueue.runUntilIdle();
        const auto opened = tracking->named("notification_opened");
        // Fatal, because the checks below read opened.back(), which is undefined on an empty list.
        ASSERT_EQ(opened.size(), i + 1) << cases[i].name;
        for (const auto& [key, value] : cases[i].expected) {
            ASSERT_TRUE(opened.back().data.contains(key)) << cases[i].name << ": " << key;
            EXPECT_EQ(kestrova::describe(opened.back().data.at(key)), kestrova::describe(value)) << cases[i].name;
        }
        // Checks the utm keys in both directions. In the second case utm_source is 7, so it must
        // be absent from the event, while utm_campaign must be present.
        for (const char* key : {"utm_source", "utm_medium", "utm_content", "utm_campaign"}) {
            EXPECT_EQ(opened.back().data.contains(key), cases[i].expected.contains(key)) << cases[i].name << ": " << key;
        }
        ASSERT_EQ(actions.size(), i + 1) << cases[i].name;
        EXPECT_EQ(actions.back(), kestrova::NavigationAction::feed());
    }
}

// Each payload breaks one requirement: no action, a type that is a number, an action that is a
// number, or an action text that does not parse as a URL. The payloads are sent in a row and each
// must leave exactly one error, in the order sent.
TEST_F(NotificationSystemTest, AnUnreadablePayloadLogsItsKeysOnlyAndGoesNowhere) {
    auto system = std::make_shared<NotificationSystem>(fixedCenter(&answers));
    const std::vector<PropertyListDictionary> payloads = {
        {{"notification-type", "x"}, {"email", "lea@example.com"}},                           // no click action
        {{"click-action", "kestrova://action?type=feed"}, {"notification-type", 3}},          // type not a text
        {{"click-action", 12}, {"notification-type", "x"}},                                   // action not a text
        {{"click-action", "http://exa mple.com/ bad"}, {"notification-type", "lea@example.com"}},  // not a URL
    };
    for (const auto& payload : payloads) system->handleNotification(payload);
    mainQueue.runUntilIdle();

    EXPECT_TRUE(tracking->named("notification_opened").empty());
    EXPECT_TRUE(actions.empty());
    const auto errors = probe.logs->entries(logging::Level::error);
    // Fatal, because the loop uses the same index for errors and payloads.
    ASSERT_EQ(errors.size(), payloads.size());
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].message, "Unable to retreive push notification data");
        EXPECT_EQ(errors[i].label, "NotificationSystem");
        logging::MetadataValue::List keys;
        // The expected keys are gathered by walking the same dictionary, so they come in its own
        // iteration order and the logged list must follow that order too.
        for (const auto& entry : payloads[i]) keys.emplace_back(entry.first);
        EXPECT_EQ(errors[i].metadata.at("parameters"), logging::MetadataValue(keys));
        // Two of the payloads carry a mail address as a value, and this domain would show up if
        // values were logged along with the keys.
        EXPECT_EQ(errors[i].metadata.at("parameters").description().find("example.com"), std::string::npos);
    }
}

// Provisional and ephemeral both read as notDetermined, and denied reads as unauthorized. Only
// neighbouring repeats are dropped from the published statuses: the two authorized answers give
// one entry, yet notDetermined appears again at the end because unauthorized came between.
TEST_F(NotificationSystemTest, StatusesMapFromTheSystemAndRepeatsArePublishedOnce) {
    answers = {UNAuthorizationStatus::provisional, UNAuthorizationStatus::authorized, UNAuthorizationStatus::authorized,
               UNAuthorizationStatus::denied, UNAuthorizationStatus::ephemeral};
    auto system = std::make_shared<NotificationSystem>(fixedCenter(&answers));
    std::vector<Status> published;
    auto subscription = system->authorizationStatus.sink([&](Status status) { published.push_back(status); });
    EXPECT_TRUE(published.empty());  // nothing is known before the first answer

    std::vector<Status> answered;
    // Five queries for five scripted answers. Building the system must not ask the centre itself,
    // or the answers would shift by one and the expected list would no longer match.
    for (int i = 0; i < 5; ++i) {
        // The subscription ends with each turn of the loop and no queue is run in between, so the
        // answer has to arrive while sink is being called.
        auto once = system->getAuthorizationStatus().sink([&](Status status) { answered.push_back(status); });
    }
    EXPECT_EQ(answered, (std::vector<Status>{Status::notDetermined, Status::authorized, Status::authorized,
                                             Status::unauthorized, Status::notDetermined}));
    EXPECT_EQ(published, (std::vector<Status>{Status::notDetermined, Status::authorized, Status::unauthorized,
                                              Status::notDetermined}));

    // A late subscriber gets the last known status at once.
    std::vector<Status> late;
    // This subscription is made after the last query, so the value it receives has to be one the
    // system remembered.
    auto lateSubscription = system->authorizationStatus.sink([&](Status status) { late.push_back(status); });
    EXPECT_EQ(late, std::vector<Status>{Status::notDetermined});
}

// Covers a yes, a no and a request that ends in an error; the last two must be indistinguishable
// to callers. The centre's status stays notDetermined throughout, so a published authorized has to
// come from the request's own result and not from a new status query.
TEST_F(NotificationSystemTest, APermissionRequestThatFailsReadsAsUnauthorized) {
    for (const auto& [granted, expected] : std::vector<std::pair<std::optional<bool>, Status>>{
             {true, Status::authorized}, {false, Status::unauthorized}, {std::nullopt, Status::unauthorized}}) {
        // A fresh system for each row, so a status remembered from the row before cannot satisfy
        // the checks.
        auto system = std::make_shared<NotificationSystem>(fixedCenter(&answers, granted));
        std::optional<Status> published;
        auto subscription = system->authorizationStatus.sink([&](Status status) { published = status; });
        std::optional<Status> answer;
        auto request = system->requestAuthorization().sink([&](Status status) { answer = status; });
        EXPECT_EQ(answer, expected);
        EXPECT_EQ(published, expected);
    }
}

TEST_F(NotificationSystemTest, ForegroundNotificationsShowAsABannerKeptInTheList) {
    auto system = std::make_shared<NotificationSystem>(fixedCenter(&answers));
    std::optional<notifications::UNNotificationPresentationOptions> shown;
    // The completion handler has to be called before this returns, as its result is read on the
    // next line.
    system->userNotificationCenterWillPresent(notifications::UNUserNotificationCenter::current(), {},
                                              [&](auto options) { shown = options; });
    ASSERT_TRUE(shown);
    // Compares the whole option set, so adding or dropping any option fails here.
    EXPECT_EQ(shown->rawValue, 24u);
}

// Keeps both saves open at once and finishes them by hand, to show that a new save replaces the
// one before it as far as its outcome is concerned.
TEST_F(NotificationSystemTest, OnlyTheLatestTokenSaveIsHeardAndNoLogCarriesTheToken) {
    std::vector<std::pair<kestrova::SavePushTokenForm, reactive::PassthroughSubject<reactive::Unit, kestrova::SavePushTokenError>>> saves;
    env().services->config.savePushToken = [&](const kestrova::SavePushTokenForm& form) {
        reactive::PassthroughSubject<reactive::Unit, kestrova::SavePushTokenError> subject;
        // The test later sends through this stored copy, so it relies on the copy and the returned
        // publisher sharing one underlying subject.
        saves.emplace_back(form, subject);
        return subject.eraseToAnyPublisher();
    };
    auto system = std::make_shared<NotificationSystem>(fixedCenter(&answers));
    system->savePushToken("00aa11bb");
    system->savePushToken("ffee0011");
    // Both requests must have been made by now with neither one answered: the second save does not
    // wait for the first.
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[1].first.token, "ffee0011");
    EXPECT_FALSE(saves[1].first.appVersion.empty());

    // The first save's failure arrives after it was replaced: not heard.
    saves[0].second.send(reactive::Completion<kestrova::SavePushTokenError>::failure(kestrova::SavePushTokenError::unknown));
    mainQueue.runUntilIdle();
    EXPECT_TRUE(probe.logs->entries(logging::Level::warning).empty());

    // This save is the current one, so the same failure that was ignored a moment ago must now
    // give one warning.
    saves[1].second.send(reactive::Completion<kestrova::SavePushTokenError>::failure(kestrova::SavePushTokenError::unknown));
    mainQueue.runUntilIdle();
    const auto warnings = probe.logs->entries(logging::Level::warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, "fail to save token");
    // Goes through the entries of every level, not just the warnings, and looks in the messages as
    // well as the metadata values.
    for (const auto& entry : probe.logs->entries()) {
        EXPECT_EQ(entry.message.find("ffee0011"), std::string::npos);
        for (const auto& [key, value] : entry.metadata) EXPECT_EQ(value.description().find("ffee0011"), std::string::npos);
    }
}

// No system is built here: the one under test comes from the environment. The cast to the delegate
// interface matters because a base class pointer may differ from the object's own address, and the
// centre holds the interface pointer.
TEST_F(NotificationSystemTest, TheLiveEnvironmentMakesItsObjectTheCentresDelegate) {
    ASSERT_TRUE(env().notification.isSet());
    EXPECT_EQ(notifications::UNUserNotificationCenter::current().delegate().get(),
              static_cast<notifications::UNUserNotificationCenterDelegate*>(env().notification.shared().get()));
}

// Enters through the delegate method, as the platform does on a tap, instead of calling
// handleNotification directly.
TEST_F(NotificationSystemTest, ATappedNotificationReachesTheMessagingClientThenTheRouter) {
    std::vector<kestrova::NotificationResponse> handed;
    env().messagingClient->didReceiveNotification = [&](const kestrova::NotificationResponse& response) {
        handed.push_back(response);
    };
    auto& center = notifications::UNUserNotificationCenter::current();
    notifications::UNNotificationResponse response;
    response.notification.request.content.userInfo = {{"click-action", "kestrova://action?type=saved"},
                                                      {"notification-type", "x"}};
    bool completed = false;
    // The main queue is not run afterwards, so the completion call, the hand-over to the messaging
    // client and the routing must have happened when this returns.
    env().notification->userNotificationCenterDidReceive(center, response, [&] { completed = true; });
    EXPECT_TRUE(completed);
    ASSERT_EQ(handed.size(), 1u);
    // std::get throws if the value is not a string, so this also checks that the payload reaches
    // the client with its types kept.
    EXPECT_EQ(std::get<std::string>(handed[0].userInfo.at("notification-type")), "x");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0], kestrova::NavigationAction::saved());
}
