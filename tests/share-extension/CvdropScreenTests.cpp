// The upload screen of the share extension, used as a student would, against the local platform
// server: signed out, a shared item it cannot take, the size limit, a successful upload with the
// profile left for the app, and failures that leave the request open.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include <nlohmann/json.hpp>

#include "platform/extension/UTType.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/Request.h"
#include "platform/views/HostingController.h"
#include "share-extension/CvdropViewModel.h"
#include "tests/share-extension/CvdropTestSupport.h"
#include "tests/support/HeldAnswer.h"

namespace cvdroptest {
namespace {

using extension::NSItemProvider;
using extension::NSSecureCoding;
using kestrova::cvdrop::CvdropViewModel;

constexpr const char* kUpload = "Upload as my resume";
constexpr const char* kSignedOut = "Sign in to the kestrova app first, then share your resume again.";
// The limit in the unit that states it exactly: 1,572,864 bytes. The preview writes sizes in the
// same binary units, cut, so a file under the limit never reads as 1.5 MiB.
constexpr const char* kTooBig = "This file is too big: choose a PDF under 1.5 MiB.";
constexpr const char* kTechnical = "Something went wrong. Please try again.";
constexpr const char* kEmpty = "This file is empty: choose a PDF document.";
constexpr const char* kNotPdf = "This file is not a PDF: choose a PDF document.";
constexpr const char* kUploaded = "Uploaded as your resume.";
constexpr const char* kNoText = "No text could be read from this document: check the file before you send it.";
constexpr const char* kMayNotBeSent =
    "The connection was lost before the upload was confirmed: your resume may not have been sent. Check your profile in "
    "the kestrova app.";
constexpr const char* kUploadPath = "/kestrova.mobile.v1/MobileService/ResumeUpload";

class CvdropScreenTest : public CvdropTest {
protected:
    // A PDF file of exactly `size` bytes in the test's home.
    foundation::URL pdf(const std::string& name, std::size_t size = 64) {
        const auto path = platform.home() / name;
        std::string bytes = "%PDF-1.4\n";
        bytes.resize(std::max(size, bytes.size()), 'x');
        bytes.resize(size);
        std::ofstream(path, std::ios::binary) << bytes;
        return foundation::URL::fileURLWithPath(path.string());
    }
    std::string screen() const { return driver->screenText(); }
    // waitFor, moving the main queue's clock to its next timer whenever nothing else is left to run
    // (the waits between the tries of an upload, the moment the screen shows it went through), as
    // the time would pass for her; false after the real-time deadline.
    bool waitThroughTimers(const std::function<bool()>& condition, double seconds = 30) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const auto left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
            std::optional<double> timer;
            const bool stopped = left > 0 && mainQueue.runUntil(
                                                 [&] {
                                                     driver->settle();
                                                     if (condition()) return true;
                                                     timer = dispatch::MainQueue::nextItemDueIn();
                                                     return timer && *timer > 0 && dispatch::MainQueue::pendingCount() == 1;
                                                 },
                                                 left);
            if (!stopped) return false;
            if (condition()) return true;
            mainQueue.advance(*timer);
        }
    }
    bool previewShown() const { return screen().find("(application/pdf, ") != std::string::npos; }
    bool uploadEnabled() const { return driver->get(kUpload).isEnabled(); }
    // The extension's screen views ("screen_viewed" named "external_CV_upload").
    int screenViews() const {
        int count = 0;
        for (const auto& event : analytics->events) {
            const auto name = event.data.find("screen_name");
            count += event.name == "screen_viewed" && name != event.data.end() &&
                     name->second == kestrova::TrackingValue(std::string("external_CV_upload"));
        }
        return count;
    }
    std::shared_ptr<CvdropViewModel> model() const {
        // The model the container injected into the screen's tree.
        const auto hosting = std::static_pointer_cast<views::UIHostingController>(container->viewControllers().front());
        views::EnvironmentValues values;
        for (const auto& apply : hosting->rootView().data().environment) apply(values);
        return values.object<CvdropViewModel>();
    }
    // The uploads the server answered with that status (the first call of a fresh sign-in meets a
    // 401 and is sent again once the session cookie is there).
    std::vector<platformserver::LoggedRequest> uploads(int status) {
        std::vector<platformserver::LoggedRequest> found;
        for (const auto& request : platform.server().requests(kUploadPath))
            if (request.status == status) found.push_back(request);
        return found;
    }
    std::optional<foundation::Data> handedOver() const {
        auto shared = foundation::UserDefaults::suite(CvdropViewModel::kSharedSuiteName);
        return shared ? shared->data(CvdropViewModel::kUserProfileKey) : std::nullopt;
    }
};

