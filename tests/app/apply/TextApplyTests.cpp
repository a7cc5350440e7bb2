#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "app/apply/ApplicationMessageInputView.h"
#include "app/apply/ApplicationMessageInputViewModel.h"
#include "app/apply/ApplyScreens.h"
#include "app/apply/FastApplyWithTextViewModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/ui/UIScrollView.h"
#include "tests/app/apply/ApplyTestSupport.h"
#include "tests/support/PublisherRecorder.h"
#include "tests/support/HeldAnswer.h"

using kestrova::ApplicationMessageInputViewModel;
using kestrova::FastApplyWithTextViewModel;
using testsupport::HeldAnswer;

namespace {

using applytest::kMaybeNotSent;

using applytest::kFastApplyPath;
const char* const kPlaceholder = "Write your message to the recruiter";

std::string repeated(const std::string& unit, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
}

class TextApplyTest : public applytest::ApplyTest {
protected:
    void open() {
        ad = seededAd(kestrova::JobAd::ApplyType::fastApply, kestrova::JobAd::ApplyFormat::text);
        model = std::make_shared<FastApplyWithTextViewModel>(kestrova::ApplicationData::make(ad));
        recordApplicationSteps(*model, ad.id, steps, subscriptions);
        showScreen(kestrova::makeFastApplyWithTextScreen(model));
    }

    // The editor sheet over the screen, opened from the message card.
    std::shared_ptr<ApplicationMessageInputViewModel> openEditor() {
        driver.tap(driver.get("message_button"));
        const auto& sheet = model->sheet.get();
        if (!sheet || sheet->kind() != kestrova::ApplicationSheet::Kind::messageInput) {
            ADD_FAILURE() << "no editor:\n" << driver.dump();
            return nullptr;
        }
        return sheet->messageInput();
    }
    views::Element editor() {
        const auto found = driver.findKind("TextEditor");
        if (found.size() != 1) throw views::DriverError("not one editor:\n" + driver.dump());
        return found.front();
    }
    // Writes the message in the editor and saves it.
    void writeMessage(const std::string& text) {
        ASSERT_TRUE(openEditor());
        driver.type(editor(), text);
        driver.tap(driver.get("button_save_text"));
    }
    std::string lastContext(const char* screen = "internal_application") {
        const auto viewed = tracking->named("screen_viewed");
        for (auto it = viewed.rbegin(); it != viewed.rend(); ++it)
            if (dataText(*it, "screen_name") == screen) return dataText(*it, "context");
        return "<none>";
    }
    std::string contextNow() {
        model->trackScreenViewed();
        return lastContext();
    }
    views::Element applyButton() { return driver.get("job_application_apply_button_title"); }
    void failNextApplication() {
        platformserver::Fault fault;
        fault.path = kFastApplyPath;
        fault.status = 500;
        fault.body = R"({"code":13,"message":"internal","details":[]})";
        platform.server().injectFault(fault);
    }

    kestrova::JobAdModel ad = kestrova::JobAdModel::Mock::build();
    std::shared_ptr<FastApplyWithTextViewModel> model;
    std::vector<std::string> steps;
    reactive::SubscriptionBag subscriptions;
};

}  // namespace

