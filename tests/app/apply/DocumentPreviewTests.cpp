// The document preview as its owners show it, in a sheet: the web view draws a picked file from
// the device or the stored document from the server; a load that fails, or an address that may
// not be loaded, shows why, and the buttons answer whatever the load did.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "app/apply/DocumentPreviewView.h"
#include "app/apply/DocumentPreviewViewModel.h"
#include "platform/views/Primitives.h"
#include "platform/views/State.h"
#include "tests/app/apply/ApplyTestSupport.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/PublisherRecorder.h"

namespace {

using Preview = kestrova::DocumentPreviewViewModel;
using LoadState = Preview::LoadState;

// Copied word for word from the screen, since shows() looks for it as a substring: a change of
// wording in the app has to be made here too.
const char* const kLoadError = "This document cannot be shown. You can still use the buttons above.";

class DocumentPreviewTest : public applytest::ApplyTest {
protected:
    // The preview in a sheet over an owner's screen, as the resume and apply screens show it.
    void present(Preview::PreviewType type) {
        // The preview test skips this on the first call, when sheetShown is already true but
        // nothing has been presented. Later calls close the sheet still open, so each document
        // starts in a sheet of its own.
        if (preview && sheetShown) driver.dismissSheet();
        sheetShown = true;
        preview = std::make_shared<Preview>(Preview::DocumentType::resume(std::move(type)));
        // The sheet's builder captures this local copy and not the member, so a sheet keeps the
        // model it was opened with even after a later present() has replaced preview.
        auto model = preview;
        show(views::TextVerbatim("Owner").sheet(views::Binding<bool>([this] { return sheetShown; }, [this](bool shown) { sheetShown = shown; }),
                                                [model] { return views::Node(kestrova::DocumentPreviewView{model}); }));
    }
    // Loaded and failed both count as settled; false means the load was still running when the
    // wait ran out. Callers assert on it before they read the outcome.
    bool settled() {
        return waitUntil([&] { return preview->loadState.get() != LoadState::loading; }, 30);
    }
    bool showsWebView() const { return driver.dump().find("Representable \"WebView\"") != std::string::npos; }
    // A text of the sheet, the web view's rendering of the document included.
    bool shows(const std::string& text) const {
        // A substring match, so a case can name one line of a long page and need not repeat the
        // whole rendering.
        for (const auto& element : driver.elements())
            if (element.text().find(text) != std::string::npos) return true;
        return false;
    }
    std::size_t resumeRequests() {
        std::size_t count = 0;
        // rfind with position 0 matches at the start of the path only, and the bool adds 0 or 1:
        // "/resumes/x/cv.pdf" counts, "/api/resumes/x" does not.
        for (const auto& request : platform.server().requests()) count += request.path.rfind("/resumes/", 0) == 0;
        return count;
    }
    // Braces evaluate their items from left to right, so the name is read from url before the last
    // item moves it away. With the items in another order the name could come from a moved-from
    // URL.
    kestrova::DocumentData picked(foundation::URL url) { return {url.lastPathComponent(), "", std::move(url)}; }