TEST_F(CvdropScreenTest, SignedOutTheScreenSaysSoReadsNothingAndWaitsForTheCloseButton) {
    int loads = 0;
    auto provider = std::make_shared<NSItemProvider>();
    provider->registerItem(extension::kUTTypePDF, NSItemProvider::Loader([&loads]() -> NSSecureCoding {
                               ++loads;
                               return foundation::URL::fileURLWithPath("/tmp/never.pdf");
                           }));
    start(sharing({provider}));

    EXPECT_TRUE(shows(kSignedOut)) << screen();
    EXPECT_FALSE(uploadEnabled());
    EXPECT_NE(screen().find("Add to my profile"), std::string::npos) << screen();
    mainQueue.runUntilIdle();
    EXPECT_EQ(loads, 0);
    EXPECT_FALSE(ended());
    EXPECT_EQ(screenViews(), 1);
    EXPECT_EQ(analytics->activations, 1);

    driver->tap(driver->get("close"));
    EXPECT_EQ(endings, std::vector{extension::NSExtensionContext::Ending::completed});
    EXPECT_TRUE(platform.server().requests(kUploadPath).empty());
}

TEST_F(CvdropScreenTest, TheScreenSpeaksTheUsersLanguage) {
    foundation::Locale::setPreferredLanguagesOverride(std::vector<std::string>{"fr-FR"});
    start({});
    EXPECT_TRUE(shows("Connecte-toi d'abord à l'app kestrova, puis partage à nouveau ton CV.")) << screen();
    EXPECT_TRUE(driver->exists("Utiliser comme mon CV")) << screen();
    EXPECT_NE(screen().find("Ajouter à mon profil"), std::string::npos) << screen();
}

TEST_F(CvdropScreenTest, WhatIsNotAPdfFileEndsTheRequestAtOnce) {
    signIn();
    auto image = std::make_shared<NSItemProvider>();
    image->registerItem(extension::kUTTypePNG, NSSecureCoding(foundation::Data::fromString("png")));
    auto asData = std::make_shared<NSItemProvider>();
    asData->registerItem(extension::kUTTypePDF, NSSecureCoding(foundation::Data::fromString("%PDF-1.4")));
    auto pdfItem = std::make_shared<extension::NSExtensionItem>();
    pdfItem->attachments = std::vector{NSItemProvider::contentsOfURL(pdf("cv.pdf"))};

    struct Case {
        const char* what;
        std::vector<std::any> inputItems;
    };
    std::vector<Case> cases;
    cases.push_back({"nothing shared", {}});
    cases.push_back({"an image", sharing({image})});
    cases.push_back({"a PDF delivered as bytes", sharing({asData})});
    cases.push_back({"an item without attachments", sharing({})});
    cases.push_back({"a first item of another class", {std::any(std::string("text")), std::any(pdfItem)}});
    for (auto& c : cases) {
        endings.clear();
        start(std::move(c.inputItems));
        EXPECT_TRUE(waitFor([&] { return ended(); })) << c.what;
        EXPECT_FALSE(previewShown()) << c.what;
    }
    EXPECT_TRUE(platform.server().requests(kUploadPath).empty());
}

