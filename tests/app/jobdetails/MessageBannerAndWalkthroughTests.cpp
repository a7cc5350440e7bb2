// The applied and expired banner, and the two walkthrough steps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/core/JobDetailsData.h"
#include "app/jobdetails/MessageBannerComponentView.h"
#include "app/jobdetails/MessageBannerComponentViewModel.h"
#include "app/jobdetails/WalkthroughStepViewModel.h"
#include "clients/Localization/Localization.h"
#include "platform/views/Node.h"
#include "tests/app/jobdetails/JobDetailsTestSupport.h"
#include "tests/app/ui/ComponentFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace kestrova;
using Banner = MessageBannerComponentViewModel;

// The helpers read styling back from a built node or an attributed string, so the tests can
// compare names of colours and fonts without rendering anything.
class BannerAndWalkthroughTest : public uitest::ComponentTest {
protected:
    // A missing modifier gives an empty string, so a comparison with a colour name fails with a
    // readable message instead of following a null pointer.
    static std::string colour(const views::Node& node, const char* modifier) {
        const auto* record = node.modifier(modifier);
        return record ? record->arg("color") : "";
    }
    // The runs that set the font, as (text, font).
    static std::vector<std::pair<std::string, std::string>> fonts(const ui::NSAttributedString& text) {
        std::vector<std::pair<std::string, std::string>> out;
        // Runs that set no font, such as those with only a colour, are skipped. The others keep
        // their order, and overlapping runs are reported separately.
        for (const auto& run : text.runs) {
            if (auto it = run.attributes.find(ui::NSFontAttributeName); it != run.attributes.end()) {
                out.emplace_back(text.substring(run.range), it->second);
            }
        }
        return out;
    }
};

TEST_F(BannerAndWalkthroughTest, BannersTellTheApplicationDayOrTheExpiry) {
    const auto day = foundation::Date::fromTimeIntervalSince1970(1709251200);  // 1 March 2024
    // Equality takes in the date as well as the kind of banner: two applied banners a day apart
    // differ.
    EXPECT_EQ(Banner::jobApplied(day), Banner::jobApplied(day));
    EXPECT_NE(Banner::jobApplied(day), Banner::jobApplied(day.addingTimeInterval(86400)));
    EXPECT_NE(Banner::jobApplied(day), Banner::jobArchived());
    EXPECT_EQ(Banner::jobArchived(), Banner::jobArchived());

    // The instant is midnight UTC, so west of Greenwich the local day is still 29 February.
    // Checking only the opening words and the year keeps the test independent of the time zone.
    const auto applied = Banner::jobApplied(day).title();
    EXPECT_EQ(applied.rfind("You applied on ", 0), 0u) << applied;
    EXPECT_NE(applied.find("2024"), std::string::npos) << applied;
    EXPECT_EQ(Banner::jobArchived().title(), "This offer has expired");

    struct Case {
        Banner banner;
        const char* text;
        const char* background;
    };
    // Both banners go through the same view; only the pair of colours and the title depend on the
    // kind.
    for (const auto& c : {Case{Banner::jobApplied(day), "design 13", "design 7"},
                          Case{Banner::jobArchived(), "design 8", "design 14"}}) {
        const auto node = MessageBannerComponentView{c.banner}.body();
        EXPECT_EQ(node.text(), c.banner.title());
        EXPECT_EQ(colour(node, "foregroundColor"), c.text);
        EXPECT_EQ(colour(node, "background"), c.background);
        // Has to stop the test on failure, since the next line follows the pointer.
        ASSERT_TRUE(node.modifier("frame"));
        EXPECT_EQ(node.modifier("frame")->number("minHeight"), 30);
    }

    // The French texts are put in last because the checks above expect English words.
    env().localization = uitest::shippedTexts("fr");
    EXPECT_EQ(Banner::jobArchived().title(), "Cette offre a expiré") << "the text follows the language at each read";
}

