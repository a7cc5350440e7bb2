/*
 * Drives the apply button of a job ad from the kind and title its model picks to the request a tap
 * emits on applyPublisher. Ads built in memory by mockAd serve the cases that need no server;
 * external ads are seeded ones, since a tap on them sends a request to the offer's path and opens
 * what the answer points to. That answer arrives through mainQueue, so these tests subscribe
 * first, tap, then run the queue until a value is there. Tests that need a slow answer install a
 * HeldAnswer before the tap and release it later.
 */
#include <gtest/gtest.h>

#include "app/apply/ApplyComponentView.h"
#include "app/apply/ApplyComponentViewModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/app/apply/ApplyTestSupport.h"
#include "tests/support/PublisherRecorder.h"
#include "tests/support/HeldAnswer.h"

using kestrova::ApplyComponentViewModel;
using kestrova::JobApplyType;
using kestrova::JobDetailsDisplayContext;
using ApplyType = kestrova::JobAd::ApplyType;
using ApplyFormat = kestrova::JobAd::ApplyFormat;
using Kind = ApplyComponentViewModel::DisplayType::Kind;
using testsupport::HeldAnswer;

namespace {

class ApplyComponentTest : public applytest::ApplyTest {
protected:
    // The context ends up in the "context" value of the click event, so tests that check that
    // value pass their own instead of the default.
    std::shared_ptr<ApplyComponentViewModel> component(const kestrova::JobAdModel& ad,
                                                       JobDetailsDisplayContext context = JobDetailsDisplayContext::feed) {
        return std::make_shared<ApplyComponentViewModel>(ad, context);
    }
    // Dereferences offerUrl, so the ad must have one. The path is the key under which the server
    // matches faults and counts requests.
    static std::string applyPath(const kestrova::JobAdModel& ad) { return ad.offerUrl->path(); }
};

// A null offerUrl leaves the mock's own value untouched instead of clearing it. The external case
// without a URL expects no button, so it depends on the mock bringing no URL that could be opened.
kestrova::JobAdModel mockAd(ApplyType type, ApplyFormat format, std::optional<std::string> offerUrl) {
    auto ad = kestrova::JobAdModel::Mock::build();
    // A fresh id keeps a did-apply notification for one ad from matching another.
    ad.id = foundation::UUID::random();
    ad.applyType = type;
    ad.applyFormat = format;
    if (offerUrl) ad.offerUrl = foundation::URL::fromString(*offerUrl);
    return ad;
}

}  // namespace

// Kind and title are checked together: a case that ends as unspecified must also have an empty
// title, so no label is left over from its apply type.
TEST_F(ApplyComponentTest, TheButtonFollowsTheApplyTypeAndOfferUrl) {
    struct Case {
        ApplyType type;
        ApplyFormat format;
        std::optional<std::string> offerUrl;
        Kind kind;
        std::string title;
    };
    const std::vector<Case> cases = {
        {ApplyType::fastApply, ApplyFormat::text, std::nullopt, Kind::fastApply, "Apply now"},
        {ApplyType::fastApply, ApplyFormat::coverLetter, "https://jobs.example/1", Kind::fastApply, "Apply now"},
        // A format the app cannot apply with shows no button rather than one that does nothing.
        {ApplyType::fastApply, ApplyFormat::unspecified, std::nullopt, Kind::unspecified, ""},
        {ApplyType::external, ApplyFormat::unspecified, "https://jobs.example/1", Kind::external, "Apply on the company's site"},
        {ApplyType::external, ApplyFormat::unspecified, std::nullopt, Kind::unspecified, ""},
        // Only web pages are ever opened.
        {ApplyType::external, ApplyFormat::unspecified, "javascript:alert(1)", Kind::unspecified, ""},
        {ApplyType::external, ApplyFormat::unspecified, "file:///etc/passwd", Kind::unspecified, ""},
        {ApplyType::unspecified, ApplyFormat::text, "https://jobs.example/1", Kind::unspecified, ""},
        {ApplyType::twoClicksApply, ApplyFormat::unspecified, std::nullopt, Kind::twoClickApply, "Apply in 2 clicks"},
    };
    for (const auto& c : cases) {
        auto model = component(mockAd(c.type, c.format, c.offerUrl));
        // The offer URL is printed on failure because it tells apart rows that share a type and
        // format; "-" stands for none.
        EXPECT_EQ(model->applyType->kind, c.kind) << c.offerUrl.value_or("-");
        EXPECT_EQ(model->applyType->title, c.title);
        EXPECT_FALSE(model->isLoading.get());
    }
}

