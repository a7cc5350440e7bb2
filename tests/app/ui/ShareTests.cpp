// Sharing a job ad, an event or the resume upload link: the shared URL, subject, preview and
// analytics, and the two buttons that open the share sheet.
#include <gmock/gmock.h>

#include "JobService/JobAdModel.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "app/core/SessionManager.h"
#include "app/ui/ActivityViewModel.h"
#include "app/ui/ShareButton.h"
#include "platform/lumaform/Design.h"
#include "platform/ui/SystemControllers.h"
#include "platform/views/Primitives.h"
#include "tests/UserProfileService/ProfileTestSupport.h"
#include "tests/app/ui/ComponentFixture.h"

namespace {

using namespace kestrova;
using ::testing::ElementsAre;

// Checks what is shared for a job, an event and a resume link, first on ActivityViewModel alone
// and then through the buttons that present the sheet. The model's activity determines the link,
// subject, preview and tracking event. ActivityCoordinator joins a button to its model: a tap
// records the share and tries to present the sheet. The session, the device idiom and the network
// environment are state outside the model, so tests that need a certain value set it first.
const auto kJobId = *foundation::UUID::fromString("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
const auto kCompanyId = *foundation::UUID::fromString("11111111-2222-4333-8444-555555555555");
const auto kSchoolId = *foundation::UUID::fromString("99999999-8888-4777-8666-555555555555");
// Written in capitals on purpose: the resume link prints this id in lower case while id() gives it
// in capitals, and the tests check both.
const auto kUserId = *foundation::UUID::fromString("ABCDEF01-2345-4678-89AB-CDEF01234567");

// The address has to parse, because the result is dereferenced without a check. The defaults give
// a public offer without recommendation data.
ActivityViewModel::JobData jobData(std::string url, bool isPrivate = false,
                                   std::optional<FeedboxRecoInformation> reco = std::nullopt) {
    return {kJobId, *foundation::URL::fromString(url), kCompanyId, "Data analyst", isPrivate, std::move(reco)};
}

class ShareTest : public uitest::ComponentTest {
protected:
    // The idiom belongs to the shared device object. One test switches it to pad, which would turn
    // the page sheet of a later test into a popover.
    ~ShareTest() override {
        ui::UIDevice::current().userInterfaceIdiom = ui::UIUserInterfaceIdiom::phone;
    }
    // Only an argument for the model's item, subject and metadata calls; the tests that present a
    // sheet get theirs from the coordinator.
    std::shared_ptr<ui::UIActivityViewController> sheet = std::make_shared<ui::UIActivityViewController>(std::vector<std::any>{});

    // A signed-in student of that school, as the session manager publishes after sign-in.
    void signIn(const foundation::UUID& school) {
        // Starts from a complete decoded profile and replaces only the school, the one field the
        // share events are checked for.
        auto profile = profiletest::decodeAnswer<UserProfile>(profiletest::profileJson());
        profile.school.uuid = school;
        auto manager = std::make_shared<SessionManager>(KeychainClient::mock(false, std::nullopt));
        manager->sessionSubject.send(Session{Session::State::updated(profile), Session::Event::login});
        env().sessionManager = manager;
    }

    std::string itemFor(ActivityViewModel& model, std::optional<std::string> type) {
        // The cast throws if the model returns anything other than a URL, so the item's type is
        // checked along with its text.
        return std::any_cast<foundation::URL>(model.activityViewControllerItemForActivityType(*sheet, type)).absoluteString();
    }
};

TEST_F(ShareTest, JobLinkKeepsItsQueryFirstAndEveryActivityGetsTheSameItemAndSubject) {
    ActivityViewModel model(ActivityViewModel::Activity::job(jobData("https://www.kestrova.com/en/jobs/analyst?ref=feed&utm_source=mail")));
    // The campaign items are appended and nothing is replaced: the link's own utm_source=mail
    // stays, followed by a second utm_source=app. The space in "job shared" is written as a plus
    // sign.
    const std::string expected =
        "https://www.kestrova.com/en/jobs/analyst?ref=feed&utm_source=mail&utm_campaign=job+shared&utm_medium=referral&utm_source=app";
    EXPECT_EQ(std::any_cast<foundation::URL>(model.activityViewControllerPlaceholderItem(*sheet)).absoluteString(), expected);
    // The empty optional covers a request that names no activity type; it has to give the same
    // item as the named ones.
    for (std::optional<std::string> type : {std::optional<std::string>(ui::UIActivityType::mail),
                                            std::optional<std::string>(ui::UIActivityType::message),
                                            std::optional<std::string>(ui::UIActivityType::copyToPasteboard),
                                            std::optional<std::string>()}) {
        EXPECT_EQ(itemFor(model, type), expected) << type.value_or("none");
        EXPECT_EQ(model.activityViewControllerSubjectForActivityType(*sheet, type), "Data analyst");
    }
    EXPECT_EQ(model.id(), "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    EXPECT_THAT(model.excludedActivityTypes(), ElementsAre(ui::UIActivityType::assignToContact, ui::UIActivityType::saveToCameraRoll));
}

TEST_F(ShareTest, PreviewShowsThePageWithoutCampaignItemsAndEventLinksCarryTheirCampaign) {
    ActivityViewModel job(ActivityViewModel::Activity::job(jobData("https://www.kestrova.com/en/jobs/analyst")));
    auto metadata = job.activityViewControllerLinkMetadata(*sheet);
    ASSERT_TRUE(metadata);
    // The preview carries the bare page address, while the shared item for the same job has the
    // three campaign items added.
    EXPECT_EQ(metadata->url->absoluteString(), "https://www.kestrova.com/en/jobs/analyst");
    EXPECT_EQ(metadata->originalURL->absoluteString(), "https://www.kestrova.com/en/jobs/analyst");
    EXPECT_EQ(metadata->title, "Data analyst");

    ActivityViewModel event(ActivityViewModel::Activity::event({kJobId, *foundation::URL::fromString("https://www.kestrova.com/events/fair"), "Job fair"}));
    // Without a query of its own the link starts one with a question mark. Events use the campaign
    // "event" where jobs use "job shared".
    EXPECT_EQ(event.activity.url().absoluteString(),
              "https://www.kestrova.com/events/fair?utm_campaign=event&utm_medium=referral&utm_source=app");
    EXPECT_EQ(event.activityViewControllerSubjectForActivityType(*sheet, ui::UIActivityType::mail), "Job fair");
    EXPECT_EQ(event.activityViewControllerLinkMetadata(*sheet)->url->absoluteString(), "https://www.kestrova.com/events/fair");
}

TEST_F(ShareTest, ResumeLinkUsesTheWebSiteOfTheEnvironmentInForce) {
    ActivityViewModel model(ActivityViewModel::Activity::cvdropUrl(kUserId, Language::en));
    // Set after the model was built, and the staging host still appears: the address is worked out
    // when it is read, not when the model is made.
    NetworkKit::setEnvironment(NetworkEnvironment::staging);
    EXPECT_EQ(model.activity.url().absoluteString(),
              "https://www.kestrova-staging.com/en/profiles/abcdef01-2345-4678-89ab-cdef01234567"
              "?utm_campaign=CV+Link&utm_medium=referral&utm_source=app");
    // The same model now answers with the production host. Ending on production also keeps staging
    // from staying in force after this test.
    NetworkKit::setEnvironment(NetworkEnvironment::production);
    EXPECT_EQ(itemFor(model, ui::UIActivityType::mail),
              "https://www.kestrova.com/en/profiles/abcdef01-2345-4678-89ab-cdef01234567"
              "?utm_campaign=CV+Link&utm_medium=referral&utm_source=app");
    EXPECT_EQ(model.id(), "ABCDEF01-2345-4678-89AB-CDEF01234567");
    EXPECT_EQ(model.activityViewControllerSubjectForActivityType(*sheet, ui::UIActivityType::mail), "Send the link");
    // A resume link has no metadata, unlike jobs and events, so callers must expect an empty
    // result here.
    EXPECT_FALSE(model.activityViewControllerLinkMetadata(*sheet)) << "the sheet shows its default preview";
}

TEST_F(ShareTest, RecordsBuildOnlyFromContentWithAWebPage) {
    // A mock built with no arguments cannot be turned into JobData; make() reports that with an
    // empty result, so callers have to check before sharing.
    auto withoutPage = JobAdModel::Mock::build();
    EXPECT_FALSE(ActivityViewModel::JobData::make(withoutPage));
    auto withPage = JobAdModel::Mock::build({}, {}, ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(0)), {},
                                            std::nullopt, "Analyst", kJobId, {}, true);
    // The page address and the company are set on the finished model, and make() then succeeds and
    // copies the company across.
    withPage.qzWebsiteOfferUrl = foundation::URL::fromString("https://www.kestrova.com/jobs/1");
    withPage.companyId = kCompanyId;
    auto data = ActivityViewModel::JobData::make(withPage);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->title, "Analyst");
    EXPECT_TRUE(data->isPrivateOffer);
    EXPECT_EQ(data->companyId, kCompanyId);

}

TEST_F(ShareTest, ShareEventsCarryRecommendationSchoolAndPublicFlag) {
    ActivityViewModel plain(ActivityViewModel::Activity::job(jobData("https://www.kestrova.com/jobs/1", true)));
    plain.trackShare();  // no session profile: no school id, and no recommendation data
    // Signing in between the two job shares makes the difference visible: the first event has no
    // school id, the second has kSchoolId.
    signIn(kSchoolId);
    // The reco values go in as true, "B", "v3" and are expected in the event as true, "v3", "B",
    // so the two strings change places. The event's last flag is the reverse of isPrivate: false
    // here becomes true there.
    ActivityViewModel recommended(ActivityViewModel::Activity::job(
        jobData("https://www.kestrova.com/jobs/1", false, FeedboxRecoInformation{true, "B", "v3"})));
    recommended.trackShare();
    ActivityViewModel(ActivityViewModel::Activity::event({kJobId, *foundation::URL::fromString("https://a.example/e"), "E"})).trackShare();
    ActivityViewModel(ActivityViewModel::Activity::cvdropUrl(kUserId, Language::fr)).trackShare();

    // ElementsAre also fixes the number and order of the events: one for each trackShare() call
    // and none from building the models or signing in.
    EXPECT_THAT(analytics->events(),
                ElementsAre(TrackingEvent::shareJob({}, {ContentContext::Content::jobOffer(kJobId),
                                                         ContentContext::Owner::company(kCompanyId), std::nullopt, false}),
                            TrackingEvent::shareJob({true, "v3", "B"}, {ContentContext::Content::jobOffer(kJobId),
                                                                        ContentContext::Owner::company(kCompanyId), kSchoolId, true}),
                            TrackingEvent::sharedEvent(kJobId), TrackingEvent::sendCvReminderClick()));
}

// Puts both buttons on one model, so the link that ends up in the sheet can be compared with what
// that model gives.
struct ShareScreen {
    std::shared_ptr<ActivityViewModel> model;
    views::Node body() const {
        return views::VStack({views::TextVerbatim("Offer"), views::Node(ShareButton{model}), views::Node(ShareLinkButton{model})});
    }
};

TEST_F(ShareTest, ShareButtonRecordsEachTapAndPresentsTheSheetOverWhatIsShown) {
    auto model = std::make_shared<ActivityViewModel>(ActivityViewModel::Activity::job(jobData("https://www.kestrova.com/jobs/7")));
    show(views::Node(ShareScreen{model}));
    auto button = driver.get("share_button");
    EXPECT_EQ(button.text(), "Share");

    driver.tap(button);
    // The cast gives null when some other controller is on top, so the assertion both proves that
    // the sheet was presented and guards the reads below.
    auto top = std::dynamic_pointer_cast<ui::UIActivityViewController>(driver.topController());
    ASSERT_TRUE(top);
    EXPECT_EQ(top->modalPresentationStyle, ui::UIModalPresentationStyle::pageSheet);
    EXPECT_EQ(top->excludedActivityTypes, model->excludedActivityTypes());
    EXPECT_TRUE(driver.exists("share: https://www.kestrova.com/jobs/7?utm_campaign=job+shared&utm_medium=referral&utm_source=app"));
    // Finishes the first share before another controller is presented for the second half of the
    // test.
    driver.completeShare(ui::UIActivityType::mail, true);

    // Something already presented: the sheet goes on top of it.
    auto sheetOwner = views::UIHostingController::make(views::TextVerbatim("Sheet"));
    nav->present(sheetOwner, false);
    driver.settle();
    // On a phone the sheet came up as a page sheet; from here on the pad idiom makes it a popover,
    // which needs a view to point at.
    ui::UIDevice::current().userInterfaceIdiom = ui::UIUserInterfaceIdiom::pad;
    // The button is made straight from a coordinator, so the test holds the very view that the
    // popover must have as its source.
    auto coordinator = std::make_shared<ActivityCoordinator>(model);
    auto sender = ShareButton::makeUIView(coordinator);
    sender->userTap();
    driver.settle();
    // Asking sheetOwner, not the navigation controller, proves that the sheet was presented from
    // the controller on top.
    auto popover = std::dynamic_pointer_cast<ui::UIActivityViewController>(sheetOwner->presentedViewController());
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->modalPresentationStyle, ui::UIModalPresentationStyle::popover);
    EXPECT_EQ(popover->popoverPresentationController()->sourceView, sender);
    // One event for each of the two taps, whichever way the sheet was presented.
    EXPECT_EQ(analytics->events().size(), 2u);
}