// The message is styled in layers: a first run sets the regular font on the whole sentence, then a
// bold run is laid over each key phrase. That is why the full text comes first in the expected
// list, followed by the phrases.
TEST_F(BannerAndWalkthroughTest, WalkthroughStepsEmboldenTheirKeyPhrasesOnce) {
    const auto save = WalkthroughStepViewModel::saveJob();
    EXPECT_EQ(save.title, "Save the jobs you like");
    EXPECT_EQ(save.message.string, "Tap the heart to save a job and find it later on the platform.");
    const auto bold = lumaform::textAttributes(lumaform::Typography::body, lumaform::FontWeight(5));
    const auto regular = lumaform::textAttributes(lumaform::Typography::body, lumaform::FontWeight(2));
    EXPECT_EQ(fonts(save.message), (std::vector<std::pair<std::string, std::string>>{
                                       {save.message.string, regular}, {"save a job", bold}, {"on the platform", bold}}));
    // Runs without a colour are passed over; only a run that sets one could break the base colour.
    for (const auto& run : save.message.runs) {
        if (auto it = run.attributes.find(ui::NSForegroundColorAttributeName); it != run.attributes.end()) {
            EXPECT_EQ(it->second, "design 7") << "the emphasis keeps the base colour";
        }
    }
    // The order of the two values matters: the animation comes first here, whereas the share step
    // below puts its image first.
    EXPECT_EQ(save.walkthroughViewModel,
              (WalkthroughNavBarViewModel{KestrovaAnimation::like, lumaform::LumaformImage(100)}));

    const auto share = WalkthroughStepViewModel::shareJob();
    EXPECT_EQ(share.title, "Share a job");
    // Emphasis runs come after the base run, so the last font run is the bold phrase.
    EXPECT_EQ(fonts(share.message).back(), (std::pair<std::string, std::string>{"by e-mail", bold}));
    EXPECT_EQ(share.walkthroughViewModel,
              (WalkthroughNavBarViewModel{lumaform::LumaformImage(54), KestrovaAnimation::share}));
}

TEST_F(BannerAndWalkthroughTest, APhraseMissingOrRepeatedInATranslationIsHandled) {
    // A table where the phrase occurs twice, and one where it does not occur at all.
    const testsupport::TempFolder own;
    const auto& dir = own.path();
    std::filesystem::create_directories(dir / "en.lproj");
    {
        // The inner block closes the stream, which writes the table to disk before Localization
        // opens it.
        std::ofstream table(dir / "en.lproj" / "Localizable.table");
        // "save" occurs at positions 0 and 12 of the description, and the platform phrase does not
        // occur in it.
        table << "walkthrough_save_job_description = save twice, save once\n"
                 "walkthrough_save_job_description_emphasize_save = save\n"
                 "walkthrough_save_job_description_emphasize_platform = nowhere to be found\n";
    }
    // Must be in place before saveJob is called, because the step takes its texts from the
    // environment.
    env().localization = std::make_shared<Localization>(std::vector<std::string>{"en"}, *foundation::Bundle::atPath(dir));
    const auto step = WalkthroughStepViewModel::saveJob();
    const auto runs = fonts(step.message);
    // Two runs mean that the second "save" stays regular and that the absent phrase adds no run
    // and causes no failure.
    ASSERT_EQ(runs.size(), 2u) << "the base run and the first occurrence only";
    // Run 0 is the base, so run 1 is the emphasis: it starts at 0 and is 4 characters long, the
    // first "save".
    EXPECT_EQ(step.message.runs[1].range, (ui::NSRange{0, 4}));
    std::filesystem::remove_all(dir);
}

// Both halves count. The same ad in another context differs, and so does the same ad once its
// saved flag changes, so saving a job yields a different value.
TEST(JobDetailsDataTest, EqualOnlyForTheSameAdAndContext) {
    const auto ad = jobdetailstest::jobAd();
    auto saved = ad;
    saved.isSaved = true;
    EXPECT_EQ((JobDetailsData{ad, JobDetailsDisplayContext::feed}), (JobDetailsData{ad, JobDetailsDisplayContext::feed}));
    EXPECT_NE((JobDetailsData{ad, JobDetailsDisplayContext::feed}), (JobDetailsData{ad, JobDetailsDisplayContext::search}));
    EXPECT_NE((JobDetailsData{ad, JobDetailsDisplayContext::feed}), (JobDetailsData{saved, JobDetailsDisplayContext::feed}));
}

}  // namespace