TEST_F(ApplyComponentTest, AnExternalTapOpensTheEmployersPageItRedirectsTo) {
    const auto ad = seededAd(ApplyType::external);
    auto model = component(ad, JobDetailsDisplayContext::saved);
    // Recording starts before the tap so that the emission cannot be missed.
    auto emitted = reactivetest::record(model->applyPublisher);
    show(views::Node(kestrova::ApplyComponentView{model}));

    const auto button = driver.get("job_details_company_apply_button");
    EXPECT_EQ(button.text(), "Apply on the company's site");
    ASSERT_NE(button.node.modifier("buttonIcon"), nullptr);
    driver.tap(button);
    // The link is resolved by a request, so nothing can be read right after the tap. The assertion
    // also guards the values()[0] below from an empty recording.
    ASSERT_TRUE(mainQueue.runUntil([&] { return !emitted.values().empty(); }, 30));

    ASSERT_EQ(emitted.values().size(), 1u);
    const auto opened = emitted.values()[0];
    EXPECT_EQ(opened.kind, JobApplyType::Kind::externalApply);
    EXPECT_EQ(opened.url->scheme(), "https");
    // rfind with position 0 can match just at the start, so this is a prefix test: "careers." at
    // the front gives 0, anywhere else gives npos.
    EXPECT_EQ(opened.url->host()->rfind("careers.", 0), 0u) << opened.url->absoluteString();
    std::string id = ad.id.uuidString();
    // The expected path holds the id in lower case. The cast to unsigned char is needed because
    // tolower is undefined for negative char values.
    for (char& ch : id) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(opened.url->path(), "/jobs/" + id);
    const auto clicked = tracking->named("apply_clicked");
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(dataText(clicked[0], "context"), "saved");
    EXPECT_EQ(dataText(clicked[0], "button_type"), "external_application");
    EXPECT_EQ(attribution, std::vector{kestrova::AttributionClient::Event::applyJobAd});
    // One tap costs a single request to the offer's path.
    EXPECT_EQ(platform.server().requests(applyPath(ad)).size(), 1u);
}

// Whatever the server answers, the tap must end in one emission with a URL and with loading
// switched off. An answer without a usable web address falls back to the offer's own URL.
TEST_F(ApplyComponentTest, EveryResolutionRoadOpensAWebPageAndClearsTheLoadingState) {
    const auto ad = seededAd(ApplyType::external);
    struct Case {
        const char* name;
        std::optional<int> status;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string expected;  // "" for the offer's own URL
    };
    // A relative Location is resolved against the address that answered: "/jobs/42?from=app"
    // becomes that path on the local server. The javascript Location is dropped, so the expected
    // text is empty and the offer's URL is compared instead.
    const std::vector<Case> cases = {
        {"server error", 500, {}, ""},
        {"success without redirect", 200, {}, ""},
        {"redirect without Location", 302, {}, ""},
        {"relative Location", 302, {{"Location", "/jobs/42?from=app"}}, platform.url("/jobs/42?from=app")},
        {"Location of another scheme", 302, {{"Location", "javascript:alert(1)"}}, ""},
    };
    for (const auto& c : cases) {
        platformserver::Fault fault;
        fault.path = applyPath(ad);
        fault.status = c.status;
        fault.headers = c.headers;
        fault.body = "";
        // Must be in place before the tap, or the server could answer before the loading state is
        // reached.
        HeldAnswer held(platform.server(), fault);

        auto model = component(ad);
        auto emitted = reactivetest::record(model->applyPublisher);
        model->didTapButton();
        // Half a second lies beyond the delay after which loading shows; the next test places that
        // delay between 0.34 and 0.36 seconds.
        mainQueue.advance(0.5);
        EXPECT_TRUE(model->isLoading.get()) << c.name << ": a slow answer shows the loading state";
        ASSERT_TRUE(held.release()) << c.name;
        ASSERT_TRUE(mainQueue.runUntil([&] { return !emitted.values().empty(); }, 30)) << c.name;
        // Extra time after the first emission gives a second one, or a late switch to loading, the
        // chance to appear before the checks.
        mainQueue.advance(1);
        ASSERT_EQ(emitted.values().size(), 1u) << c.name;
        EXPECT_EQ(emitted.values()[0].url->absoluteString(), c.expected.empty() ? ad.offerUrl->absoluteString() : c.expected)
            << c.name;
        EXPECT_FALSE(model->isLoading.get()) << c.name;
    }
}