TEST_F(CvdropScreenTest, APdfIsLoadedAsAFileAddressWhenOfferedAndPreviewed) {
    signIn();
    const auto file = pdf("CV Camille.pdf");
    std::vector<std::string> asked;
    const auto recording = [&asked, file](const char* type) {
        return NSItemProvider::Loader([&asked, file, type]() -> NSSecureCoding {
            asked.push_back(type);
            return file;
        });
    };
    auto both = std::make_shared<NSItemProvider>();
    both->registerItem(extension::kUTTypePDF, recording(extension::kUTTypePDF));
    both->registerItem(extension::kUTTypeFileURL, recording(extension::kUTTypeFileURL));
    auto pdfOnly = std::make_shared<NSItemProvider>();
    pdfOnly->registerItem(extension::kUTTypePDF, recording(extension::kUTTypePDF));

    for (const auto& [provider, expected] : {std::pair{both, extension::kUTTypeFileURL}, std::pair{pdfOnly, extension::kUTTypePDF}}) {
        asked.clear();
        start(sharing({provider}));
        ASSERT_TRUE(waitFor([&] { return previewShown(); })) << screen();
        EXPECT_EQ(asked, std::vector<std::string>{expected});
        EXPECT_NE(screen().find("CV Camille.pdf (application/pdf, 64 bytes)"), std::string::npos) << screen();
        EXPECT_TRUE(uploadEnabled());
        EXPECT_FALSE(ended());
        EXPECT_EQ(screenViews(), 1);
        analytics->events.clear();
    }
}

// A PDF none of whose pages holds text to read (a scan, a damaged file) is previewed with the app's
// warning, before it can replace her resume; she may still send it. One with text gets no warning.
TEST_F(CvdropScreenTest, APdfWithNoTextToReadIsPreviewedWithAWarningBeforeItIsSent) {
    signIn();
    const auto withText = platform.home() / "CV Hélène.pdf";
    std::filesystem::copy_file(std::filesystem::path(KESTROVA_TEST_DATA_DIR) / ".." / "platform" / "webkit" / "pdf" / "composite.pdf",
                               withText);
    struct Case {
        const char* name;
        foundation::URL file;
        bool warned;
    };
    for (const auto& c : {Case{"no page with text", pdf("scan.pdf", 400), true},
                          Case{"a page with text", foundation::URL::fileURLWithPath(withText.string()), false}}) {
        SCOPED_TRACE(c.name);
        start(sharing({NSItemProvider::contentsOfURL(c.file)}));
        ASSERT_TRUE(waitFor([&] { return previewShown(); })) << screen();
        if (c.warned) {
            ASSERT_TRUE(waitFor([&] { return shows(kNoText); })) << screen();
        } else {
            ASSERT_TRUE(waitFor([&] { return model()->textRead(); })) << screen();
            EXPECT_FALSE(shows(kNoText)) << screen();
        }
        EXPECT_TRUE(uploadEnabled()) << "hers to send all the same";
        EXPECT_TRUE(uploads(200).empty()) << "nothing is sent before she asks";
    }
}

TEST_F(CvdropScreenTest, AFileOfOneAndAHalfMebibytesOrMoreIsRefused) {
    signIn();
    start(sharing({NSItemProvider::contentsOfURL(pdf("big.pdf", 1'572'864))}));
    ASSERT_TRUE(waitFor([&] { return shows(kTooBig); })) << screen();
    EXPECT_FALSE(previewShown());
    EXPECT_FALSE(uploadEnabled());
    EXPECT_FALSE(ended());

    start(sharing({NSItemProvider::contentsOfURL(pdf("under.pdf", 1'572'863))}));
    ASSERT_TRUE(waitFor([&] { return previewShown(); })) << screen();
    EXPECT_NE(screen().find("under.pdf (application/pdf, 1.4 MiB)"), std::string::npos) << screen();
    EXPECT_FALSE(shows(kTooBig));
    EXPECT_TRUE(uploadEnabled());

    // The size beside the limit reads under it in other languages too.
    struct LanguageReset {
        ~LanguageReset() { foundation::Locale::setPreferredLanguagesOverride(std::nullopt); }
    } reset;
    for (const auto& [language, line] : std::vector<std::pair<const char*, const char*>>{
             {"fr-FR", "under.pdf (application/pdf, 1,4 Mio)"}, {"pl-PL", "under.pdf (application/pdf, 1,4 MiB)"}}) {
        SCOPED_TRACE(language);
        foundation::Locale::setPreferredLanguagesOverride(std::vector<std::string>{language});
        start(sharing({NSItemProvider::contentsOfURL(pdf("under.pdf", 1'572'863))}));
        ASSERT_TRUE(waitFor([&] { return screen().find(line) != std::string::npos; })) << screen();
    }

    // Every language states the same limit.
    for (const auto& [language, limit] : std::vector<std::pair<const char*, const char*>>{
             {"fr-FR", "1,5 Mio"}, {"de-DE", "1,5 MiB"}, {"pl-PL", "1,5 MiB"}, {"sv-SE", "under 1,5 MiB"}, {"fi-FI", "1,5 MiB"}}) {
        SCOPED_TRACE(language);
        foundation::Locale::setPreferredLanguagesOverride(std::vector<std::string>{language});
        start(sharing({NSItemProvider::contentsOfURL(pdf("big.pdf", 1'572'864))}));
        ASSERT_TRUE(waitFor([&] { return screen().find(limit) != std::string::npos; })) << screen();
        EXPECT_EQ(screen().find(" MB"), std::string::npos) << screen();
    }
}

