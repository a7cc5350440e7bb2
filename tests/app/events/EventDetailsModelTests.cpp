/*
 * Checks the event details from the models up to the screen: the bottom buttons, the loading of
 * the event, the sections built from it and what the user finally sees. The fixtures replace the
 * service calls with subjects that the test answers itself. Requests and answers are kept in step,
 * so index i in one list belongs to index i in the other. A model is created or tapped first, then
 * its request is answered, and the main queue is run so that the result arrives. The screen tests
 * build on the loading fixture and add a window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Analytics/AnalyticsType.h"
#include "JobService/JobService.h"
#include "app/events/AttendingCompaniesViewModel.h"
#include "app/events/EventDetailBottomButtonsViewModel.h"
#include "app/events/EventDetailInformationsViewModel.h"
#include "app/events/EventDetailsView.h"
#include "app/events/EventDetailsViewModel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/HostingController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/PassthroughSubject.h"
#include "monitoring/attribution/AttributionClient.h"
#include "services/Services/Services.h"
#include "tests/app/events/EventsTestSupport.h"
#include "tests/support/AnalyticsRecorder.h"
#include "tests/support/AppEnvironmentFixture.h"

using kestrova::EventDetailBottomButtonsViewModel;
using kestrova::EventDetailsViewModel;
using kestrova::EventInteractionType;
using Scheme = EventInteractionType::ExternalUrlScheme;

namespace {

// Keeps whole events in the order they were tracked, so a test can check their number as well as
// their data.
class RecordingAnalytics : public kestrova::NoAnalytics {
public:
    std::vector<kestrova::TrackingEvent> events;
    void track(const kestrova::TrackingEvent& event) override { events.push_back(event); }
};

// Dereferences the parsed result without a check, so the text must be a valid URL.
foundation::URL url(const std::string& text) { return *foundation::URL::fromString(text); }

class BottomButtonsTest : public testsupport::AppEnvironmentTest {
protected:
    // The model is a member and is therefore built before this body replaces the analytics and the
    // link resolver. The tests count on it to use what the environment holds at the time of a tap.
    BottomButtonsTest() {
        env().analytics = analytics;
        env().services->jobs.resolveApplyExternalURL = [this](const foundation::URL& link) {
            requested.push_back(link);
            reactive::PassthroughSubject<foundation::URL, kestrova::JobServiceError> answer;
            // The stored subject and the publisher returned below it are linked: what a test sends
            // on answers[i] reaches the model that asked for requested[i]. Nothing is answered
            // until the test does so.
            answers.push_back(answer);
            return answer.eraseToAnyPublisher();
        };
        sub = model->didSelect.sink([this](const EventInteractionType& type) { selected.push_back(type); });
    }

    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    // Starts without actions and with the id of event 5, which the first test uses to show that an
    // update does not replace the id.
    std::shared_ptr<EventDetailBottomButtonsViewModel> model = std::make_shared<EventDetailBottomButtonsViewModel>(
        EventDetailBottomButtonsViewModel::Data{{}, *foundation::UUID::fromString(eventstest::numberedId(5))});
    std::vector<foundation::URL> requested;
    std::vector<reactive::PassthroughSubject<foundation::URL, kestrova::JobServiceError>> answers;
    std::vector<EventInteractionType> selected;
    reactive::AnyCancellable sub;
    // The local platform plays the events site: its host is the events host.
    const std::string eventsPage = "http://127.0.0.1/fr/events/forum-00000000";
};

}  // namespace

TEST_F(BottomButtonsTest, ButtonsFollowTheOfferedActionsWithTheirTitlesAndIcons) {
    const auto page = url(eventsPage);
    // The update passes a random id along with the actions. The buttons must follow the new data
    // in the order given, while the id stays the one set at construction.
    model->update({{EventInteractionType::join(url("https://meet.test/a")), EventInteractionType::manageSlots(page),
                    EventInteractionType::unregister(page)},
                   foundation::UUID::random()});
    ASSERT_EQ(model->buttonsViewModels.size(), 3u);
    EXPECT_EQ(model->buttonsViewModels[0].title, "Join the event");
    EXPECT_EQ(model->buttonsViewModels[0].icon, lumaform::LumaformImage(41));
    EXPECT_EQ(model->buttonsViewModels[1].title, "Manage my slots");
    // Not every action has an icon, so the field is optional and a button may show its title
    // alone.
    EXPECT_FALSE(model->buttonsViewModels[1].icon);
    EXPECT_EQ(model->buttonsViewModels[2].title, "Unregister");
    EXPECT_EQ(model->eventId.uuidString(), eventstest::numberedId(5)) << "the event id stays";
    model->update({{}, foundation::UUID::random()});
    EXPECT_TRUE(model->buttonsViewModels.empty());
}

// Neither tap needs a link resolved, so both are passed on within didTap itself. That is why the
// results are checked without running the main queue.
TEST_F(BottomButtonsTest, PlatformActionsAndNonWebLinksGoOnAtOnceAndAreCounted) {
    const auto mail = EventInteractionType::registerOnExternalUrl(url("mailto:events@veltrane.test"), false, Scheme::email);
    model->didTap(EventInteractionType::registerOnQz(url(eventsPage)));
    model->didTap(mail);
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0], EventInteractionType::registerOnQz(url(eventsPage)));
    EXPECT_EQ(selected[1], mail);
    EXPECT_TRUE(requested.empty());
    ASSERT_EQ(analytics->events.size(), 2u);
    EXPECT_EQ(analytics->events[0].name, "event_click");
    // The description of a text value includes its quotation marks, hence the escaped ones in the
    // expected string.
    EXPECT_EQ(kestrova::describe(analytics->events[0].data.at("context_button")), "\"register_internal\"");
    EXPECT_EQ(kestrova::describe(analytics->events[1].data.at("context_button")), "\"register_external\"");
    EXPECT_FALSE(model->isLoading.get());
}

TEST_F(BottomButtonsTest, AnOutsideWebLinkIsResolvedAndEveryRoadEndsWithALinkToOpen) {
    const auto tapped = url("https://careers.veltrane.test/events");
    // One way a resolution can end: how the test answers the request, and the interaction the
    // model must then pass on.
    struct Road {
        std::string name;
        std::function<void(const reactive::PassthroughSubject<foundation::URL, kestrova::JobServiceError>&)> answer;
        EventInteractionType expected;
    };
    using Completion = reactive::Completion<kestrova::JobServiceError>;
    const std::vector<Road> roads = {
        {"a redirect to the events site",
         [&](const auto& answer) {
             answer.send(url(eventsPage));
             answer.send(Completion::finished());
         },
         EventInteractionType::registerOnExternalUrl(url(eventsPage), true, Scheme::http)},
        {"a redirect elsewhere",
         [&](const auto& answer) {
             answer.send(url("https://forms.other.test/x"));
             answer.send(Completion::finished());
         },
         EventInteractionType::registerOnExternalUrl(url("https://forms.other.test/x"), false, Scheme::http)},
        {"a failure", [&](const auto& answer) { answer.send(Completion::failure(kestrova::JobServiceError::unknown())); },
         EventInteractionType::registerOnExternalUrl(tapped, false, Scheme::http)},
        // Without a redirect the tapped link opens too: a tap never ends behind a spinner.
        {"a page without a redirect", [&](const auto& answer) { answer.send(Completion::finished()); },
         EventInteractionType::registerOnExternalUrl(tapped, false, Scheme::http)},
    };
    // The same model goes through all four endings in turn, so each pass also shows that the one
    // before left the button usable. A loading state that stuck after a failure would stop the
    // next request, and the size check would fail.
    for (std::size_t i = 0; i < roads.size(); ++i) {
        model->didTap(EventInteractionType::registerOnExternalUrl(tapped, false, Scheme::http));
        ASSERT_EQ(requested.size(), i + 1) << roads[i].name;
        EXPECT_EQ(requested[i], tapped);
        EXPECT_EQ(selected.size(), i) << "nothing is carried out before the resolution: " << roads[i].name;
        // The indicator is delayed, so the queue has to move on before it can be seen. One second
        // is enough for it to be due while the answer is still open.
        mainQueue.advance(1);
        EXPECT_TRUE(model->isLoading.get()) << "a slow resolution shows the indicator: " << roads[i].name;
        roads[i].answer(answers[i]);
        mainQueue.runUntilIdle();
        ASSERT_EQ(selected.size(), i + 1) << roads[i].name;
        EXPECT_EQ(selected[i], roads[i].expected) << roads[i].name;
        EXPECT_FALSE(model->isLoading.get()) << roads[i].name;
    }
}

// Covers the two risks of a delayed indicator: it must not come up after the answer, and a second
// tap must not slip through before it shows.
TEST_F(BottomButtonsTest, AQuickResolutionShowsNoIndicatorAndASecondTapMeanwhileDoesNothing) {
    const auto tapped = EventInteractionType::registerOnExternalUrl(url("https://careers.veltrane.test/e"), false, Scheme::http);
    model->didTap(tapped);
    // While the first tap is being resolved, this one is dropped completely: it causes no second
    // request and is not counted in the analytics either.
    model->didTap(tapped);
    EXPECT_EQ(requested.size(), 1u);
    EXPECT_EQ(analytics->events.size(), 1u);
    mainQueue.advance(0.3);
    answers[0].send(url(eventsPage));
    answers[0].send(reactive::Completion<kestrova::JobServiceError>::finished());
    mainQueue.runUntilIdle();
    // Moves well past the time at which the indicator would have been due. If the answer had not
    // cancelled it, it would turn on here, with nothing left to turn it off.
    mainQueue.advance(1);
    EXPECT_FALSE(model->isLoading.get());
    EXPECT_EQ(selected.size(), 1u);
    model->didTap(tapped);
    EXPECT_EQ(requested.size(), 2u) << "once resolved, the button works again";
}

// ---- The details model.

namespace {

// Replaces the loading of an event with calls that stay open until the test answers them. The ids
// asked for and the subjects are stored together, so the order of loads tells which model made
// which call.
class DetailsModelTest : public testsupport::AppEnvironmentTest {
protected:
    DetailsModelTest() {
        env().services->event.getEvent = [this](const foundation::UUID& id) {
            loads.push_back(id);
            reactive::PassthroughSubject<kestrova::Event, kestrova::EventServiceError> answer;
            answers.push_back(answer);
            return answer.eraseToAnyPublisher();
        };
    }
    // Sends the event, ends the request and runs the main queue, after which the model's state can
    // be checked. It throws if load i has not been made. Failures are sent by the tests
    // themselves.
    void answer(std::size_t i, const kestrova::Event& event) {
        answers.at(i).send(event);
        answers.at(i).send(reactive::Completion<kestrova::EventServiceError>::finished());
        mainQueue.runUntilIdle();
    }
    std::vector<foundation::UUID> loads;
    std::vector<reactive::PassthroughSubject<kestrova::Event, kestrova::EventServiceError>> answers;
};

}  // namespace

// The description decides whether a load is needed: an event that has one is shown as it is, while
// one from a list, without it, is fetched by its id.
TEST_F(DetailsModelTest, AnEventWithADescriptionNeedsNoCallAndOneWithoutIsLoaded) {
    auto described = eventstest::eventJson(1);
    described["description"] = "<p>Hello</p>";
    auto model = EventDetailsViewModel::make(eventstest::event(described));
    EXPECT_EQ(model->state.get(), EventDetailsViewModel::State::idle);
    EXPECT_TRUE(loads.empty());
    ASSERT_EQ(model->bottomButtonsViewModel->buttonsViewModels.size(), 1u);
    EXPECT_EQ(model->bottomButtonsViewModel->buttonsViewModels[0].title, "Register");
    EXPECT_TRUE(model->shareContent.get()) << "an event with a page can be shared";

    auto bare = EventDetailsViewModel::make(eventstest::event(2));
    EXPECT_EQ(bare->state.get(), EventDetailsViewModel::State::loading);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].uuidString(), eventstest::numberedId(2));

    // The loaded version differs from the opened one in title, subscription and partners, so each
    // part of the model can be seen either to follow the load or to keep its first value.
    auto loaded = eventstest::eventJson(2);
    loaded["title"] = "Renamed";
    loaded["description"] = "<p>Loaded</p>";
    loaded["subscription_status"] = "confirmed";
    loaded["unregistrable"] = true;
    loaded["partners"] = {{{"id", eventstest::numberedId(90)}, {"name", "Orlenna"}}};
    // Holds on to the object that the screen already observes. The comparison after the load is
    // between pointers, so replacing the buttons model would fail even if its content were right.
    const auto buttons = bare->bottomButtonsViewModel;
    answer(0, eventstest::event(loaded));
    EXPECT_EQ(bare->state.get(), EventDetailsViewModel::State::idle);
    EXPECT_EQ(bare->headerViewModel.title, "Event 2") << "the header stays the event that was opened";
    EXPECT_EQ(bare->bottomButtonsViewModel, buttons) << "the buttons model is updated in place";
    ASSERT_EQ(buttons->buttonsViewModels.size(), 1u);
    // The loaded event is confirmed and may be left, so "Register" has given way to "Unregister"
    // in the same buttons model.
    EXPECT_EQ(buttons->buttonsViewModels[0].title, "Unregister");
    ASSERT_TRUE(bare->attendingCompaniesViewModel.get());
    EXPECT_EQ(bare->informationsViewModel.get()->registrationStatus->title, "You are registered");
}

TEST_F(DetailsModelTest, AnInteractionReloadsEveryOpenEventAndOnlyTheLatestLoadCounts) {
    auto first = eventstest::eventJson(1);
    // Both events get a description so that opening them loads nothing. The loads counted below
    // then come from the notifications alone.
    first["description"] = "x";
    auto second = eventstest::eventJson(2);
    second["description"] = "y";
    auto a = EventDetailsViewModel::make(eventstest::event(first));
    auto b = EventDetailsViewModel::make(eventstest::event(second));
    foundation::NotificationCenter::defaultCenter().post("kestrova.notifications.did.interact.event");
    foundation::NotificationCenter::defaultCenter().post("kestrova.notifications.did.interact.event");
    // Two notifications reach two open models, which makes four loads in the order a, b, a, b.
    // Loads 0 and 2 belong to the first event, and load 2 is its current one.
    ASSERT_EQ(loads.size(), 4u);
    EXPECT_EQ(a->state.get(), EventDetailsViewModel::State::loading);
    auto stale = eventstest::eventJson(1);
    stale["description"] = "stale";
    stale["subscription_status"] = "confirmed";
    // Load 0 was replaced by load 2, so its answer must change nothing: the state stays loading
    // and the buttons do not take up the confirmed subscription.
    answer(0, eventstest::event(stale));
    EXPECT_EQ(a->state.get(), EventDetailsViewModel::State::loading) << "a replaced load never delivers";
    answers.at(2).send(reactive::Completion<kestrova::EventServiceError>::failure(kestrova::EventServiceError::unknown()));
    mainQueue.runUntilIdle();
    EXPECT_EQ(a->state.get(), EventDetailsViewModel::State::error);
    ASSERT_TRUE(a->alertBannerViewModel.get());
    EXPECT_EQ(a->alertBannerViewModel.get()->message, "Something went wrong. Please try again.");
    // The content is still that of the event as it was opened. Neither the replaced answer nor the
    // failure has touched it.
    EXPECT_EQ(a->bottomButtonsViewModel->buttonsViewModels[0].title, "Register") << "a failure keeps the last content";

    // The banner must go when the load starts and not when it is answered, so it is checked while
    // the new request is still open.
    a->loadEvent(a->event.id);
    EXPECT_FALSE(a->alertBannerViewModel.get()) << "a new load clears the banner";
}

// ---- The sections.

namespace {
class SectionsTest : public testsupport::AppEnvironmentTest {};

// Builds a company by decoding JSON. The number goes into both the id and the name, so "Company 0"
// shows which one comes first.
kestrova::Event::Company company(int number) {
    return eventstest::decodeJson<kestrova::Event::Company>(
        {{"id", eventstest::numberedId(number)}, {"name", "Company " + std::to_string(number)}});
}
}  // namespace

TEST_F(SectionsTest, AttendingCompaniesShowThreeAndTheSeeMoreButtonCountsThemAll) {
    // Three is the most the section shows, so 3 and 4 lie on either side of the point where the
    // button appears. With 4 companies, three are shown and the button reads "See all 4
    // companies", counting the visible ones too.
    for (int count : {1, 3, 4, 10}) {
        std::vector<kestrova::Event::Company> companies;
        for (int i = 0; i < count; ++i) companies.push_back(company(i));
        kestrova::AttendingCompaniesViewModel section(companies, {});
        EXPECT_EQ(section.companiesViewModels.size(), static_cast<std::size_t>(std::min(count, 3))) << count;
        EXPECT_EQ(section.companiesViewModels[0].name, "Company 0");
        if (count < 4) {
            EXPECT_FALSE(section.seeMoreCompanies) << count;
            continue;
        }
        EXPECT_EQ(section.seeMoreCompanies, "See all " + std::to_string(count) + " companies");
        std::vector<kestrova::AttendingCompaniesListViewModel> lists;
        auto sub = section.seeMore.sink([&](const kestrova::AttendingCompaniesListViewModel& list) { lists.push_back(list); });
        // A tap sends a new list each time instead of opening it once. The list holds all the
        // companies, not just those left out of the section.
        section.didTapSeeMore();
        section.didTapSeeMore();
        ASSERT_EQ(lists.size(), 2u);
        EXPECT_EQ(lists[0].title, "Attending companies (" + std::to_string(count) + ")");
        EXPECT_EQ(lists[0].companiesViewModels.size(), static_cast<std::size_t>(count));
    }
}

TEST_F(SectionsTest, TheDateIsWordedInTheParisCalendarThatDecidesWhetherItIsOneDay) {
    using Data = kestrova::EventDetailInformationsViewModel::Data;
    using kestrova::EventState;
    // 22:30 to 23:30 UTC in winter is 23:30 to 00:30 in Paris: two days there, whatever the device says.
    const auto start = foundation::Date::fromTimeIntervalSince1970(1799706600);  // 2027-01-11 22:30 UTC
    // The event lasts one hour, yet counts as two days because Paris passes midnight between its
    // ends. The times expected below are an hour ahead of the UTC values.
    kestrova::EventDetailInformationsViewModel spanning(
        Data{start, start.addingTimeInterval(3600), "Hall A", "B12", EventState::undefined()});
    const auto text = spanning.date.title.plainText();
    EXPECT_NE(text.find("23:30"), std::string::npos) << text;
    EXPECT_NE(text.find("00:30"), std::string::npos) << text;
    EXPECT_NE(text.find(" - "), std::string::npos) << "two days read as day - time on both ends: " << text;
    ASSERT_TRUE(spanning.location);
    EXPECT_EQ(spanning.location->title, "Hall A | Room: B12");
    EXPECT_FALSE(spanning.registrationStatus);

    // Two hours and one hour before the first start are 20:30 and 21:30 UTC, or 21:30 and 22:30 in
    // Paris. Both fall on 11 January, so the text uses the one-day form.
    kestrova::EventDetailInformationsViewModel sameDay(
        Data{start.addingTimeInterval(-7200), start.addingTimeInterval(-3600), std::nullopt, "B12", EventState::undefined()});
    const auto one = sameDay.date.title.plainText();
    EXPECT_NE(one.find("from 21:30 to 22:30"), std::string::npos) << one;
    EXPECT_FALSE(sameDay.location) << "a room alone shows no place";
}

TEST_F(SectionsTest, TheRegistrationStateChoosesTheStatusRowsAndExplanation) {
    using Data = kestrova::EventDetailInformationsViewModel::Data;
    using kestrova::EventState;
    using R = EventState::RegistredState;
    // Serves as the clock-independent date in every row, as start, end and, where the state has
    // one, the deadline. The rows differ in their state alone.
    const auto now = foundation::Date::fromTimeIntervalSince1970(1799706600);
    // What the section should show for one registration state: the "full" row, the opening words
    // of the status if there is one, and whether an explanation follows.
    struct Row {
        EventState state;
        bool full;
        std::optional<std::string> status;
        bool explained;
    };
    // A waiting list that can still be joined shows both "full" and the closing time, while a full
    // event without one shows "full" alone. Among registered students, the explanation appears for
    // those who cannot unregister. It also appears for an incomplete and for a declined
    // registration.
    const std::vector<Row> rows = {
        {EventState::notRegistred(EventState::NotRegistredState::registerToWaitingList(now)), true, "Registration closes", false},
        {EventState::notRegistred(EventState::NotRegistredState::eventFull(now)), true, std::nullopt, false},
        {EventState::notRegistred(EventState::NotRegistredState::registrationClosed()), false, "Registration closed", false},
        {EventState::registred(R::unregistrable), false, "You are registered", false},
        {EventState::registred(R::notUnregistrable), false, "You are registered", true},
        {EventState::registrationNotCompleted(R::unregistrable), false, "Registration not completed", true},
        {EventState::waitingList(R::unregistrable), false, "On the waiting list", false},
        {EventState::registrationRefused(R::notUnregistrable), false, "Registration declined", true},
        {EventState::undefined(), false, std::nullopt, false},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        kestrova::EventDetailInformationsViewModel model(Data{now, now, std::nullopt, std::nullopt, rows[i].state});
        EXPECT_EQ(model.eventFull.has_value(), rows[i].full) << i;
        EXPECT_EQ(model.registrationStatus.has_value(), rows[i].status.has_value()) << i;
        // The check above does not stop the test when one side is missing, so both optionals are
        // tested again before they are read.
        if (model.registrationStatus && rows[i].status) {
            // rfind with position 0 can match at the very start only, so this asks whether the
            // title begins with the expected words. A closing time may be followed by text that
            // depends on the clock.
            EXPECT_EQ(model.registrationStatus->title.rfind(*rows[i].status, 0), 0u) << i << " " << model.registrationStatus->title;
        }
        EXPECT_EQ(model.registrationStatusExplanation.has_value(), rows[i].explained) << i;
    }
}

// ---- The details screen.

namespace {

// Adds a window to the loading fixture, so a test can answer the load of a model while that model
// is on screen.
class DetailsScreenTest : public DetailsModelTest {
protected:
    // Puts the model on screen and lets the views settle. Anything that counts the view has to be
    // replaced in the environment before this call.
    void show(const std::shared_ptr<EventDetailsViewModel>& model) {
        nav->setViewControllers({views::UIHostingController::make(
                                    views::Node(kestrova::EventDetailsViewContainer{}).environmentObject(model))},
                                false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
    }
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    views::Driver driver{window};
};

}  // namespace

TEST_F(DetailsScreenTest, AFailedLoadShowsTheBannerWhoseReloadStartsAgain) {
    auto model = EventDetailsViewModel::make(eventstest::event(2));
    show(model);
    EXPECT_TRUE(driver.exists("Event 2")) << "the header is complete while the event loads";
    EXPECT_TRUE(driver.exists("Share"));
    // The failure is sent directly, since the helper only delivers events. The queue and then the
    // views have to be brought up to date before the banner can be found.
    answers.at(0).send(reactive::Completion<kestrova::EventServiceError>::failure(kestrova::EventServiceError::unknown()));
    mainQueue.runUntilIdle();
    driver.settle();
    EXPECT_TRUE(driver.exists("Something went wrong. Please try again."));
    driver.tap(driver.get("Reload"));
    // The first load came from opening the event without a description, and the second from this
    // tap. The banner is checked before that second load is answered.
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_FALSE(driver.exists("Something went wrong. Please try again.")) << "the banner goes at once";
    auto loaded = eventstest::eventJson(2);
    loaded["description"] = "<p>The forum of the year.</p>";
    loaded["registration_status"] = 3;
    // Without its page the event has nothing to share, so the Share button that was there before
    // the load must go.
    loaded.erase("qz_event_page");
    answer(1, eventstest::event(loaded));
    driver.settle();
    EXPECT_TRUE(driver.exists("Registration closed"));
    EXPECT_FALSE(driver.exists("Register")) << "a closed registration offers no button";
    EXPECT_FALSE(driver.exists("Share")) << "an event without a page cannot be shared";
}

TEST_F(DetailsScreenTest, TheDetailsScreenCountsEachViewWithItsEventAndTellsAttribution) {
    auto tracking = std::make_shared<testsupport::AnalyticsRecorder>();
    env().analytics = tracking;
    std::vector<kestrova::AttributionClient::Event> attributed;
    // Works on a copy, so that replacing trackEvent leaves the client already in the environment
    // as it was. The copy then takes its place there.
    auto attribution = std::make_shared<kestrova::AttributionClient>(*env().attributionClient);
    attribution->trackEvent = [&attributed](kestrova::AttributionClient::Event event) { attributed.push_back(event); };
    env().attributionClient = attribution;
    auto described = eventstest::eventJson(3);
    described["description"] = "<p>About</p>";
    // The description spares the load, so the view is counted without any answer from the test.
    // Both recorders have to be in place by now, because showing the screen is what reports to
    // them.
    show(EventDetailsViewModel::make(eventstest::event(described)));

    const auto views = tracking->named("screen_viewed");
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(std::get<std::string>(views[0].data.at("screen_name")), "event_details");
    EXPECT_EQ(std::get<std::string>(views[0].data.at("content_type")), "event");
    EXPECT_EQ(std::get<std::string>(views[0].data.at("content_id")), eventstest::numberedId(3));
    // Compares the whole list, so a second report for the same view would fail as well as a
    // missing one.
    EXPECT_EQ(attributed, std::vector{kestrova::AttributionClient::Event::eventViewed});
}