// Two halves: a quick answer must never raise isLoading, and a held one must raise it after the
// delay, swapping the button's icon out until the answer is in.
TEST_F(ApplyComponentTest, TheLoadingStateShowsOnlyAfterALongWaitAndHidesTheIcon) {
    const auto ad = seededAd(ApplyType::external);
    {
        auto model = component(ad);
        auto loading = reactivetest::record(model->isLoading.publisher());
        auto emitted = reactivetest::record(model->applyPublisher);
        model->didTapButton();
        ASSERT_TRUE(mainQueue.runUntil([&] { return !emitted.values().empty(); }, 30));
        // Runs well past the delay, so a loading timer still pending after the answer would fire
        // here and be recorded.
        mainQueue.advance(2);
        // Goes through the recorded values, not just the final state, because a brief flash of
        // loading would be over by now.
        for (bool value : loading.values()) EXPECT_FALSE(value) << "a quick answer never shows the loading state";
    }
    HeldAnswer slow(platform.server(), {.path = applyPath(ad)});
    auto model = component(ad);
    auto emitted = reactivetest::record(model->applyPublisher);
    show(views::Node(kestrova::ApplyComponentView{model}));
    driver.tap(driver.get("job_details_company_apply_button"));
    // The two steps bracket the delay: still off at 0.34 seconds, on at 0.34 + 0.02 = 0.36.
    // Changing the delay in the model means changing these numbers.
    mainQueue.advance(0.34);
    EXPECT_FALSE(model->isLoading.get());
    driver.advance(0.02);
    EXPECT_TRUE(model->isLoading.get());
    // The button is looked up again for each check, so that its modifiers are those of the current
    // rendering.
    EXPECT_EQ(driver.get("job_details_company_apply_button").node.modifier("buttonIcon"), nullptr);
    ASSERT_TRUE(slow.release());
    ASSERT_TRUE(mainQueue.runUntil([&] { return !emitted.values().empty(); }, 30));
    driver.settle();
    EXPECT_FALSE(model->isLoading.get());
    EXPECT_NE(driver.get("job_details_company_apply_button").node.modifier("buttonIcon"), nullptr);
}

TEST_F(ApplyComponentTest, ASecondTapWhileALinkResolvesDoesNothing) {
    const auto ad = seededAd(ApplyType::external);
    // Holding the answer guarantees that both taps fall within the same resolution.
    HeldAnswer slow(platform.server(), {.path = applyPath(ad)});
    auto model = component(ad);
    auto emitted = reactivetest::record(model->applyPublisher);
    model->didTapButton();
    model->didTapButton();
    ASSERT_TRUE(slow.release());
    ASSERT_TRUE(mainQueue.runUntil([&] { return !emitted.values().empty(); }, 30));
    // Drains the queue so that an emission from the second tap would be counted too.
    mainQueue.runUntilIdle();
    EXPECT_EQ(emitted.values().size(), 1u) << "one browser";
    EXPECT_EQ(tracking->named("apply_clicked").size(), 1u);

    // The guard has to end with the answer: three taps in all give two emissions and two requests.
    model->didTapButton();
    ASSERT_TRUE(mainQueue.runUntil([&] { return emitted.values().size() == 2; }, 30)) << "a tap after the answer resolves again";
    EXPECT_EQ(platform.server().requests(applyPath(ad)).size(), 2u);
}