// Characters are what the student sees: an accent typed as its own mark or a family emoji of
// several code points counts once, so the limit is the same whatever the script.
TEST_F(TextApplyTest, TheEditorCountsUserPerceivedCharactersAgainstTheLimit) {
    const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // woman, woman, girl
    const std::string accented = "e\xCC\x81";                                                                // e + combining acute
    struct Case {
        const char* name;
        std::string message;
        std::size_t count;
        bool savable;
    };
    const std::vector<Case> cases = {
        {"empty", "", 0, false},
        {"spaces only", "   ", 3, true},
        {"1000 letters", std::string(1000, 'a'), 1000, true},
        {"1001 letters", std::string(1001, 'a'), 1001, false},
        {"1000 family emoji", repeated(family, 1000), 1000, true},
        {"1001 family emoji", repeated(family, 1001), 1001, false},
        {"1000 combined accents", repeated(accented, 1000), 1000, true},
    };
    for (const auto& c : cases) {
        ApplicationMessageInputViewModel editorModel(c.message);
        EXPECT_EQ(editorModel.messageLimit.get(), std::to_string(c.count) + "/1000 characters") << c.name;
        EXPECT_EQ(editorModel.isInRange(), c.savable) << c.name;
        auto saved = reactivetest::record(editorModel.didSave);
        EXPECT_EQ(editorModel.save(), c.savable) << c.name;
        EXPECT_EQ(saved.values().size(), c.savable ? 1u : 0u) << c.name << ": an out-of-range message is never sent";
    }

    // Typing past the limit and back, the counter and the save button follow each change.
    auto editorModel = std::make_shared<ApplicationMessageInputViewModel>(std::string(999, 'a'));
    show(views::Node(kestrova::ApplicationMessageInputViewContainer{}).environmentObject(editorModel));
    const auto saveEnabled = [&] { return driver.get("button_save_text").isEnabled(); };
    driver.type(editor(), "b");
    EXPECT_TRUE(saveEnabled()) << "the 1000th character";
    driver.type(editor(), "c");
    EXPECT_FALSE(saveEnabled()) << "the 1001st";
    EXPECT_TRUE(driver.exists("1001/1000 characters"));
    EXPECT_TRUE(editorModel->isOverLimit());
    editorModel->message.set(std::string(1000, 'a'));
    driver.settle();
    EXPECT_TRUE(saveEnabled());
}

TEST_F(TextApplyTest, AMessageWrittenInTheEditorGoesWithTheResumeExactlyAsTyped) {
    open();
    EXPECT_EQ(driver.topLayer().title, "Quick application");
    EXPECT_EQ(lastContext(), "cv_filled_cover_letter_empty");
    EXPECT_FALSE(applyButton().isEnabled());
    EXPECT_TRUE(driver.exists(kPlaceholder));

    // The editor opens empty: placeholder, a counter at 0, nothing to save.
    auto first = openEditor();
    ASSERT_TRUE(first);
    EXPECT_EQ(driver.topLayer().title, "Message to the recruiter");
    EXPECT_TRUE(driver.exists("Tell the recruiter in a few words why this offer interests you."));
    EXPECT_TRUE(driver.exists("0/1000 characters"));
    EXPECT_FALSE(driver.get("button_save_text").isEnabled());
    EXPECT_EQ(lastContext("cover_letter_text"), "cover_letter_empty");
    EXPECT_EQ(ui::UITextView::appearance().backgroundColor, ui::UIColor::clear()) << "the placeholder shows through";

    const std::string message = "Hello,\n  I would love to join your team. ";
    driver.type(editor(), message);
    EXPECT_FALSE(driver.exists("Tell the recruiter in a few words why this offer interests you."));
    driver.tap(driver.get("button_save_text"));
    EXPECT_FALSE(model->sheet.get()) << "saving closes the editor";
    EXPECT_FALSE(ui::UITextView::appearance().backgroundColor) << "text views are back to their default";
    EXPECT_EQ(model->content.get(), FastApplyWithTextViewModel::ContentType::message(message));
    EXPECT_TRUE(driver.exists(message));
    EXPECT_TRUE(applyButton().isEnabled());
    EXPECT_EQ(contextNow(), "all_filled");

    // Reopening starts from the saved message; closing after an edit keeps it.
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(editor().value(), message);
    EXPECT_EQ(lastContext("cover_letter_text"), "cover_letter_filled");
    driver.type(editor(), " P.S.");
    driver.tap(driver.get("close"));
    EXPECT_FALSE(model->sheet.get());
    EXPECT_EQ(model->content.get(), FastApplyWithTextViewModel::ContentType::message(message));

    // Two taps before the answer (held back so that it cannot come in between): one application,
    // one notification, one end.
    HeldAnswer application(platform.server(), {.path = kFastApplyPath});
    driver.tap(applyButton());
    ASSERT_TRUE(model->isLoading.get());
    model->apply();
    ASSERT_TRUE(application.release());
    ASSERT_TRUE(mainQueue.runUntil([&] { return !steps.empty(); }, 30));
    mainQueue.runUntilIdle();
    EXPECT_EQ(steps, (std::vector<std::string>{"notified", "finished"}));
    EXPECT_EQ(attribution, std::vector{kestrova::AttributionClient::Event::applyJobAd});
    const auto requests = platform.server().requests(kFastApplyPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].status, 200);
    EXPECT_EQ(nlohmann::json::parse(requests[0].body),
              (nlohmann::json{{"job_ad_id", ad.id.uuidString()}, {"cover_letter_text", message}}));
}

