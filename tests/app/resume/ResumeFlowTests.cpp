// The resume flow as a person uses it, against the local platform server: the upload screen of a
// profile without resume, picking, previewing and uploading a PDF, the update screen that follows,
// replacing and deleting the stored resume, the shortlist onboarding's single upload, and the end
// of the flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/apply/PDFDocumentPickerViewModel.h"
#include "app/core/Localized.h"
#include "app/profile/ProfileCoordinator.h"
#include "app/resume/CvdropViewModel.h"
#include "app/resume/ResumeCoordinator.h"
#include "app/resume/UpdateResumeViewModel.h"
#include "app/shell/AppSeams.h"
#include "clients/Localization/Localization.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/lumaform/HostingScreenController.h"
#include "tests/app/profile/ProfileTestSupport.h"
#include "tests/support/HeldAnswer.h"

namespace {

using kestrova::ResumeCoordinator;
using testsupport::HeldAnswer;

// The English texts as the screens show them, looked up word for word. Other languages bring their
// own texts in the test that needs them.
const char* const kTechnicalError = "Something went wrong. Please try again.";
const char* const kTooBig = "This file is too big: choose a PDF under 1.5 MiB.";
const char* const kEmpty = "This file is empty: choose a PDF document.";
const char* const kNotPdf = "This file is not a PDF: choose a PDF document.";

// Most tests here read the flow's state from the depth of the navigation stack. Two screens lie
// under the flow, so a depth of 3 means one flow screen, 4 means the upload screen pushed over the
// update screen, and 2 means that the flow has left.
class ResumeFlowTest : public profiletest::ProfileTest {
protected:
    // The flow over two screens (the home and the profile), as the profile starts it.
    void open(ResumeCoordinator::Flow type = ResumeCoordinator::Flow::profile) {
        nav->setViewControllers({views::UIHostingController::make(views::TextVerbatim("Home")),
                                 views::UIHostingController::make(views::TextVerbatim("Profile"))},
                                false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
        // The callback only counts. The flow stays in the member until a test resets it or opens
        // another, so a second end would show in the count.
        flow = kestrova::makeResumeFlow(type, nav, [this](kestrova::Coordinator&) { ++ended; });
        flow->start();
        driver.settle();
    }
    // Makes a file of exactly the given size: the 9 bytes of the PDF header, then 'x' up to the
    // size, so 400 gives 391 of them. A size under 9 would cut the header itself.
    foundation::URL pdfFile(const std::string& name, std::size_t size) {
        const auto path = files / name;
        std::string bytes = "%PDF-1.4\n";
        bytes.resize(size, 'x');
        // The unnamed stream is closed at the end of this statement, so the whole file is on disk
        // before its URL is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return foundation::URL::fileURLWithPath(path.string());
    }
    // Picks the file in the system picker the phone button opens.
    void pick(const foundation::URL& file) {
        driver.tap(driver.get("upload_resume_mode_view_phone_button_title"));
        ASSERT_TRUE(driver.documentPicker()) << driver.dump();
        driver.pickDocuments({file});
        // Ends on either outcome, the preview or the refusal's banner, so the same helper serves
        // accepted and refused files. The caller checks which of the two came.
        ASSERT_TRUE(waitUntil([&] { return driver.exists("resume_preview_confirm_button_title") || driver.exists("upload_resume_error_banner"); }));
    }
    // Waits for the session's profile to hold the new name, not for the screen: tests that go on
    // to use the update screen wait for it on their own.
    void uploadThroughTheScreen(const std::string& name) {
        pick(pdfFile(name, 400));
        driver.tap(driver.get("resume_preview_confirm_button_title"));
        ASSERT_TRUE(waitUntil([&] { return sessionProfile().resume.has_value() && sessionProfile().resume->fileName == name; }));
    }
    // Counts the requests in the server's log, whatever their answer: a refused upload counts as
    // one call too.
    std::size_t calls(const std::string& rpc) { return platform.server().requests(profiletest::rpcPath(1, rpc)).size(); }

    std::shared_ptr<ResumeCoordinator> flow;
    int ended = 0;
    // The phone's own files, in this test's home: a home of their own would move KESTROVA_HOME
    // while the live environment's threads read it.
    const std::filesystem::path files = [this] {
        // The platform comes from a base class, so it is already built when this member is
        // initialised.
        auto folder = platform.home() / "phone-files";
        std::filesystem::create_directories(folder);
        return folder;
    }();
};

TEST_F(ResumeFlowTest, UploadFromThePhoneLeadsToTheUpdateScreenThenDeletionBackToUpload) {
    signInAs(profiletest::kFreshEmail);
    open();
    // Home, profile and the upload screen.
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_TRUE(driver.exists("upload_resume_mode_view_mail_button_title")) << "the share section is there without a file";
    EXPECT_EQ(screenViews(), std::vector<std::string>{"cv_upload_options"});

    uploadThroughTheScreen("Camille CV.pdf");
    EXPECT_EQ(calls("ResumeUpload"), 1u);
    ASSERT_TRUE(waitUntil([&] { return driver.exists("update_resume_delete_button_title"); }));
    EXPECT_EQ(nav->viewControllers().size(), 3u) << "the upload screen was replaced, not covered";
    EXPECT_TRUE(driver.exists("Camille CV.pdf"));
    EXPECT_EQ(tracking->named("cv_upload_status").size(), 1u);

    // The stored file opens in a preview with its close button only.
    driver.tap(driver.get("View"));
    EXPECT_TRUE(driver.exists("resume_preview_cancel_button_title"));
    EXPECT_FALSE(driver.exists("resume_preview_confirm_button_title"));
    driver.dismissSheet();

    driver.tap(driver.get("update_resume_delete_button_title"));
    ASSERT_TRUE(waitUntil([&] { return !sessionProfile().resume.has_value(); }));
    EXPECT_EQ(calls("ResumeDelete"), 1u);
    // The way back is a replacement too: the depth stays at 3 and the flow has not ended.
    ASSERT_TRUE(waitUntil([&] { return driver.exists("upload_resume_mode_view_phone_button_title"); }));
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_EQ(ended, 0);

    // The flow has one screen on the stack, so going back from it leaves the flow, and only then
    // is the end reported.
    driver.back();
    EXPECT_EQ(ended, 1);
}

TEST_F(ResumeFlowTest, PickedFilesAndServerAnswersOnTheUploadScreen) {
    struct Case {
        const char* name;
        std::size_t size;
        std::optional<int> serverStatus;
        const char* banner;  // none: uploaded
    };
    // The limit itself is already too big: a file of exactly kMaximumFileSize is refused, and one
    // byte less is uploaded.
    const std::vector<Case> cases{
        {"at the limit", kestrova::PDFDocumentPickerViewModel::kMaximumFileSize, std::nullopt, kTooBig},
        {"one byte under the limit", kestrova::PDFDocumentPickerViewModel::kMaximumFileSize - 1, std::nullopt, nullptr},
        {"refused by the server", 300, 500, kTechnicalError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The accepted case leaves a resume in the profile. It is taken out and the profile
        // published again, or the next round would open on the update screen with no phone button
        // to tap.
        auto profile = signInAs(profiletest::kFreshEmail);
        profile.resume.reset();
        publish(profile);
        open();
        if (c.serverStatus) {
            platformserver::Fault fault;
            fault.path = profiletest::rpcPath(1, "ResumeUpload");
            fault.status = *c.serverStatus;
            platform.server().injectFault(fault);
        }
        pick(pdfFile("cv.pdf", c.size));
        // A file refused for its size has no preview to confirm and its banner is already up, so
        // this step is skipped for it.
        if (driver.exists("resume_preview_confirm_button_title")) {
            driver.tap(driver.get("resume_preview_confirm_button_title"));
            // The request being logged is not enough, since its answer may still be on its way to
            // the app: the banner or the stored resume shows that it was taken in.
            ASSERT_TRUE(waitUntil([&] { return calls("ResumeUpload") > 0 && (driver.exists("upload_resume_error_banner") || sessionProfile().resume); }));
        }
        if (c.banner) {
            EXPECT_TRUE(driver.exists(c.banner)) << driver.dump();
            EXPECT_FALSE(sessionProfile().resume.has_value());
        } else {
            EXPECT_TRUE(sessionProfile().resume.has_value());
        }
        flow.reset();
        // Without this, the next round's wait for an upload would be met at once by this round's
        // requests.
        platform.server().clearRequestLog();
    }
}

// The size the preview reads beside the limit never contradicts it, in any language: one byte
// under 1.5 MiB reads below it, and the file at the limit is refused with the same limit.
TEST_F(ResumeFlowTest, ThePreviewsSizeAndTheStatedLimitAgree) {
    // The language picks the texts and the region the number format: "1.5" in English, "1,5" in
    // Polish and French. The limit is 1,572,864 bytes, and one byte less is 1.499999 MiB. Rounded
    // to the nearest tenth it would read 1.5, the very limit it is under, so the expected line
    // says 1.4.
    struct Case {
        const char* language;
        const char* region;
        const char* limit;
        const char* tooBig;
        const char* underLine;
    };
    const Case cases[] = {
        {"en", "en-GB", "Under 1.5 MiB", kTooBig, "cv.pdf (application/pdf, 1.4 MiB)"},
        {"pl", "pl-PL", "Mniej niż 1,5 MiB", "Ten plik jest za duży: wybierz PDF mniejszy niż 1,5 MiB.",
         "cv.pdf (application/pdf, 1,4 MiB)"},
        {"fr", "fr-FR", "Moins de 1,5 Mio", "Ce fichier est trop lourd : choisis un PDF de moins de 1,5 Mio.",
         "cv.pdf (application/pdf, 1,4 Mio)"},
    };
    // The override is static, so it outlives the fixture. The destructor clears it even when a
    // failed ASSERT leaves the test early, and later tests do not inherit the last language.
    struct LanguageReset {
        ~LanguageReset() { foundation::Locale::setPreferredLanguagesOverride(std::nullopt); }
    } reset;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Both settings are in place before the flow is opened, so that its screens are built in
        // the language under test.
        env().localization =
            std::make_shared<kestrova::Localization>(std::vector<std::string>{c.language}, foundation::Bundle::main());
        foundation::Locale::setPreferredLanguagesOverride(std::vector<std::string>{c.region});
        auto profile = signInAs(profiletest::kFreshEmail);
        profile.resume.reset();
        publish(profile);
        open();
        EXPECT_NE(driver.screenText().find(c.limit), std::string::npos) << driver.screenText();

        pick(pdfFile("cv.pdf", kestrova::PDFDocumentPickerViewModel::kMaximumFileSize - 1));
        ASSERT_TRUE(driver.exists("resume_preview_confirm_button_title")) << driver.dump();
        EXPECT_TRUE(waitUntil([&] { return driver.screenText().find(c.underLine) != std::string::npos; }))
            << driver.screenText();
        // Closes the preview without confirming, which brings back the upload screen for the
        // second pick.
        driver.dismissSheet();

        pick(pdfFile("cv.pdf", kestrova::PDFDocumentPickerViewModel::kMaximumFileSize));
        EXPECT_TRUE(driver.exists(c.tooBig)) << driver.dump();
        EXPECT_FALSE(driver.exists("resume_preview_confirm_button_title"));
        // One file was previewed but never confirmed and the other was refused, so nothing may
        // have reached the server.
        EXPECT_EQ(calls("ResumeUpload"), 0u);
        flow.reset();
    }
}

// Covers both ways out before anything is sent: closing the system picker without a file, and
// cancelling the preview of a picked one. Neither may leave a banner, a request or a tracked
// upload status.
TEST_F(ResumeFlowTest, CancellingThePickerOrThePreviewSendsNothing) {
    signInAs(profiletest::kFreshEmail);
    open();
    driver.tap(driver.get("upload_resume_mode_view_phone_button_title"));
    driver.cancelDocumentPicker();
    EXPECT_FALSE(driver.exists("upload_resume_error_banner"));
    pick(pdfFile("cv.pdf", 300));
    driver.tap(driver.get("resume_preview_cancel_button_title"));
    driver.settle();
    EXPECT_EQ(calls("ResumeUpload"), 0u);
    EXPECT_TRUE(tracking->named("cv_upload_status").empty());
}

TEST_F(ResumeFlowTest, WhileAnUploadRunsThePhoneButtonOpensNothing) {
    signInAs(profiletest::kFreshEmail);
    open();
    // Set up before the confirmation, so that the upload's answer is held and the screen can be
    // looked at for as long as needed while the upload runs. Once released, the answer is a
    // refusal.
    HeldAnswer failedUpload(platform.server(), {.path = profiletest::rpcPath(1, "ResumeUpload"), .status = 500});
    pick(pdfFile("cv.pdf", 300));
    driver.tap(driver.get("resume_preview_confirm_button_title"));
    // Confirming has already brought back the upload screen, with its button there but disabled.
    ASSERT_TRUE(driver.exists("upload_resume_mode_view_phone_button_title"));
    EXPECT_FALSE(driver.get("upload_resume_mode_view_phone_button_title").isEnabled());
    ASSERT_TRUE(failedUpload.release());
    ASSERT_TRUE(waitUntil([&] { return driver.exists("upload_resume_error_banner"); }));
    EXPECT_EQ(calls("ResumeUpload"), 1u);
    // The refusal gives the button back, so that she can try again.
    EXPECT_TRUE(driver.get("upload_resume_mode_view_phone_button_title").isEnabled());
}

// The test before sees the button disabled on the screen; this one calls the model directly, so
// the model must hold back by itself. The loading state is set by hand, with no upload behind it.
TEST_F(ResumeFlowTest, TheModelOpensNoPickerWhileItsUploadRuns) {
    signInAs(profiletest::kFreshEmail);
    auto model = kestrova::CvdropViewModel::make();
    model->isLoading.set(true);
    model->openDocumentPicker();
    EXPECT_FALSE(model->sheet.get().has_value());
    // A call that opens nothing is not tracked as a click either.
    EXPECT_TRUE(tracking->named("cv_upload_button_click").empty());
    model->isLoading.set(false);
    model->openDocumentPicker();
    EXPECT_TRUE(model->sheet.get().has_value());
}

// A file read for a picker that another one replaced since (the empty file picked, the picker
// opened again before its refusal came in) says nothing over the next file's upload.
TEST_F(ResumeFlowTest, ARefusalForAReplacedPickerIsDropped) {
    signInAs(profiletest::kFreshEmail);
    auto model = kestrova::CvdropViewModel::make();
    model->openDocumentPicker();
    ASSERT_TRUE(model->sheet.get().has_value());
    // Kept aside because the next opening puts a new picker in the model's sheet; this one then
    // stands for a file read that ends too late.
    const auto first = model->sheet.get()->picker();
    ASSERT_TRUE(first);
    model->openDocumentPicker();
    const auto empty = foundation::URL::fileURLWithPath((files / "empty.pdf").string());
    // The second field is the file's content. It is empty here, which is what gets the file
    // refused.
    first->handler(kestrova::DocumentData{"empty.pdf", "", empty});
    EXPECT_FALSE(model->bannerViewModel.get().has_value()) << "the refusal of the replaced picker's file";
    // The same document through the latest picker does raise the banner: what decides is which
    // picker reports, not what it reports.
    model->sheet.get()->picker()->handler(kestrova::DocumentData{"empty.pdf", "", empty});
    ASSERT_TRUE(model->bannerViewModel.get().has_value()) << "the refusal of the latest picker's file";
    EXPECT_EQ(model->bannerViewModel.get()->message, kEmpty);
}

TEST_F(ResumeFlowTest, AStoredResumeOutsideTheWebOpensNoPreview) {
    auto profile = signInAs(profiletest::kFreshEmail);
    // A file address instead of a web one. The profile still counts as having a resume, so the
    // update screen opens, but its View button must present nothing.
    profile.resume = kestrova::Resume{"cv.pdf", foundation::URL::fileURLWithPath("/etc/passwd")};
    publish(profile);
    open();
    ASSERT_TRUE(driver.exists("update_resume_delete_button_title"));
    driver.tap(driver.get("View"));
    EXPECT_FALSE(driver.exists("resume_preview_cancel_button_title"));
    EXPECT_FALSE(nav->presentedViewController());
}

// She picks another file from the update screen and goes back to it while the upload is on its way:
// the screen left under the file chooser shows it on its way (its deletion waits) until it ends.
TEST_F(ResumeFlowTest, TheUpdateScreenLeftUnderTheFileChooserFollowsTheUploadOnItsWay) {
    signInAs(profiletest::kFreshEmail);
    open();
    uploadThroughTheScreen("first.pdf");
    ASSERT_TRUE(waitUntil([&] { return driver.exists("update_resume_view_select_file_button_title"); }));
    // The deletion's button spins while a write on her resume is on its way (the screen's only spinner).
    const auto deletionWaits = [this] { return driver.screenText().find("(loading...)") != std::string::npos; };
    // Checked before the upload starts, so that the spinner seen later can only come from it.
    ASSERT_FALSE(deletionWaits()) << driver.screenText();
    driver.tap(driver.get("update_resume_view_select_file_button_title"));
    // Placed after the first upload has been answered, so that it is the second one that is held.
    HeldAnswer upload(platform.server(), {.path = profiletest::rpcPath(1, "ResumeUpload")});
    pick(pdfFile("second.pdf", 400));
    driver.tap(driver.get("resume_preview_confirm_button_title"));
    // She goes back only once the request is held at the server. Going back earlier could show the
    // update screen before there is an upload to follow.
    ASSERT_TRUE(upload.waitUntilHeld());
    driver.back();
    ASSERT_TRUE(driver.exists("update_resume_delete_button_title")) << driver.screenText();
    EXPECT_TRUE(deletionWaits()) << "an upload is on its way\n" << driver.screenText();
    ASSERT_TRUE(upload.release());
    ASSERT_TRUE(waitUntil([&] { return sessionProfile().resume && sessionProfile().resume->fileName == "second.pdf"; }));
    // The session's new resume and the screen are awaited apart: the deletion button must be there
    // and no longer spin.
    ASSERT_TRUE(waitUntil([&] { return driver.exists("update_resume_delete_button_title") && !deletionWaits(); }))
        << driver.screenText();
}

// Her first resume's upload is on its way when she comes back to her profile page: its row says so
// rather than asking her to add one, until the upload ends and its card shows.
TEST_F(ResumeFlowTest, TheProfilesResumeRowFollowsAFirstUploadOnItsWay) {
    signInAs(profiletest::kFreshEmail);
    kestrova::installAppSeams();
    nav->setViewControllers({views::UIHostingController::make(views::TextVerbatim("Home"))}, false);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // The whole profile area is started here instead of the resume flow alone, because the row
    // under test is on the profile page. The upload screen is reached by tapping that row, so the
    // fixture's own flow stays empty.
    auto area = kestrova::ProfileCoordinator::make(nav, window);
    area->start();
    area->navigate(kestrova::NavigationAction::profile());
    driver.settle();
    // The row's two descriptions. It goes from asking for a resume, to saying that one is on its
    // way, to showing the file's name, and each step also checks that the text before it is gone.
    const auto addYours = kestrova::localized("onboarding_profile_cv_field_description");
    const auto onItsWay = kestrova::localized("profile_resume_upload_on_its_way_description");
    ASSERT_TRUE(driver.findText(addYours).has_value()) << driver.screenText();
    driver.tap(driver.get("onboarding_profile_cv_field_title"));
    ASSERT_TRUE(waitUntil([&] { return driver.exists("upload_resume_mode_view_phone_button_title"); })) << driver.screenText();
    pick(pdfFile("first-resume.pdf", 400));
    // Armed before the confirmation that sends the upload, so that its answer cannot slip through.
    HeldAnswer upload(platform.server(), {.path = profiletest::rpcPath(1, "ResumeUpload")});
    driver.tap(driver.get("resume_preview_confirm_button_title"));
    ASSERT_TRUE(upload.waitUntilHeld());
    driver.back();
    ASSERT_TRUE(waitUntil([&] { return driver.findText(onItsWay).has_value(); })) << driver.screenText();
    EXPECT_FALSE(driver.findText(addYours).has_value());
    ASSERT_TRUE(upload.release());
    ASSERT_TRUE(waitUntil([&] { return driver.findText("first-resume.pdf").has_value(); })) << driver.screenText();
    EXPECT_FALSE(driver.findText(onItsWay).has_value());
}

TEST_F(ResumeFlowTest, UploadPushedFromTheUpdateScreenReplacesBothScreens) {
    signInAs(profiletest::kFreshEmail);
    open();
    uploadThroughTheScreen("first.pdf");
    ASSERT_TRUE(waitUntil([&] { return driver.exists("update_resume_view_select_file_button_title"); }));
    driver.tap(driver.get("update_resume_view_select_file_button_title"));
    // Home, profile, the update screen and the upload screen pushed over it.
    ASSERT_EQ(nav->viewControllers().size(), 4u);
    // Back to the update screen keeps the flow.
    driver.back();
    EXPECT_EQ(ended, 0);
    driver.tap(driver.get("update_resume_view_select_file_button_title"));
    // The upload takes the stack from 4 back to 3: one new update screen stands in for both, so
    // the back button cannot lead to a screen that still shows the first file.
    uploadThroughTheScreen("second.pdf");
    ASSERT_TRUE(waitUntil([&] { return driver.exists("second.pdf"); }));
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_FALSE(driver.exists("first.pdf"));
    EXPECT_EQ(ended, 0);
}

TEST_F(ResumeFlowTest, AFileNamedPdfThatHoldsNoPdfIsRefusedAndTheStoredResumeKept) {
    signInAs(profiletest::kFreshEmail);
    open();
    uploadThroughTheScreen("kept.pdf");
    ASSERT_TRUE(waitUntil([&] { return driver.exists("update_resume_view_select_file_button_title"); }));
    struct Case {
        const char* name;
        std::string bytes;
        const char* banner;
    };
    // Both names end in ".pdf", so a check on the name would let them through: the content
    // decides, and an empty file gets its own message.
    const std::vector<Case> cases{
        {"empty.pdf", "", kEmpty},
        {"notes.pdf", "Camille Martin\nNotes for the interview\n", kNotPdf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        driver.tap(driver.get("update_resume_view_select_file_button_title"));
        std::ofstream(files / c.name, std::ios::binary) << c.bytes;
        pick(foundation::URL::fileURLWithPath((files / c.name).string()));
        EXPECT_TRUE(driver.exists(c.banner)) << driver.dump();
        EXPECT_FALSE(driver.exists("resume_preview_confirm_button_title")) << "nothing to confirm";
        // Leaves the upload screen for the update screen, where the next round looks for its
        // button.
        driver.back();
    }
    // The single call is that of kept.pdf: the two refused files never left the phone.
    EXPECT_EQ(calls("ResumeUpload"), 1u);
    ASSERT_TRUE(sessionProfile().resume.has_value());
    EXPECT_EQ(sessionProfile().resume->fileName, "kept.pdf");
}

TEST_F(ResumeFlowTest, AProfileChangeThatKeepsTheResumeKeepsTheScreen) {
    signInAs(profiletest::kFreshEmail);
    open();
    uploadThroughTheScreen("cv.pdf");
    ASSERT_TRUE(waitUntil([&] { return driver.exists("update_resume_delete_button_title"); }));
    // The screen object itself is kept for the comparison: a new screen with the same content
    // would look alike, but it would not be the same pointer.
    const auto screen = nav->topViewController();
    auto profile = sessionProfile();
    profile.firstName = "Renamed";
    publish(profile);
    driver.settle();
    EXPECT_EQ(nav->topViewController(), screen);
}

// Publishes the resumes straight into the profile, with no upload, and counts the flow's
// subscriptions after each one. The first count is the reference, so the test holds whatever the
// flow subscribes to besides the update screen.
TEST_F(ResumeFlowTest, EachStoredResumeReplacesTheUpdateScreensSubscriptionRatherThanAddingOne) {
    auto profile = signInAs(profiletest::kFreshEmail);
    open();
    std::vector<std::size_t> subscriptions;
    for (const std::string name : {"first.pdf", "second.pdf", "third.pdf"}) {
        profile.resume = kestrova::Resume{name, *foundation::URL::fromString(platform.url("/resumes/" + name))};
        publish(profile);
        // The count is read only once the new file's name is on screen, when the flow has taken in
        // the change.
        ASSERT_TRUE(waitUntil([&] { return driver.exists(name); }));
        subscriptions.push_back(flow->subscriptionCountForTesting());
    }
    EXPECT_EQ(subscriptions[1], subscriptions[0]);
    EXPECT_EQ(subscriptions[2], subscriptions[0]);
    driver.tap(driver.get("update_resume_view_select_file_button_title"));
    // Three resumes have been shown by now. Were the earlier subscriptions still at work, one tap
    // could push more than one upload screen and the depth would pass 4.
    EXPECT_EQ(nav->viewControllers().size(), 4u) << "the screen on show still opens the upload screen, once";
}

TEST_F(ResumeFlowTest, FailedDeletionShowsTheBannerAndKeepsTheResume) {
    signInAs(profiletest::kFreshEmail);
    open();
    uploadThroughTheScreen("cv.pdf");
    ASSERT_TRUE(waitUntil([&] { return driver.exists("update_resume_delete_button_title"); }));
    platformserver::Fault fault;
    fault.path = profiletest::rpcPath(1, "ResumeDelete");
    fault.status = 500;
    // Armed only after the upload went through, on the deletion's path alone.
    platform.server().injectFault(fault);
    driver.tap(driver.get("update_resume_delete_button_title"));
    ASSERT_TRUE(waitUntil([&] { return driver.exists("update_resume_banner_info"); }));
    EXPECT_TRUE(driver.exists(kTechnicalError));
    EXPECT_TRUE(sessionProfile().resume.has_value());
    // The button is usable again, so the deletion can be tried once more.
    EXPECT_TRUE(driver.get("update_resume_delete_button_title").isEnabled());
}

// Unlike the profile's flow, this one does not go on to the update screen: after one upload it
// takes its own screen off the stack, from 3 to the 2 that were there before, and reports its end
// once.
TEST_F(ResumeFlowTest, ShortlistOnboardingUploadsOnceThenLeaves) {
    signInAs(profiletest::kFreshEmail);
    open(ResumeCoordinator::Flow::onboardingShortlist);
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    uploadThroughTheScreen("cv.pdf");
    ASSERT_TRUE(waitUntil([&] { return ended == 1; }));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

}  // namespace

// The upload's answer is lost after the server stored the file: the same upload is sent again and
// answered, so the flow goes on to the update screen as on its answer, with no refusal and nothing
// to read back, and the server holds the one file.
TEST_F(ResumeFlowTest, AnUploadWhoseAnswerWasLostAfterTheServerStoredItEndsAsUploaded) {
    signInAs(profiletest::kFreshEmail);
    open();
    const auto path = profiletest::rpcPath(1, "ResumeUpload");
    // The server does the work and then loses the answer, so the app cannot tell this from an
    // upload that never arrived.
    platform.server().injectFault({.path = path, .actsAfterCut = true});
    pick(pdfFile("cv.pdf", 400));
    // Counted just before the confirmation, so that a read of the profile made because of the
    // upload would show as a difference at the end.
    const auto readsBefore = calls("GetProfile");
    driver.tap(driver.get("resume_preview_confirm_button_title"));
    // The app's clock stands still until the test moves it: the second try leaves after this.
    ASSERT_TRUE(platform.server().waitForAnswers(path, 1, std::chrono::seconds(30))) << "the server acted on the first";
    // This wait goes through the app's tries, so the second send can leave; it ends once the
    // update screen is there.
    ASSERT_TRUE(waitThroughTries([&] { return driver.exists("update_resume_delete_button_title"); })) << "on as after its answer";
    ASSERT_TRUE(sessionProfile().resume.has_value());
    EXPECT_EQ(sessionProfile().resume->fileName, "cv.pdf");
    EXPECT_TRUE(driver.exists("cv.pdf"));
    EXPECT_FALSE(driver.exists(kTechnicalError));
    // The failure must not show as an alert either, which the banner's text above would not catch.
    EXPECT_NE(driver.topLayer().message, "Your resume could not be uploaded. Please try again.");

    // Both sends must be handled before the log is read, or the count and the statuses below could
    // be taken too early.
    ASSERT_TRUE(platform.server().waitForAnswers(path, 2, std::chrono::seconds(30))) << "both sends were handled";
    const auto sent = platform.server().requests(path);
    ASSERT_EQ(sent.size(), 2u) << "sent again once, the second send answered";
    EXPECT_EQ(sent[0].body, sent[1].body) << "the same file";
    // Only the second send has status 200 in the log; the first, whose answer was cut, has not.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& request) { return request.status == 200; }), 1);
    EXPECT_EQ(calls("GetProfile"), readsBefore) << "an answered upload is not read back";
    // Asks the server itself rather than the session. It comes after the count of reads, so that
    // this read cannot be taken for one made by the app.
    const auto held = shelltest::awaitOnMainQueue(env().services->userProfile.getProfile(), mainQueue);
    ASSERT_TRUE(held && held->resume);
    EXPECT_EQ(held->resume->fileName, "cv.pdf") << "what the server holds";
}
