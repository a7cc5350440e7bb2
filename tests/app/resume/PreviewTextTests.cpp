// The preview of a picked resume while its text is read and after: the screen goes on while the
// reader works and shows that it is loading; a file whose text was cut at the reader's limit keeps
// the lines read before and says so, as does a file none of whose text could be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/resume/ResumeCoordinator.h"
#include "tests/app/profile/ProfileTestSupport.h"

namespace {

const char* const kTextCut = "This preview shows only the start of this document's text: the rest of the file is not shown here.";
const char* const kNoText = "No text could be read from this document: check the file before you send it.";

class PreviewTextTest : public profiletest::ProfileTest {
protected:
    void openUploadScreen() {
        nav->setViewControllers({views::UIHostingController::make(views::TextVerbatim("Profile"))}, false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
        flow = kestrova::makeResumeFlow(kestrova::ResumeCoordinator::Flow::profile, nav, [](kestrova::Coordinator&) {});
        flow->start();
        driver.settle();
    }
    // Picks the file on the upload screen; true once its preview is on screen.
    bool pick(const std::filesystem::path& file) {
        driver.tap(driver.get("upload_resume_mode_view_phone_button_title"));
        if (!driver.documentPicker()) return false;
        driver.pickDocuments({foundation::URL::fileURLWithPath(file.string())});
        return waitUntil([&] { return driver.exists("resume_preview_confirm_button_title"); });
    }
    bool shows(const std::string& text) const {
        for (const auto& element : driver.elements())
            if (element.text().find(text) != std::string::npos) return true;
        return false;
    }
    bool spins() const { return driver.dump().find("ActivityIndicator") != std::string::npos; }

    std::shared_ptr<kestrova::ResumeCoordinator> flow;
    const std::filesystem::path phoneFiles = [this] {
        auto folder = platform.home() / "preview-files";
        std::filesystem::create_directories(folder);
        return folder;
    }();
};

TEST_F(PreviewTextTest, ThePreviewLoadsWhileThePDFIsReadAndSaysWhenItsTextWasCutOrNoneCouldBeRead) {
    signInAs(profiletest::kFreshEmail);
    const std::filesystem::path fixtures =
        std::filesystem::path(KESTROVA_TEST_DATA_DIR) / ".." / ".." / "platform" / "webkit" / "pdf";
    std::ofstream(phoneFiles / "scanned.pdf", std::ios::binary) << "%PDF-1.4\n" << std::string(400, 'x');
    struct Case {
        const char* name;
        std::filesystem::path file;
        std::vector<std::string> lines;  // of the document's text
        const char* notice;
    };
    const std::vector<Case> cases{
        {"the whole text", fixtures / "composite.pdf", {"Hélène Dupré-Łukasiewicz"}, nullptr},
        // Its second page never ends: the reader is stopped at its processor time.
        {"cut at the reader's limit", fixtures / "endless.pdf", {"Read before the endless page"}, kTextCut},
        {"no text to read", phoneFiles / "scanned.pdf", {}, kNoText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openUploadScreen();
        const auto picked = phoneFiles / ("picked-" + c.file.filename().string());
        std::filesystem::copy_file(c.file, picked, std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(pick(picked)) << driver.dump();
        if (c.notice == kTextCut) {
            // The reader takes its whole processor time over this file; the screen is drawn meanwhile.
            EXPECT_TRUE(spins()) << driver.dump();
            EXPECT_FALSE(shows(c.lines[0]));
        }
        ASSERT_TRUE(waitUntil([&] { return !spins(); })) << driver.dump();
        for (const auto& line : c.lines) EXPECT_TRUE(shows(line)) << line << "\n" << driver.dump();
        EXPECT_EQ(shows(kTextCut), c.notice == kTextCut) << driver.dump();
        EXPECT_EQ(shows(kNoText), c.notice == kNoText) << driver.dump();
        // The file itself is what is sent: it may still be confirmed.
        EXPECT_TRUE(driver.get("resume_preview_confirm_button_title").isEnabled());
        driver.tap(driver.get("resume_preview_cancel_button_title"));
        driver.settle();
        flow.reset();
    }
}

}  // namespace