TEST_F(ShareTest, ATapWithoutAKeyWindowStillRecordsTheShareAndLogsTheFailure) {
    auto model = std::make_shared<ActivityViewModel>(ActivityViewModel::Activity::cvdropUrl(kUserId, Language::en));
    auto coordinator = std::make_shared<ActivityCoordinator>(model);
    // Calls the coordinator directly, with neither a sender nor a screen shown. Recording does not
    // depend on presenting: two calls give two events and two log messages.
    coordinator->didTapOnShareButton(nullptr);  // no window shown yet
    coordinator->didTapOnShareButton(nullptr);
    EXPECT_EQ(analytics->events(), (std::vector{TrackingEvent::sendCvReminderClick(), TrackingEvent::sendCvReminderClick()}));
    EXPECT_EQ(probe.logs->messages(),
              (std::vector<std::string>{"Fail to present UIActivityViewController", "Fail to present UIActivityViewController"}));
}

TEST_F(ShareTest, ReplacingTheViewModelOfAShownButtonDoesNotChangeWhatIsShared) {
    auto first = std::make_shared<ActivityViewModel>(ActivityViewModel::Activity::job(jobData("https://www.kestrova.com/jobs/1")));
    auto second = std::make_shared<ActivityViewModel>(ActivityViewModel::Activity::job(jobData("https://www.kestrova.com/jobs/2")));
    auto current = views::Binding<std::shared_ptr<ActivityViewModel>>::variable(first);
    // Reads the binding inside body(), so setting it makes the screen build its ShareButton with
    // the second model.
    struct Screen {
        views::Binding<std::shared_ptr<ActivityViewModel>> model;
        views::Node body() const { return views::VStack({views::Node(ShareButton{model.get()})}); }
    };
    show(views::Node(Screen{current}));
    current.set(second);
    driver.settle();
    driver.tap(driver.get("share_button"));
    // The link is still that of jobs/1: a button already on screen keeps the model it was first
    // made with. To share something else, a new button has to be created.
    EXPECT_TRUE(driver.exists("share: https://www.kestrova.com/jobs/1?utm_campaign=job+shared&utm_medium=referral&utm_source=app"));
}