    bool sheetShown = true;
    std::shared_ptr<Preview> preview;
};

TEST_F(DocumentPreviewTest, TheWebViewDrawsTheDocumentOrSaysWhyItCannot) {
    const auto file = pdfFile("Lea Martin CV.pdf", 300);
    // The next line dereferences the resume, so the test has to stop here without one.
    ASSERT_TRUE(profile.resume);
    const auto stored = profile.resume->url;
    struct Case {
        std::string name;
        // A function, so that the preview type is built in the loop, just before it is presented.
        std::function<Preview::PreviewType()> type;
        std::function<void()> before;
        LoadState state;
        std::string shown;  // a text of the sheet, the web view's rendering of the document included
        bool webView;
        std::size_t requests;
    };
    const std::vector<Case> cases = {
        {"a picked PDF, read from the device", [&] { return Preview::PreviewType::confirmation(picked(file)); }, nullptr,
         LoadState::loaded, "Lea Martin CV.pdf (application/pdf, 300 bytes)", true, 0},
        {"a picked file gone meanwhile",
         [&] { return Preview::PreviewType::confirmation(picked(foundation::URL::fileURLWithPath((files / "gone.pdf").string()))); },
         nullptr, LoadState::failed, kLoadError, true, 0},
        {"a picked document that is not a file on the device",
         [&] { return Preview::PreviewType::confirmation(picked(*foundation::URL::fromString(platform.url("/resumes/x/cv.pdf")))); },
         nullptr, LoadState::failed, kLoadError, false, 0},
        {"the stored resume, served by the platform: its page's text", [&] { return Preview::PreviewType::preview(stored); }, nullptr,
         LoadState::loaded, "Camille Roussel - Master Economie et gestion", true, 1},
        {"the stored resume, its server cutting the connection", [&] { return Preview::PreviewType::preview(stored); },
         [&] {
             // Runs from the case's before step, after the log is cleared and before the sheet
             // opens, so the fault is in place when the stored resume is requested.
             platformserver::Fault cut;
             cut.path = stored.path();
             cut.cutConnection = true;
             platform.server().injectFault(cut);
         },
         LoadState::failed, kLoadError, true, 1},
        {"a stored document outside the web", [&] { return Preview::PreviewType::preview(*foundation::URL::fromString("file:///etc/passwd")); },
         nullptr, LoadState::failed, kLoadError, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by the whole table; without this the request of an earlier case would
        // be counted in requests below.
        platform.server().clearRequestLog();
        if (c.before) c.before();
        present(c.type());
        ASSERT_TRUE(settled()) << driver.dump();
        EXPECT_EQ(preview->loadState.get(), c.state);
        EXPECT_TRUE(shows(c.shown)) << driver.dump();
        // A failure does not decide this alone: the missing file and the cut connection keep their
        // web view, while the two addresses refused before any load have none.
        EXPECT_EQ(showsWebView(), c.webView);
        EXPECT_EQ(resumeRequests(), c.requests);
        // For a loaded case this proves the error is absent, which the check of c.shown cannot.
        EXPECT_EQ(shows(kLoadError), c.state == LoadState::failed);
        EXPECT_EQ(driver.dump().find("ActivityIndicator"), std::string::npos) << "the spinner goes with the load";
    }
}

TEST_F(DocumentPreviewTest, APickedDocumentIsAnsweredOnceEvenWhenItCannotBeShown) {
    const auto gone = picked(foundation::URL::fileURLWithPath((files / "gone.pdf").string()));
    // Each pass presents a new preview, because one that has answered is finished and could not
    // show the other button's answer.
    for (const bool confirming : {true, false}) {
        SCOPED_TRACE(confirming ? "confirm" : "cancel");
        present(Preview::PreviewType::confirmation(gone));
        // Recording starts before any tap, so the count below covers every answer the buttons
        // give.
        auto answers = reactivetest::record(preview->selectionResult);
        ASSERT_TRUE(settled());
        const auto button = confirming ? "resume_preview_confirm_button_title" : "resume_preview_cancel_button_title";
        driver.tap(driver.get(button));
        // The second tap on the same button, then one on the other, must add nothing: the first
        // answer stands. The buttons can still be reached because no owner here closes the sheet.
        driver.tap(driver.get(button));
        driver.tap(driver.get(confirming ? "resume_preview_cancel_button_title" : "resume_preview_confirm_button_title"));
        // Asserted, as the lines below index the first answer.
        ASSERT_EQ(answers.values().size(), 1u);
        // The answer is an optional: confirming carries the document, cancelling carries an empty
        // one.
        EXPECT_EQ(answers.values()[0].has_value(), confirming);
        if (confirming) {
            EXPECT_EQ(answers.values()[0]->filename, "gone.pdf");
        }
        EXPECT_TRUE(answers.finished());
        EXPECT_TRUE(sheetShown) << "the owner closes the sheet when the answer comes";
    }
}

TEST_F(DocumentPreviewTest, AStoredDocumentOnlyClosesAndAnswersNothing) {
    present(Preview::PreviewType::preview(profile.resume->url));
    auto answers = reactivetest::record(preview->selectionResult);
    EXPECT_FALSE(driver.exists("resume_preview_confirm_button_title"));
    EXPECT_NE(driver.dump().find("title=\"My resume\""), std::string::npos) << driver.dump();
    // The same button that answers for a picked document here closes the sheet itself, through the
    // binding that sets sheetShown to false.
    driver.tap(driver.get("resume_preview_cancel_button_title"));
    driver.settle();
    EXPECT_FALSE(sheetShown);
    EXPECT_TRUE(answers.values().empty());
    // Neither a value nor an end is published, so an owner cannot wait on selectionResult to learn
    // that a stored document was closed.
    EXPECT_FALSE(answers.finished());
}

// The reader of a PDF whose text takes long to read (a page that never ends) ends with the preview
// that shows it: closed, or replaced by another document.
TEST_F(DocumentPreviewTest, APreviewThatGoesAwayStopsItsReader) {
    const auto endless = files / "endless.pdf";
    // copy_file throws when the source is missing or the target exists, which ends the test before
    // a reader is waited for.
    std::filesystem::copy_file(std::filesystem::path(KESTROVA_TEST_DATA_DIR) / "../../platform/webkit/pdf/endless.pdf", endless);
    const auto readers = [] { return testsupport::childProcesses("kestrova-pdf-text"); };
    const auto gone = picked(foundation::URL::fileURLWithPath((files / "gone.pdf").string()));
    struct Case {
        const char* name;
        std::function<void()> leave;
    };
    const std::vector<Case> cases{
        {"its sheet closed", [&] { driver.dismissSheet(); }},
        {"another document shown", [&] { present(Preview::PreviewType::confirmation(gone)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        present(Preview::PreviewType::confirmation(picked(foundation::URL::fileURLWithPath(endless.string()))));
        // The reader must be seen running first; otherwise the check after leaving would pass for
        // a reader that never started.
        ASSERT_TRUE(waitUntil([&] { return !readers().empty(); }, 60)) << driver.dump();
        c.leave();
        // Read once, with no wait: the reader has to be gone by the time leave returns. Comparing
        // with an empty list prints the ids of those left.
        EXPECT_EQ(readers(), std::vector<int>{}) << "the reader outlived its preview";
    }
}

}  // namespace