TEST_F(CvdropScreenTest, AFileNamedPdfThatHoldsNoPdfIsRefusedAndNothingIsSent) {
    signIn();
    struct Case {
        const char* name;
        std::string bytes;
        const char* banner;
    };
    const std::vector<Case> cases{
        {"empty.pdf", "", kEmpty},
        {"notes.pdf", "Camille Martin\nNotes for the interview\n", kNotPdf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(platform.home() / c.name, std::ios::binary) << c.bytes;
        start(sharing({NSItemProvider::contentsOfURL(foundation::URL::fileURLWithPath((platform.home() / c.name).string()))}));
        ASSERT_TRUE(waitFor([&] { return shows(c.banner); })) << screen();
        EXPECT_FALSE(previewShown());
        EXPECT_FALSE(uploadEnabled());
        model()->upload();
        EXPECT_FALSE(model()->isLoading.get()) << "the model refuses too";
        EXPECT_FALSE(ended());
    }
    EXPECT_TRUE(platform.server().requests(kUploadPath).empty());
    EXPECT_FALSE(handedOver());
}

TEST_F(CvdropScreenTest, AFileThatNoLongerHoldsAPdfWhenSentIsRefused) {
    signIn();
    const auto file = pdf("cv.pdf", 300);
    start(sharing({NSItemProvider::contentsOfURL(file)}));
    ASSERT_TRUE(waitFor([&] { return previewShown(); })) << screen();
    std::ofstream(file.path(), std::ios::binary | std::ios::trunc) << "overwritten by another app";

    driver->tap(driver->get(kUpload));
    ASSERT_TRUE(waitFor([&] { return shows(kNotPdf); })) << screen();
    EXPECT_FALSE(model()->isLoading.get());
    EXPECT_FALSE(ended());
    EXPECT_TRUE(platform.server().requests(kUploadPath).empty());
}

TEST_F(CvdropScreenTest, AnUploadSendsTheFileLeavesTheProfileForTheAppThenEndsTheRequest) {
    signIn();
    const auto file = pdf("CV Camille.pdf", 300);
    start(sharing({NSItemProvider::contentsOfURL(file)}));
    ASSERT_TRUE(waitFor([&] { return previewShown(); })) << screen();
    // The profile must be in the app group by the time the request ends.
    std::optional<foundation::Data> atEnd;
    onEnd = [&] { atEnd = handedOver(); };

    driver->tap(driver->get(kUpload));
    // She reads what became of her file before the screen goes.
    ASSERT_TRUE(waitFor([&] { return shows(kUploaded); })) << screen();
    EXPECT_FALSE(ended());
    EXPECT_FALSE(uploadEnabled()) << "nothing is left to send";
    ASSERT_TRUE(waitThroughTimers([&] { return ended(); })) << screen();

    const auto sent = uploads(200);
    ASSERT_EQ(sent.size(), 1u);
    const auto body = nlohmann::json::parse(sent[0].body);
    EXPECT_EQ(body.at("file_name"), "CV Camille.pdf");
    std::ifstream read(file.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
    EXPECT_EQ(body.at("file_content"), foundation::Data::fromString(bytes).base64EncodedString());

    ASSERT_TRUE(atEnd);
    const auto record = nlohmann::json::parse(atEnd->toString());
    EXPECT_EQ(record.at("resume").at("file_name"), "CV Camille.pdf");
    EXPECT_TRUE(record.contains("user_id")) << record.dump();
    // The app reads it with its own decoder: the keys are snake_case, the value a data object.
    EXPECT_EQ(kestrova::Network::sharedDecoder().decode<kestrova::UserProfile>(*atEnd).resume->fileName, "CV Camille.pdf");
}

TEST_F(CvdropScreenTest, AFailedUploadShowsTheBannerWritesNothingAndCanBeSentAgain) {
    signIn();
    start(sharing({NSItemProvider::contentsOfURL(pdf("cv.pdf"))}));
    ASSERT_TRUE(waitFor([&] { return previewShown(); })) << screen();
    platform.server().injectFault({.path = kUploadPath, .status = 500});

    driver->tap(driver->get(kUpload));
    ASSERT_TRUE(waitFor([&] { return shows(kTechnical); })) << screen();
    EXPECT_FALSE(model()->isLoading.get());
    EXPECT_TRUE(uploadEnabled());
    EXPECT_TRUE(previewShown());
    EXPECT_FALSE(handedOver());
    EXPECT_FALSE(ended());

    driver->tap(driver->get(kUpload));
    ASSERT_TRUE(waitThroughTimers([&] { return ended(); })) << screen();
    EXPECT_EQ(uploads(500).size(), 1u);
    EXPECT_EQ(uploads(200).size(), 1u);
    EXPECT_TRUE(handedOver());
}

// A lost answer (a cut connection, before or after the server kept the file) is sent again, the
// very same upload, after the app's waits; she is told the upload went through once a try is
// answered, and that it may not have been sent when none is: a try after a lost one that the server
// says nothing about (a 503, a 429) is no answer, never told as a failure.
TEST_F(CvdropScreenTest, AnUploadWhoseAnswerWasLostIsSentAgainUntilATryIsAnswered) {
    struct Case {
        const char* what;
        platformserver::Fault fault;
        std::size_t tries;
        bool uploaded;
        std::optional<platformserver::Fault> later{};
    };
    const std::vector<Case> cases{
        {"cut before the server acts", {.path = kUploadPath, .cutConnection = true}, 2, true},
        {"cut after the server acted", {.path = kUploadPath, .actsAfterCut = true}, 2, true},
        {"every try cut", {.path = kUploadPath, .count = 4, .cutConnection = true}, 4, false},
        {"acted on after its cut, then 503", {.path = kUploadPath, .actsAfterCut = true}, 4, false,
         platformserver::Fault{.path = kUploadPath, .count = 3, .status = 503}},
        {"acted on after its cut, then 429", {.path = kUploadPath, .actsAfterCut = true}, 4, false,
         platformserver::Fault{.path = kUploadPath, .count = 3, .status = 429}},
    };
    signIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        endings.clear();
        platform.server().clearRequestLog();
        start(sharing({NSItemProvider::contentsOfURL(pdf("CV Camille.pdf", 300))}));
        ASSERT_TRUE(waitFor([&] { return previewShown(); })) << screen();
        platform.server().injectFault(c.fault);
        if (c.later) platform.server().injectFault(*c.later);

        driver->tap(driver->get(kUpload));
        const auto told = c.uploaded ? kUploaded : kMayNotBeSent;
        ASSERT_TRUE(waitThroughTimers([&] { return shows(told); })) << screen();
        EXPECT_FALSE(shows(kTechnical)) << screen();
        // A fresh sign-in's first answered call meets a 401 and is sent again with the session's
        // cookie: that is the transport's, not one of the tries.
        const auto tries = [&] {
            std::vector<platformserver::LoggedRequest> sent;
            for (const auto& request : platform.server().requests(kUploadPath))
                if (request.status != 401) sent.push_back(request);
            return sent;
        };
        // A try the server acts on after its cut is logged once the server is done with it, which
        // may come after the resend's answer reached the screen.
        EXPECT_TRUE(waitFor([&] { return tries().size() >= c.tries; })) << tries().size() << " tries logged";
        const auto sent = tries();
        ASSERT_EQ(sent.size(), c.tries);
        for (const auto& request : sent) EXPECT_EQ(request.body, sent.front().body) << "the same upload";
        EXPECT_EQ(uploads(200).size(), c.uploaded ? 1u : 0u);
        if (c.uploaded) {
            ASSERT_TRUE(waitThroughTimers([&] { return ended(); })) << screen();
            const auto record = handedOver();
            ASSERT_TRUE(record);
            EXPECT_EQ(nlohmann::json::parse(record->toString()).at("resume").at("file_name"), "CV Camille.pdf");
        } else {
            EXPECT_FALSE(model()->isLoading.get());
            EXPECT_TRUE(uploadEnabled()) << "she may send it again";
            EXPECT_FALSE(ended());
            EXPECT_FALSE(handedOver());
        }
        if (auto shared = foundation::UserDefaults::suite(CvdropViewModel::kSharedSuiteName)) {
            shared->removeObject(CvdropViewModel::kUserProfileKey);
        }
    }
}

// A server that answers late: a try that waited out the request's time-out leaves one more at most,
// and then the upload ends, told that it may not have been sent.
TEST_F(CvdropScreenTest, AnUploadOnASlowServerIsTriedOnceMoreAtMost) {
    signIn();
    start(sharing({NSItemProvider::contentsOfURL(pdf("CV Camille.pdf", 300))}));
    ASSERT_TRUE(waitFor([&] { return previewShown(); })) << screen();
    platform.server().clearRequestLog();
    // Each try is held while the clock passes the time-out, then its connection is cut, as the
    // client's time-out would end it.
    testsupport::HeldAnswer tries(platform.server(), {.path = kUploadPath, .count = 2, .cutConnection = true});
    driver->tap(driver->get(kUpload));
    ASSERT_TRUE(tries.waitUntilHeld());
    mainQueue.advance(http::kDefaultTimeoutInterval);
    ASSERT_TRUE(tries.release());
    ASSERT_TRUE(waitThroughTimers([&] { return tries.isHeld(); })) << "sent once more";
    mainQueue.advance(http::kDefaultTimeoutInterval);
    ASSERT_TRUE(tries.release());
    ASSERT_TRUE(waitThroughTimers([&] { return shows(kMayNotBeSent); })) << screen();
    EXPECT_EQ(platform.server().requests(kUploadPath).size(), 2u) << "a try that waited out the time-out leaves one more";
    EXPECT_TRUE(uploadEnabled()) << "she may send it again";
}

TEST_F(CvdropScreenTest, NothingEndsTheRequestAsIfSentWhenNothingWasUploaded) {
    signIn();
    const auto file = pdf("cv.pdf");
    // The provider hands the file over only when the test lets it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto provider = std::make_shared<NSItemProvider>();
    provider->registerItem(extension::kUTTypePDF, NSItemProvider::Loader([released, file]() -> NSSecureCoding {
                               released.wait_for(std::chrono::seconds(20));
                               return file;
                           }));
    start(sharing({provider}));

    // Before the file is accepted the button cannot send, and the model refuses too.
    EXPECT_FALSE(uploadEnabled());
    model()->upload();
    driver->settle();
    EXPECT_FALSE(ended());
    EXPECT_FALSE(model()->isLoading.get());
    release.set_value();
    ASSERT_TRUE(waitFor([&] { return previewShown(); })) << screen();

    // The file goes away after it was shown: the student hears of it, the request stays open.
    std::filesystem::remove(file.path());
    driver->tap(driver->get(kUpload));
    EXPECT_TRUE(shows(kTechnical)) << screen();
    EXPECT_FALSE(model()->isLoading.get());
    EXPECT_TRUE(uploadEnabled());
    EXPECT_FALSE(ended());
    EXPECT_TRUE(platform.server().requests(kUploadPath).empty());
}

}  // namespace
}  // namespace cvdroptest