TEST_F(ShareTest, PrimaryStyleButtonTurnsGreenWhilePressedAndPutsItsImageRightOfItsTitle) {
    auto model = std::make_shared<ActivityViewModel>(ActivityViewModel::Activity::cvdropUrl(kUserId, Language::en));
    auto button = ShareLinkButton::makeUIView(std::make_shared<ActivityCoordinator>(model));
    EXPECT_EQ(button->currentTitle(), "Send the link");
    ASSERT_TRUE(button->currentImage());
    EXPECT_EQ(button->currentImage()->name, "lumaform.66");
    std::optional<ui::UIColor> whilePressed;
    // The pressed colour is gone again by the time userTap() returns, so it has to be caught from
    // inside the touch. The value stays empty if touchDown is never sent, and the assertion below
    // reports that.
    button->addAction([&](ui::UIControl& c) { whilePressed = c.backgroundColor; }, ui::UIControlEvents::touchDown);
    button->userTap();
    ASSERT_TRUE(whilePressed);
    EXPECT_EQ(*whilePressed, (ui::UIColor{"pressed green", 0.27, 0.71, 0.23, 1.0}));
    EXPECT_EQ(button->backgroundColor, lumaform::uiColor(0));

    // The insets depend on the measured image and title widths, so layout has to run before they
    // are read.
    button->layoutSubviews();
    const double w = button->imageView()->frame.width(), t = button->titleLabel()->frame.width();
    // With a title width of zero the image inset would no longer show that it follows the title.
    ASSERT_GT(t, 0);
    EXPECT_EQ(button->titleEdgeInsets, (ui::UIEdgeInsets{0, -w, 0, w}));
    // The title moves left by the image's width and the image right past the title. With w = 20
    // and t = 100 the title gets left -20 and right 20, the image left 116 and right -100. The
    // extra 16 on the image is matched by the right content inset, 16 + 16 = 32.
    EXPECT_EQ(button->imageEdgeInsets, (ui::UIEdgeInsets{0, 16 + t, 0, -t}));
    EXPECT_EQ(button->contentEdgeInsets, (ui::UIEdgeInsets{12, 16, 12, 32}));
}

}  // namespace
