// A PDF's reader runs only as long as the page it reads for is wanted: the view gone, another
// page loaded or the loading stopped, its process ends before the call returns, and nothing of
// the reading runs behind what started it (a test's fixture that changes the environment next
// would race a reader still starting its process).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/webkit/WKWebView.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualMainQueue.h"

namespace {

namespace fs = std::filesystem;

std::vector<int> pdfReaders() { return testsupport::childProcesses("kestrova-pdf-text"); }

TEST(PDFReaderLifetimeTest, TheReaderEndsWithThePageItReadsFor) {
    dispatch::VirtualMainQueue mainQueue;
    testsupport::TempHome home;
    // A page that never ends: its reader works until its processor time, far beyond this test.
    const auto file = home.path() / "endless.pdf";
    fs::copy_file(fs::path(KESTROVA_TEST_DATA_DIR) / "pdf" / "endless.pdf", file);
    const auto fileURL = foundation::URL::fileURLWithPath(file.string());
    struct Case {
        const char* name;
        std::function<void(std::shared_ptr<webkit::WKWebView>&)> leave;
    };
    const std::vector<Case> cases{
        {"the view gone", [](auto& view) { view.reset(); }},
        {"another page loaded", [](auto& view) { view->loadHTMLString("<p>Next</p>", std::nullopt); }},
        {"the loading stopped", [](auto& view) { view->stopLoading(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        webkit::WKWebViewConfiguration configuration;
        configuration.pdfProcessorTime = std::chrono::seconds(60);
        auto view = webkit::WKWebView::make({{0, 0}, {390, 844}}, configuration);
        view->loadFileURL(fileURL, fileURL);
        ASSERT_TRUE(mainQueue.runUntil([] { return !pdfReaders().empty(); }, 60)) << "the reader never started";

        c.leave(view);
        EXPECT_EQ(pdfReaders(), std::vector<int>{}) << "a reader outlived its page";
    }
}

}  // namespace
