// A PDF in the web view: its text is read while the main queue goes on, the navigation loading
// until the text is there, and the page says whether all of its text is shown.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/webkit/WKWebView.h"
#include "tests/platform/webkit/WebViewTestSupport.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/VirtualMainQueue.h"

namespace {

constexpr double kPDFDeadline = 60;  // seconds of real time, far above the reader's own limits

// Records, at the start of each navigation, a turn of the main queue queued then: whether the
// navigation was still loading when that turn came.
class MainTurnDelegate : public webtest::RecordingDelegate {
public:
    std::vector<bool> loadingAtNextTurn;
    void didStartProvisionalNavigation(webkit::WKWebView& view, const webkit::WKNavigation& navigation) override {
        RecordingDelegate::didStartProvisionalNavigation(view, navigation);
        // The test holds the view and this delegate until the navigation finishes, after this turn.
        dispatch::DispatchQueue::main().async(
            [this, &view] { loadingAtNextTurn.push_back(view.isLoading() && finished == 0); });
    }
};

class WebViewPDFTest : public testsupport::PlatformServerTest {
protected:
    dispatch::VirtualMainQueue mainQueue;
};

TEST_F(WebViewPDFTest, ThePDFIsReadWhileTheMainQueueGoesOnAndThePageSaysHowMuchOfItsTextItShows) {
    struct Case {
        const char* fixture;
        std::vector<std::string> pageText;
        webkit::WKPageText shown;
    };
    const std::vector<Case> cases{
        {"composite.pdf",
         {"Hélène Dupré-Łukasiewicz", "Ingénieure d'études à Besançon, Ærø"},
         webkit::WKPageText::whole},
        // The second page never ends: the reader is stopped at its limit, the first page's line kept.
        {"endless.pdf", {"Read before the endless page"}, webkit::WKPageText::partial},
        {"locked.pdf", {}, webkit::WKPageText::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const auto file = platform.home() / (std::string("read-") + c.fixture);
        std::filesystem::copy_file(std::filesystem::path(KESTROVA_TEST_DATA_DIR) / "pdf" / c.fixture, file);
        const auto fileURL = foundation::URL::fileURLWithPath(file.string());
        webkit::WKWebViewConfiguration configuration;
        configuration.pdfProcessorTime = std::chrono::seconds(1);
        auto view = webkit::WKWebView::make({{0, 0}, {390, 844}}, configuration);
        auto delegate = std::make_shared<MainTurnDelegate>();
        view->navigationDelegate = delegate;
        view->loadFileURL(fileURL, fileURL);

        ASSERT_TRUE(mainQueue.runUntil([&] { return delegate->finished == 1; }, kPDFDeadline));
        EXPECT_EQ(delegate->loadingAtNextTurn, std::vector<bool>{true}) << "the main queue waited for the reader";
        std::vector<std::string> shown;
        for (const auto& item : view->accessibleItems()) shown.push_back(item.text);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()), c.pageText) << "after the heading";
        EXPECT_EQ(view->pageText(), c.shown);
    }
}

}  // namespace
