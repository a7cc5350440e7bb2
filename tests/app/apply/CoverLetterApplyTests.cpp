/*
 * Plays a quick application that needs both a resume and a cover letter, from picking the file to
 * the body the server receives. The fixture's open() puts the screen of a seeded ad on display,
 * pickCoverLetter goes through card, picker and preview, and the tests then read the model, the
 * screen, the recorded steps and the server's request log. Picking and sending finish through
 * mainQueue, so it is run until the sheet, banner or step shows up. Anything that changes the
 * profile has to come before open().
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/apply/ApplyScreens.h"
#include "app/apply/CoverLetterCardView.h"
#include "app/apply/FastApplyWithCoverLetterViewModel.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/lumaform/HostingScreenController.h"
#include "tests/app/apply/ApplyTestSupport.h"
#include "tests/support/PublisherRecorder.h"

using kestrova::CoverLetterCardViewModel;
using kestrova::FastApplyWithCoverLetterViewModel;

namespace {

const char* const kCoverLetterApplyPath = "/kestrova.mobile.v2/MobileService/FastApply";

class CoverLetterApplyTest : public applytest::ApplyTest {
protected:
    // The order matters: the model is built from the ad, and its steps are recorded before the
    // screen appears, so no finish or notification is missed.
    void open() {
        ad = seededAd(kestrova::JobAd::ApplyType::fastApply, kestrova::JobAd::ApplyFormat::coverLetter);
        model = std::make_shared<FastApplyWithCoverLetterViewModel>(kestrova::ApplicationData::make(ad));
        recordApplicationSteps(*model, ad.id, steps, subscriptions);
        showScreen(kestrova::makeFastApplyWithCoverLetterScreen(model));
    }
    // Picks and confirms a cover letter through the card.
    void pickCoverLetter(const foundation::URL& file) {
        driver.tap(driver.get("cover_letter_button"));
        pick({file});
        // The preview sheet appears some time after the pick. A failed wait leaves just this
        // helper, and the calling test runs on.
        ASSERT_TRUE(mainQueue.runUntil([&] { return model->sheet.get().has_value(); }, 30));
        driver.settle();
        driver.tap(driver.get("resume_preview_confirm_button_title"));
    }
    // Tracks a new screen view and reads it back, so each call adds an event. The context names
    // which of resume and letter are there: "all_empty", "cv_filled_cover_letter_empty",
    // "cv_empty_cover_letter_filled" or "all_filled".
    std::string lastContext() {
        model->trackScreenViewed();
        return dataText(tracking->named("screen_viewed").back(), "context");
    }
    views::Element applyButton() { return driver.get("job_application_apply_button_title"); }
    // The cover letter card's own "View" button: the last one on the screen, below the resume card's.
    views::Element coverLetterViewButton() {
        // Each match replaces the one before, which leaves the last. With no letter picked this
        // may be the resume card's button, so call it once a letter is there.
        std::optional<views::Element> last;
        for (const auto& element : driver.interactiveElements())
            if (element.text() == "View") last = element;
        if (!last) throw views::DriverError("no View button:\n" + driver.dump());
        return *last;
    }

    // A placeholder until open() stores the seeded ad.
    kestrova::JobAdModel ad = kestrova::JobAdModel::Mock::build();
    std::shared_ptr<FastApplyWithCoverLetterViewModel> model;
    std::vector<std::string> steps;
    // Declared last and so destroyed first: its sinks refer to model and steps, which must still
    // exist when the subscriptions end.
    reactive::SubscriptionBag subscriptions;
};

}  // namespace

TEST_F(CoverLetterApplyTest, TheCardAnnouncesItsChoiceBeforeTrackingAnUploadRequest) {
    CoverLetterCardViewModel empty(std::nullopt);
    EXPECT_EQ(empty.iconName, "upload_document");
    EXPECT_EQ(empty.title, "Cover letter");
    // Holds the number of tracked clicks seen at each announcement. The first select() sees 0 and
    // the second sees the 1 left by the first, hence {0, 1} with 2 tracked in the end; tracking
    // first would give {1, 2}.
    std::vector<std::size_t> trackedWhenSelected;
    auto selections = empty.didSelect.sink(
        [&](const CoverLetterCardViewModel::SelectionType&) { trackedWhenSelected.push_back(tracking->named("cover_letter_upload_clicked").size()); });
    empty.select();
    empty.select();
    EXPECT_EQ(trackedWhenSelected, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(tracking->named("cover_letter_upload_clicked").size(), 2u);

    const auto file = foundation::URL::fileURLWithPath("/tmp/letter.pdf");
    CoverLetterCardViewModel picked(kestrova::DocumentData{"", "JVBERi0=", file});
    EXPECT_EQ(picked.subtitle, "") << "an empty name stays empty";
    auto previews = reactivetest::record(picked.didSelect);
    show(views::Node(kestrova::CoverLetterCardView{picked}));
    driver.tap(coverLetterViewButton());
    EXPECT_EQ(previews.values(), std::vector{CoverLetterCardViewModel::SelectionType::preview(file)});
    EXPECT_EQ(tracking->named("cover_letter_upload_clicked").size(), 2u) << "a preview is not tracked";
}

TEST_F(CoverLetterApplyTest, APickedLetterAndTheResumeAreSentTogether) {
    open();
    EXPECT_EQ(driver.topLayer().title, "Quick application");
    EXPECT_EQ(dataText(tracking->named("screen_viewed").at(0), "context"), "cv_filled_cover_letter_empty");
    // The resume alone is not enough to apply.
    EXPECT_FALSE(applyButton().isEnabled());

    // One byte under the limit is the largest size accepted; the last test shows that a file of
    // exactly the limit is refused.
    const auto file = pdfFile("Lettre de motivation.pdf", kestrova::PDFDocumentPickerViewModel::kMaximumFileSize - 1);
    pickCoverLetter(file);
    EXPECT_EQ(model->coverLetterCardViewModel->subtitle, "Lettre de motivation.pdf");
    EXPECT_TRUE(applyButton().isEnabled());
    EXPECT_EQ(lastContext(), "all_filled");
    driver.tap(coverLetterViewButton());
    ASSERT_TRUE(model->sheet.get());
    EXPECT_EQ(model->sheet.get()->preview()->documentType.previewType.url, file) << "a read-only preview of the picked file";
    driver.tap(driver.get("resume_preview_cancel_button_title"));

    driver.tap(applyButton());
    ASSERT_TRUE(mainQueue.runUntil([&] { return !steps.empty(); }, 30));
    // The notification comes before the finish, and neither entry ends in " while loading", so
    // loading was already off for both.
    EXPECT_EQ(steps, (std::vector<std::string>{"notified", "finished"}));
    EXPECT_EQ(attribution, std::vector{kestrova::AttributionClient::Event::applyJobAd});
    const auto requests = platform.server().requests(kCoverLetterApplyPath);
    ASSERT_EQ(requests.size(), 1u);
    const auto bytes = foundation::FileManager::defaultManager().contents(file.path());
    // The whole body is compared, so an extra or missing field fails as well. The content is read
    // back from disk and encoded here, which shows that the file arrives complete.
    EXPECT_EQ(nlohmann::json::parse(requests[0].body),
              (nlohmann::json{{"job_ad_id", ad.id.uuidString()}, {"file_name", "Lettre de motivation.pdf"},
                              {"file_content", bytes.base64EncodedString()}}));
}

TEST_F(CoverLetterApplyTest, AFailureKeepsTheLetterForARetryAndASecondTapSendsNothingMore) {
    open();
    pickCoverLetter(pdfFile("letter.pdf", 400));
    // Injected after the pick and just before the tap, for the apply call. It hits one call: the
    // retry below succeeds without removing it.
    platformserver::Fault fault;
    fault.path = kCoverLetterApplyPath;
    fault.status = 500;
    fault.body = R"({"code":13,"message":"internal","details":[]})";
    platform.server().injectFault(fault);

    driver.tap(applyButton());
    ASSERT_TRUE(mainQueue.runUntil([&] { return !model->isLoading.get(); }, 30));
    driver.settle();
    EXPECT_TRUE(driver.exists("Something went wrong. Please try again."));
    // A failed call must neither announce an application nor close the screen.
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(applyButton().isEnabled());

    // Called directly, with the banner checked before the queue runs, so apply() itself must clear
    // it.
    model->apply();
    EXPECT_FALSE(model->alertBannerViewModel.get()) << "a retry clears the banner first";
    // The first retry is still under way, so this call must be dropped. The failed call and one
    // retry make the 2 requests counted below; a third would mean a double application.
    model->apply();
    ASSERT_TRUE(mainQueue.runUntil([&] { return !steps.empty(); }, 30));
    // Lets a further request or step surface before the counts are taken.
    mainQueue.runUntilIdle();
    EXPECT_EQ(steps, (std::vector<std::string>{"notified", "finished"}));
    EXPECT_EQ(platform.server().requests(kCoverLetterApplyPath).size(), 2u) << "one failed call, one application";
}

TEST_F(CoverLetterApplyTest, WithoutAResumeALetterAloneCannotBeSent) {
    // Comes before open() so that the screen starts from a profile without a resume.
    withoutResume();
    open();
    EXPECT_EQ(lastContext(), "all_empty");
    driver.tap(driver.get("cover_letter_button"));
    pick({pdfFile("letter.pdf", 400)});
    ASSERT_TRUE(mainQueue.runUntil([&] { return model->sheet.get().has_value(); }, 30));
    driver.settle();
    // Cancelling the preview discards the picked file, and the card goes back to asking for an
    // upload.
    driver.tap(driver.get("resume_preview_cancel_button_title"));
    EXPECT_EQ(model->coverLetterCardViewModel->selectionType, CoverLetterCardViewModel::SelectionType::upload());

    driver.tap(driver.get("cover_letter_button"));
    // Exactly the limit is already too big. The refusal comes without a preview, so there is no
    // sheet to wait for.
    pick({pdfFile("big.pdf", kestrova::PDFDocumentPickerViewModel::kMaximumFileSize)});
    EXPECT_TRUE(driver.exists("This file is too big: choose a PDF under 1.5 MiB."));
    EXPECT_FALSE(model->coverLetter.get());

    // Named as a PDF, holding none: said so, and nothing to confirm or send.
    driver.tap(driver.get("cover_letter_button"));
    // Written by hand because pdfFile puts a PDF header in front. The temporary stream closes at
    // the end of the statement, so the text is on disk before the pick.
    std::ofstream(files / "letter.txt.pdf", std::ios::binary) << "Dear recruiter,\n";
    pick({foundation::URL::fileURLWithPath((files / "letter.txt.pdf").string())});
    ASSERT_TRUE(mainQueue.runUntil([&] { return model->alertBannerViewModel.get().has_value(); }, 30));
    driver.settle();
    EXPECT_TRUE(driver.exists("This file is not a PDF: choose a PDF document."));
    EXPECT_FALSE(model->sheet.get());
    EXPECT_FALSE(model->coverLetter.get());

    pickCoverLetter(pdfFile("letter.pdf", 400));
    EXPECT_FALSE(driver.exists("This file is too big: choose a PDF under 1.5 MiB.")) << "a new pick clears the banner";
    EXPECT_FALSE(driver.exists("This file is not a PDF: choose a PDF document."));
    EXPECT_EQ(lastContext(), "cv_empty_cover_letter_filled");
    // The letter is accepted and shown, yet the missing resume keeps the button off.
    EXPECT_FALSE(applyButton().isEnabled());
}
