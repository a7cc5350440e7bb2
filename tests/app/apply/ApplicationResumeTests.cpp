/*
 * Follows the resume block from its button through the picker and the preview to the upload,
 * against a local server. The fixture mounts the block as a screen would and writes banners,
 * tracked events and session updates into one list, so a test can check their order across those
 * three sources. A picked file goes to the server only once confirmed in the preview, and the card
 * changes when the session's profile does. The tests cover the stored resume, a normal upload,
 * uploads whose answers are lost, and the failures that must leave the card alone.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/apply/ApplicationResumeView.h"
#include "app/apply/ApplicationResumeViewModel.h"
#include "app/apply/TwoClicksApplyView.h"
#include "app/core/SessionIdentity.h"
#include "app/core/WritesOnTheirWay.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "tests/app/apply/ApplyTestSupport.h"
#include "tests/support/HeldAnswer.h"

using kestrova::ApplicationResumeViewModel;
using kestrova::ApplicationSheet;

namespace {

// Used both to arm faults on the upload and to count the requests that reached the server.
const char* const kResumeUploadPath = "/kestrova.mobile.v1/MobileService/ResumeUpload";
const char* const kTechnicalError = "Something went wrong. Please try again.";
const char* const kTooBig = "This file is too big: choose a PDF under 1.5 MiB.";

// Records what is tracked as it happens, in the test's sequence as well.
class SequencedTracking : public shelltest::TrackingRecorder {
public:
    // The list is held by reference, so it has to outlive every call to `track`.
    explicit SequencedTracking(std::vector<std::string>& sequence) : sequence_(sequence) {}
    // The base class still gets the whole event, which lets tests read its data through `named`.
    // Only the name goes into the shared sequence.
    void track(const kestrova::TrackingEvent& event) override {
        shelltest::TrackingRecorder::track(event);
        sequence_.push_back(event.name);
    }

private:
    std::vector<std::string>& sequence_;
};

// A test that needs a profile without a resume calls `withoutResume` before `open`, so that the
// block is built from that profile.
class ApplicationResumeTest : public applytest::ApplyTest {
protected:
    // The recorder is in place before any test builds a block. Members are constructed before this
    // body runs, so `seen` already exists when its reference is taken.
    ApplicationResumeTest() {
        tracking = std::make_shared<SequencedTracking>(seen);
        env().analytics = tracking;
    }

    // The block on a screen that presents its sheet, as an apply screen does; what it asks of
    // the screen is recorded in `seen`.
    void open() {
        block = std::make_shared<ApplicationResumeViewModel>();
        // An empty value is an event too: it takes down the banner on the screen, and is recorded
        // as "banner cleared".
        block->didFail
            .sink([this](const std::optional<lumaform::AlertBannerViewModel>& banner) {
                seen.push_back(banner ? "banner " + banner->message : "banner cleared");
            })
            .store(subscriptions);
        // Only profile updates are noted; other session events would add entries that no test
        // expects.
        env().sessionManager->publisher.sink([this](const kestrova::Session& s) {
            if (s.event == kestrova::Session::Event::profileUpdated) seen.push_back("session updated");
        }).store(subscriptions);
        show(views::Node(kestrova::ApplicationResumeView{})
                 .environmentObject(block)
                 .sheet(kestrova::applicationSheetPresented(block, &ApplicationResumeViewModel::sheet), [this] {
                     // The sheet can be empty when this content is asked for, so it is checked
                     // before it is dereferenced.
                     const auto& sheet = block->sheet.get();
                     return sheet ? kestrova::applicationSheetContent(*sheet) : views::EmptyView();
                 }));
        // Subscribing and mounting may already have recorded something. Clearing here makes a
        // test's list start with its own first action.
        seen.clear();
    }
    // Gives an empty optional when no sheet is up, so comparing it with a kind simply fails and
    // never reads a missing sheet.
    std::optional<ApplicationSheet::Kind> sheetKind() const {
        const auto& sheet = block->sheet.get();
        return sheet ? std::optional(sheet->kind()) : std::nullopt;
    }
    // Call it after the confirming tap, when `isLoading` is already true; earlier it would return
    // at once. A failed ASSERT leaves only this helper, and the test that called it goes on.
    void awaitUpload() {
        ASSERT_TRUE(mainQueue.runUntil([&] { return !block->isLoading.get(); }, 30));
        driver.settle();
    }

    std::shared_ptr<ApplicationResumeViewModel> block;
    std::vector<std::string> seen;
    // Declared last and so destroyed first: the sinks write to `seen` through `this` and must end
    // before it does.
    reactive::SubscriptionBag subscriptions;
};

}  // namespace

// The card is built from the session's profile and rebuilt only when that profile differs. Without
// a profile the block shows an upload card whose selection does nothing.
TEST_F(ApplicationResumeTest, TheCardFollowsTheSessionsProfile) {
    ApplicationResumeViewModel signedIn;
    ASSERT_TRUE(profile.resume);
    EXPECT_EQ(signedIn.resumeCardViewModel->selectionType.url, profile.resume->url) << "ready during construction";

    std::size_t cards = 0;
    auto counting = signedIn.resumeCardViewModel.publisher().sink([&](const kestrova::ResumeCardViewModel&) { ++cards; });
    // Subscribing may deliver the current card at once. Counting restarts here so that only cards
    // made by the session events below are counted.
    cards = 0;
    // Sent straight into the session's subject, with no request to the server, so the profile is
    // the only thing that varies between the two events.
    env().sessionManager->sessionSubject.send({kestrova::Session::State::updated(profile), kestrova::Session::Event::profileUpdated});
    EXPECT_EQ(cards, 0u) << "the same profile again makes no new card";
    auto renamed = profile;
    renamed.resume->fileName = "renamed.pdf";
    env().sessionManager->sessionSubject.send({kestrova::Session::State::updated(renamed), kestrova::Session::Event::profileUpdated});
    EXPECT_EQ(cards, 1u);
    EXPECT_EQ(signedIn.resumeCardViewModel->subtitle, "renamed.pdf");

    signOut();
    ApplicationResumeViewModel anonymous;
    EXPECT_EQ(anonymous.resumeCardViewModel->selectionType.kind, kestrova::ResumeCardViewModel::SelectionType::Kind::upload);
    anonymous.resumeCardViewModel->select();
    EXPECT_FALSE(anonymous.sheet.get()) << "nothing listens to the card before a profile is known";
    EXPECT_TRUE(tracking->named("cv_upload_button_click").empty());
}

// Viewing goes straight to a preview sheet with the stored file's address, and is not tracked as
// an upload click. Cancelling the preview empties the sheet again.
TEST_F(ApplicationResumeTest, TheStoredResumeOpensInAPreview) {
    open();
    driver.tap(driver.get("update_resume_view_card_view_button_title"));
    ASSERT_EQ(sheetKind(), ApplicationSheet::Kind::documentPreview);
    EXPECT_EQ(block->sheet.get()->preview()->documentType.previewType.url, profile.resume->url);
    // The web view draws it from the server that stored it.
    const auto preview = block->sheet.get()->preview();
    // Waits for the loading to end either way, and checks the outcome afterwards, so a failed load
    // is reported as such and not as a timeout.
    ASSERT_TRUE(mainQueue.runUntil([&] { return preview->loadState.get() != kestrova::DocumentPreviewViewModel::LoadState::loading; }, 30));
    driver.settle();
    EXPECT_EQ(preview->loadState.get(), kestrova::DocumentPreviewViewModel::LoadState::loaded);
    bool drawn = false;
    // `rfind` with position 0 matches only at the start of the text. What follows the type is left
    // out of the comparison.
    for (const auto& element : driver.elements()) drawn = drawn || element.text().rfind(profile.resume->fileName + " (application/pdf, ", 0) == 0;
    EXPECT_TRUE(drawn) << driver.dump();
    EXPECT_TRUE(tracking->named("cv_upload_button_click").empty());
    driver.tap(driver.get("resume_preview_cancel_button_title"));
    EXPECT_FALSE(block->sheet.get());
}

// The whole path of a successful upload. After the tap on the button the sheet changes from picker
// to preview, and the upload starts on confirmation.
TEST_F(ApplicationResumeTest, AConfirmedPdfIsUploadedAndBecomesTheProfilesResume) {
    withoutResume();
    open();
    driver.tap(driver.get("resume_button"));
    EXPECT_EQ(seen, (std::vector<std::string>{"banner cleared", "cv_upload_button_click"}));
    ASSERT_EQ(sheetKind(), ApplicationSheet::Kind::documentPicker);
    EXPECT_EQ(block->sheet.get()->picker()->documentTypes, std::vector<std::string>{"com.adobe.pdf"});

    // One byte under the limit is the largest size accepted: the failure test below uses exactly
    // the limit and is refused.
    const auto file = pdfFile("Camille Roussel CV.pdf", kestrova::PDFDocumentPickerViewModel::kMaximumFileSize - 1);
    pick({file});
    ASSERT_TRUE(mainQueue.runUntil([&] { return sheetKind() == ApplicationSheet::Kind::documentPreview; }, 30));
    // The web view reads the file off the main queue: the page comes once read.
    const auto preview = block->sheet.get()->preview();
    ASSERT_TRUE(mainQueue.runUntil(
        [&] { return preview->loadState.get() != kestrova::DocumentPreviewViewModel::LoadState::loading; }, 30));
    driver.settle();
    EXPECT_TRUE(driver.exists("Camille Roussel CV.pdf")) << "the picked file waits for confirmation";
    EXPECT_FALSE(block->isLoading.get());

    driver.tap(driver.get("resume_preview_confirm_button_title"));
    // Both are checked right after the tap, before the queue is run by the test: the sheet closes
    // and the card starts loading within the tap itself.
    EXPECT_FALSE(block->sheet.get());
    EXPECT_TRUE(block->isLoading.get());
    EXPECT_NE(driver.dump().find("ActivityIndicator"), std::string::npos) << "the card spins while uploading";
    awaitUpload();

    // The order matters: the upload's status is tracked before the updated profile goes out
    // through the session.
    EXPECT_EQ(seen, (std::vector<std::string>{"banner cleared", "cv_upload_button_click", "cv_upload_status", "session updated"}));
    EXPECT_EQ(dataText(tracking->named("cv_upload_status")[0], "status"), "success");
    EXPECT_EQ(attribution, std::vector{kestrova::AttributionClient::Event::resumeUploaded});
    EXPECT_EQ(block->resumeCardViewModel->subtitle, "Camille Roussel CV.pdf");
    EXPECT_TRUE(driver.exists("update_resume_view_card_view_button_title"));
    const auto requests = platform.server().requests(kResumeUploadPath);
    ASSERT_EQ(requests.size(), 1u);
    const auto bytes = foundation::FileManager::defaultManager().contents(file.path());
    // Compared as parsed JSON, so the order of keys is free, but an extra or missing field would
    // fail. The content must be the Base64 of the file's bytes as they are on disk.
    EXPECT_EQ(nlohmann::json::parse(requests[0].body),
              (nlohmann::json{{"file_name", "Camille Roussel CV.pdf"}, {"file_content", bytes.base64EncodedString()}}));
}

// Every try of the upload cut after the server kept the file: her profile is read back, and the
// resume there is the upload done. Nothing is told, and the card shows the file as the server holds it.
TEST_F(ApplicationResumeTest, AnUploadWhoseEveryTryWasLostAfterTheServerKeptItEndsUploaded) {
    withoutResume();
    open();
    // Taken before the upload, so the wait below is for four answers more than this, whatever the
    // server had answered earlier.
    const auto handled = platform.server().answers(kResumeUploadPath);
    // Four cuts use up every try, as the request count at the end confirms. The server still acts
    // on each one after cutting it, so the file is stored although the app never hears so.
    platform.server().injectFault({.path = kResumeUploadPath, .count = 4, .actsAfterCut = true});
    driver.tap(driver.get("resume_button"));
    pick({pdfFile("Camille Roussel CV.pdf", 300)});
    ASSERT_TRUE(mainQueue.runUntil([&] { return sheetKind() == ApplicationSheet::Kind::documentPreview; }, 30));
    driver.settle();
    // The read of her profile waits until the server has acted on the tries, however loaded the machine.
    testsupport::HeldAnswer read(platform.server(), {.path = "/kestrova.mobile.v1/MobileService/GetProfile"});
    driver.tap(driver.get("resume_preview_confirm_button_title"));
    // The held read shows that the tries are over and the app has turned to the profile. Only when
    // the server has handled all four tries is the read released, so the profile it returns
    // already has the file.
    ASSERT_TRUE(waitThroughTries([&] { return read.isHeld(); }, 60)) << driver.screenText();
    ASSERT_TRUE(platform.server().waitForAnswers(kResumeUploadPath, handled + 4, std::chrono::seconds(30)));
    ASSERT_TRUE(read.release());
    ASSERT_TRUE(waitThroughTries([&] { return !block->isLoading.get(); }, 60)) << driver.screenText();
    mainQueue.runUntilIdle();
    driver.settle();
    EXPECT_EQ(platform.server().requests(kResumeUploadPath).size(), 4u);
    EXPECT_EQ(driver.topLayer().message, "") << driver.screenText();
    EXPECT_FALSE(driver.exists(kTechnicalError)) << driver.screenText();
    EXPECT_EQ(block->resumeCardViewModel->subtitle, "Camille Roussel CV.pdf") << "the card shows what the server holds";
    // The upload is settled by the profile, so no write may stay listed as unanswered for this
    // session.
    EXPECT_TRUE(kestrova::WritesOnTheirWay::shared().unanswered(kestrova::currentSession()).empty());
    // Passes with no status event at all: what is ruled out is one that says "failure".
    for (const auto& status : tracking->named("cv_upload_status")) EXPECT_NE(dataText(status, "status"), "failure");
}

// The cases run one after another on the same mounted block. Each has to end with no sheet, no
// loading and the upload card, because the next begins by tapping that card's button.
TEST_F(ApplicationResumeTest, EveryFailureOfThePickerOrTheUploadLeavesTheCardAsItWas) {
    withoutResume();
    open();
    const auto tooBig = pdfFile("big.pdf", kestrova::PDFDocumentPickerViewModel::kMaximumFileSize);
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> seen;
    };
    // A confirmed file whose upload, as `faults` arm it, no try has an answer about.
    const auto uploadLost = [&](std::function<void()> faults) -> std::function<void()> {
        return [&, faults] {
            faults();
            pick({pdfFile("small.pdf", 300)});
            ASSERT_TRUE(mainQueue.runUntil([&] { return sheetKind() == ApplicationSheet::Kind::documentPreview; }, 30));
            driver.settle();
            driver.tap(driver.get("resume_preview_confirm_button_title"));
            // With no answer about any try, the user gets a notice that the resume may not be
            // saved. It is answered here, and must not come back once the queue is idle.
            ASSERT_TRUE(waitThroughTries([&] { return driver.topLayer().message == applytest::kResumeMaybeNotSaved; }))
                << driver.screenText();
            driver.answerAlert("OK");
            mainQueue.runUntilIdle();
            driver.settle();
            EXPECT_NE(driver.topLayer().message, applytest::kResumeMaybeNotSaved) << "told once";
            EXPECT_FALSE(driver.exists(kTechnicalError)) << driver.screenText();
        };
    };
    // The expected list holds what follows the button tap, in order. A missing file gets the same
    // banner as one at the size limit, and the two cancelled cases expect nothing at all.
    const std::vector<Case> cases = {
        {"a file of the size limit", [&] { pick({tooBig}); }, {std::string("banner ") + kTooBig}},
        {"a file that is not there", [&] { pick({foundation::URL::fileURLWithPath((files / "gone.pdf").string())}); },
         {std::string("banner ") + kTooBig}},
        {"a document that is not a local file", [&] { pick({*foundation::URL::fromString("https://files.example/cv.pdf")}); },
         {std::string("banner ") + kTechnicalError}},
        // Named as a PDF, holding none: refused before any preview or upload.
        {"an empty file",
         [&] {
             // The temporary stream closes at the end of the statement, so the file exists, with
             // nothing in it, before it is picked.
             std::ofstream(files / "empty.pdf", std::ios::binary) << "";
             pick({foundation::URL::fileURLWithPath((files / "empty.pdf").string())});
             // The content is checked after `pick` returns, so the test waits for the banner. The
             // size cases above need no such wait.
             ASSERT_TRUE(mainQueue.runUntil([&] { return !seen.empty(); }, 30));
         },
         {"banner This file is empty: choose a PDF document."}},
        {"a text renamed .pdf",
         [&] {
             std::ofstream(files / "notes.pdf", std::ios::binary) << "Camille Martin\nNotes\n";
             pick({foundation::URL::fileURLWithPath((files / "notes.pdf").string())});
             ASSERT_TRUE(mainQueue.runUntil([&] { return !seen.empty(); }, 30));
         },
         {"banner This file is not a PDF: choose a PDF document."}},
        {"the picker closed", [&] { cancelPicker(); }, {}},
        {"the confirmation cancelled",
         [&] {
             pick({pdfFile("small.pdf", 300)});
             ASSERT_TRUE(mainQueue.runUntil([&] { return sheetKind() == ApplicationSheet::Kind::documentPreview; }, 30));
             driver.settle();
             driver.tap(driver.get("resume_preview_cancel_button_title"));
         },
         {}},
        {"the upload refused",
         [&] {
             // A 500 is an answer, so it counts as a refusal: the upload is sent once and not
             // tried again, and the failure banner is shown.
             platformserver::Fault fault;
             fault.path = kResumeUploadPath;
             fault.status = 500;
             fault.body = R"({"code":13,"message":"internal","details":[]})";
             platform.server().injectFault(fault);
             pick({pdfFile("small.pdf", 300)});
             ASSERT_TRUE(mainQueue.runUntil([&] { return sheetKind() == ApplicationSheet::Kind::documentPreview; }, 30));
             driver.settle();
             driver.tap(driver.get("resume_preview_confirm_button_title"));
             awaitUpload();
                  },
         {std::string("banner ") + kTechnicalError, "cv_upload_status"}},
        // The notice where she is says it may not have been saved, once; no banner says it failed.
        // Her profile read back to check it reaches the session first.
        {"every try of the upload lost",
         uploadLost([&] { platform.server().injectFault({.path = kResumeUploadPath, .count = 4, .cutConnection = true}); }),
         {"session updated", "cv_upload_status"}},
        // The same when, after the first try's lost answer, the server says nothing of the others
        // (a server restarting): they are no refusal.
        {"the upload lost, then answered 503",
         uploadLost([&] {
             // The first fault cuts one request and the second answers the next three with 503,
             // which makes the same four tries as in the case before.
             platform.server().injectFault({.path = kResumeUploadPath, .cutConnection = true});
             platform.server().injectFault(
                 {.path = kResumeUploadPath, .count = 3, .status = 503, .body = R"({"code":14,"message":"unavailable","details":[]})"});
         }),
         {"session updated", "cv_upload_status"}},
    };
    for (const auto& c : cases) {
        seen.clear();
        driver.tap(driver.get("resume_button"));
        // The tap clears the banner of the previous case and is tracked, every time. The list is
        // then emptied again, so that `c.seen` describes only what the case itself does.
        ASSERT_EQ(seen, (std::vector<std::string>{"banner cleared", "cv_upload_button_click"})) << c.name;
        seen.clear();
        c.act();
        driver.settle();
        EXPECT_EQ(seen, c.seen) << c.name;
        EXPECT_FALSE(block->sheet.get()) << c.name;
        EXPECT_FALSE(block->isLoading.get()) << c.name;
        EXPECT_EQ(block->resumeCardViewModel->selectionType.kind, kestrova::ResumeCardViewModel::SelectionType::Kind::upload)
            << c.name;
    }
    // Three cases got as far as an upload: the refused one and the two lost ones. Each tracks one
    // status, and all three say "failure".
    ASSERT_EQ(tracking->named("cv_upload_status").size(), 3u);
    for (const auto& status : tracking->named("cv_upload_status")) EXPECT_EQ(dataText(status, "status"), "failure");
    EXPECT_TRUE(attribution.empty());
    // One request for the refusal and four for each lost upload make nine. A file sent before its
    // confirmation, or after being cancelled, would raise the count.
    EXPECT_EQ(platform.server().requests(kResumeUploadPath).size(), 1u + 4u + 4u) << "only the confirmed files were sent";
    // The profile was read back in the lost cases, so this also shows that the server had kept
    // none of those files.
    EXPECT_FALSE(env().sessionManager->sessionSubject.value().state.profile()->resume);
}