TEST_F(ApplyComponentTest, InternalTapsEmitTheirRequestAndTrackInTheirOrder) {
    struct Case {
        ApplyType type;
        ApplyFormat format;
        JobDetailsDisplayContext context;
        JobApplyType::Kind kind;
        const char* contextText;
        const char* buttonType;
        // How many click events exist at the moment the sink runs: 0 means the request is emitted
        // before the click is tracked, 1 means after.
        std::size_t trackedBeforeEmission;
        const char* identifier;
    };
    const std::vector<Case> cases = {
        {ApplyType::twoClicksApply, ApplyFormat::unspecified, JobDetailsDisplayContext::feed, JobApplyType::Kind::twoClicksApply,
         "feedbox", "cv_application", 0, "job_details_two_clicks_apply_button"},
        {ApplyType::fastApply, ApplyFormat::text, JobDetailsDisplayContext::search, JobApplyType::Kind::fastApplyWithText,
         "search", "internal_application", 1, "job_details_internal_apply_button"},
        {ApplyType::fastApply, ApplyFormat::coverLetter, JobDetailsDisplayContext::applied,
         JobApplyType::Kind::fastApplyWithCoverLetter, "applied", "internal_application", 1, "job_details_internal_apply_button"},
    };
    for (const auto& c : cases) {
        // The recorded events are shared by the cases, so without this the counts of the second
        // case would include the first.
        tracking->clear();
        auto ad = mockAd(c.type, c.format, std::nullopt);
        ad.companyId = foundation::UUID::random();
        // Paired with the false in the expected ApplicationData below: a private offer must arrive
        // there as false.
        ad.privateOffer = true;
        auto model = component(ad, c.context);
        std::vector<JobApplyType> emitted;
        // No case expects 99, so a sink that never ran cannot pass for a count of 0.
        std::size_t trackedAtEmission = 99;
        // A hand-written sink instead of a recorder, because the tracked count must be read during
        // the emission; afterwards it is 1 in either order.
        auto subscription = model->applyPublisher.sink([&](const JobApplyType& value) {
            trackedAtEmission = tracking->named("apply_clicked").size();
            emitted.push_back(value);
        });
        show(views::Node(kestrova::ApplyComponentView{model}));
        driver.tap(driver.get(c.identifier));

        ASSERT_EQ(emitted.size(), 1u) << c.contextText;
        EXPECT_EQ(emitted[0], (JobApplyType{c.kind, std::nullopt, kestrova::ApplicationData{ad.id, ad.companyId, false}}));
        EXPECT_EQ(trackedAtEmission, c.trackedBeforeEmission) << c.contextText;
        const auto clicked = tracking->named("apply_clicked");
        ASSERT_EQ(clicked.size(), 1u);
        EXPECT_EQ(dataText(clicked[0], "context"), c.contextText);
        EXPECT_EQ(dataText(clicked[0], "button_type"), c.buttonType);
    }
    // Attribution is not cleared between cases, so this covers all three taps.
    EXPECT_TRUE(attribution.empty()) << "only the external application reports to attribution";
}

TEST_F(ApplyComponentTest, ATapWithoutAUsableKindOnlyWarns) {
    // Two ways to end up without a kind: a fast apply whose format is unspecified, and an
    // unspecified type.
    for (const auto& ad : {mockAd(ApplyType::fastApply, ApplyFormat::unspecified, std::nullopt),
                           mockAd(ApplyType::unspecified, ApplyFormat::unspecified, std::nullopt)}) {
        auto model = component(ad);
        auto emitted = reactivetest::record(model->applyPublisher);
        model->didTapButton();
        // Without draining the queue, the empty recording would say nothing about a delayed
        // emission.
        mainQueue.runUntilIdle();
        EXPECT_TRUE(emitted.values().empty());
    }
    EXPECT_TRUE(tracking->named("apply_clicked").empty());
    const auto messages = probe.logs->messages();
    ASSERT_GE(messages.size(), 1u);
    // The log may hold other messages, so just the last is compared; the assertion above keeps
    // back() off an empty list.
    EXPECT_EQ(messages.back(), "User did tap on unspecified apply type");
}

TEST_F(ApplyComponentTest, OnlyTheDidApplyNotificationOfThisJobRemovesTheButton) {
    auto ad = mockAd(ApplyType::twoClicksApply, ApplyFormat::unspecified, std::nullopt);
    auto model = component(ad);
    show(views::Node(kestrova::ApplyComponentView{model}));
    auto& center = foundation::NotificationCenter::defaultCenter();

    // Three posts that must be ignored: another job's id, this job's id handed over as plain text,
    // and no payload at all.
    kestrova::postDidApplyJob(foundation::UUID::random());
    center.post(kestrova::kDidApplyJobNotification, nullptr, {{"job_id", ad.id.uuidString()}});
    center.post(kestrova::kDidApplyJobNotification);
    driver.settle();
    EXPECT_EQ(model->applyType->kind, Kind::twoClickApply);
    EXPECT_TRUE(driver.exists("job_details_two_clicks_apply_button"));

    kestrova::postDidApplyJob(ad.id);
    // Read before the queue runs: the model has to change during the post itself, while the view
    // needs the settle below to follow.
    EXPECT_EQ(model->applyType->kind, Kind::unspecified) << "within the post";
    driver.settle();
    EXPECT_FALSE(driver.exists("job_details_two_clicks_apply_button"));
}