TEST_F(TextApplyTest, AFailedApplicationKeepsTheMessageAndATapSendsItAgain) {
    open();
    writeMessage("Hello");
    failNextApplication();
    driver.tap(applyButton());
    ASSERT_TRUE(mainQueue.runUntil([&] { return !model->isLoading.get(); }, 30));
    driver.settle();
    EXPECT_TRUE(driver.exists("Something went wrong. Please try again."));
    EXPECT_TRUE(steps.empty()) << "no notification, no end";
    EXPECT_EQ(model->content.get(), FastApplyWithTextViewModel::ContentType::message("Hello"));
    EXPECT_TRUE(applyButton().isEnabled());

    driver.tap(applyButton());
    EXPECT_FALSE(model->alertBannerViewModel.get()) << "a retry clears the banner first";
    ASSERT_TRUE(mainQueue.runUntil([&] { return !steps.empty(); }, 30));
    mainQueue.runUntilIdle();
    EXPECT_EQ(steps, (std::vector<std::string>{"notified", "finished"}));
    EXPECT_EQ(attribution.size(), 2u) << "tracked before each request, whatever its answer";
    EXPECT_EQ(platform.server().requests(kFastApplyPath).size(), 2u);
}

// No try of her application is answered; she corrects her message and sends again. The corrected
// one is a new application and the server decides: when the first never reached it, the corrected
// message is her application, on its way as any other; when the server had acted on the first, it
// keeps the first and she is told so, never that the corrected one is on its way.
TEST_F(TextApplyTest, AMessageCorrectedAfterALostAnswerIsToldAsTheServerHoldsIt) {
    struct Case {
        const char* name;
        bool actsAfterCut;  // else cut before the server acts
        const char* held;
        std::vector<std::string> steps;
        const char* banner;  // none: no banner
        // What she is told: the ad read back shows no application, or one whose message no read shows.
        const char* notice;
    };
    const Case cases[] = {
        {"cut before the server acted", false, "Helo, I would love to join. Thanks!",
         {"notified", "finished"}, nullptr, applytest::kMaybeNotSentAfterRead},
        {"acted on after the cut", true, "Helo, I would love to join.", {"notified while loading"},
         "Your application had already reached the recruiter with what you sent first. It can no longer be changed.", kMaybeNotSent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        steps.clear();
        subscriptions = reactive::SubscriptionBag();
        open();
        writeMessage("Helo, I would love to join.");
        platform.server().clearRequestLog();
        const auto handled = platform.server().answers(kFastApplyPath);
        // Every try of the first message loses its answer: she is then the one who sends again.
        platform.server().injectFault(
            {.path = kFastApplyPath, .count = 4, .cutConnection = !c.actsAfterCut, .actsAfterCut = c.actsAfterCut});
        driver.tap(applyButton());
        ASSERT_TRUE(runThroughTries([&] { return !model->isLoading.get(); }));
        driver.settle();
        // Told once that it may not have been saved; nothing says it was sent.
        ASSERT_TRUE(waitUntil([&] { return driver.topLayer().message == c.notice; })) << driver.dump();
        driver.answerAlert("OK");
        driver.settle();
        EXPECT_NE(driver.topLayer().message, c.notice) << "one notice";
        EXPECT_TRUE(steps.empty()) << "no notification, no end";
        // A call acted on after its cut is logged once the server is done with it.
        if (c.actsAfterCut) {
            ASSERT_TRUE(platform.server().waitForAnswers(kFastApplyPath, handled + 4, std::chrono::seconds(10)));
        }
        ASSERT_EQ(platform.server().requests(kFastApplyPath).size(), 4u) << "every try was sent";

        ASSERT_TRUE(openEditor());
        driver.type(editor(), " Thanks!");  // typed after what the editor holds
        driver.tap(driver.get("button_save_text"));
        ASSERT_EQ(model->content.get(), FastApplyWithTextViewModel::ContentType::message("Helo, I would love to join. Thanks!"));
        driver.tap(applyButton());
        ASSERT_TRUE(mainQueue.runUntil([&] { return !model->isLoading.get() && !steps.empty(); }, 30));
        mainQueue.runUntilIdle();
        driver.settle();
        EXPECT_EQ(steps, c.steps);
        if (c.banner) {
            EXPECT_TRUE(driver.exists(c.banner)) << driver.dump();
        } else {
            EXPECT_FALSE(model->alertBannerViewModel.get()) << driver.dump();
        }

        const auto sent = platform.server().requests(kFastApplyPath);
        ASSERT_EQ(sent.size(), 5u) << "four tries of the first message, then the corrected one alone";
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(nlohmann::json::parse(sent[i].body).value("cover_letter_text", ""), "Helo, I would love to join.");
        }
        EXPECT_EQ(nlohmann::json::parse(sent[4].body).value("cover_letter_text", ""), "Helo, I would love to join. Thanks!");
        const auto key = [&](std::size_t i) { return sent[i].header("Idempotency-Key").value_or(""); };
        EXPECT_FALSE(key(0).empty());
        for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(key(i), key(0)) << "the tries are one application";
        EXPECT_NE(key(4), key(0)) << "the corrected one is another";
        httplib::Client admin("127.0.0.1", platform.server().port());
        const auto held = admin.Get("/_admin/accounts/applications?email=" + std::string(testsupport::kDemoEmail));
        ASSERT_TRUE(held && held->status == 200);
        std::vector<std::string> messages;
        const auto kept = nlohmann::json::parse(held->body);
        for (const auto& application : kept["applications"])
            if (foundation::UUID::fromString(application.value("job_ad_id", "")) == ad.id)
                messages.push_back(application.value("cover_letter_text", ""));
        EXPECT_EQ(messages, std::vector<std::string>{c.held}) << "what the server holds";
    }
}

TEST_F(TextApplyTest, WithoutAResumeTheMessageWaitsForOneUploadedHere) {
    withoutResume();
    open();
    EXPECT_EQ(lastContext(), "all_empty");
    writeMessage("   ");
    EXPECT_EQ(contextNow(), "cv_empty_cover_letter_filled") << "spaces are a message";
    EXPECT_FALSE(applyButton().isEnabled());

    // The resume block's picker is presented by this screen.
    driver.tap(driver.get("resume_button"));
    ASSERT_TRUE(model->sheet.get());
    EXPECT_EQ(model->sheet.get()->kind(), kestrova::ApplicationSheet::Kind::documentPicker);
    pick({pdfFile("cv.pdf", 400)});
    ASSERT_TRUE(mainQueue.runUntil([&] { return model->sheet.get().has_value(); }, 30));
    driver.settle();
    driver.tap(driver.get("resume_preview_confirm_button_title"));
    ASSERT_TRUE(mainQueue.runUntil([&] { return model->applyButtonEnabled.get(); }, 30));
    EXPECT_EQ(contextNow(), "all_filled");
}
