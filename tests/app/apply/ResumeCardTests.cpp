/*
 * Shows the resume card alone and checks what its taps publish on didSelect, with and without a
 * stored resume. Each test records didSelect before it taps, then compares the full list of
 * selections, so an extra or missing one fails. The loading flag belongs to the fixture and
 * reaches the card through a binding, as an owner's would.
 */
#include <gtest/gtest.h>

#include "app/apply/ResumeCardView.h"
#include "app/apply/ResumeCardViewModel.h"
#include "tests/app/ui/ComponentFixture.h"
#include "tests/support/PublisherRecorder.h"

using kestrova::ResumeCardViewModel;
using Selection = ResumeCardViewModel::SelectionType;

namespace {

class ResumeCardTest : public uitest::ComponentTest {
protected:
    void showCard(const ResumeCardViewModel& card) {
        show(views::Node(kestrova::ResumeCardView{card, views::Binding<bool>([this] { return loading; }, [this](bool v) { loading = v; })}));
    }
    // Inside the card's button the spinner is part of the one element: read the screen's tree.
    bool hasSpinner() const { return driver.dump().find("ActivityIndicator") != std::string::npos; }
    bool loading = false;
};

// Dereferenced while the program starts, before any test runs, so the address has to be one that
// parses.
const auto kStoredResume = kestrova::Resume{"cv-camille-2024-final-version-with-a-long-name.pdf",
                                            *foundation::URL::fromString("https://files.example/resumes/cv.pdf")};

}  // namespace

TEST_F(ResumeCardTest, WithoutAResumeTheWholeCardAsksForAnUpload) {
    ResumeCardViewModel card(std::nullopt);
    EXPECT_EQ(card.iconName, "cv");
    auto selected = reactivetest::record(card.didSelect);
    showCard(card);

    // The card is one button that reads as its title and description.
    EXPECT_EQ(driver.get("cv_field_title").text(), "Resume Add your resume to apply in a few clicks");
    EXPECT_FALSE(driver.exists("update_resume_view_card_view_button_title"));
    EXPECT_FALSE(hasSpinner());
    EXPECT_NE(driver.dump().find("Image \"lumaform.3\""), std::string::npos) << "the upload arrow";
    driver.tap(driver.get("cv_field_title"));

    // A plain bool announces no change, so the card is shown again to read it. It is the same
    // card, and the recorder made above collects the taps of both showings: one upload each.
    loading = true;
    showCard(card);
    EXPECT_TRUE(hasSpinner()) << "the owner's upload shows as a spinner";
    driver.tap(driver.get("cv_field_title"));
    EXPECT_EQ(selected.values(), (std::vector{Selection::upload(), Selection::upload()})) << "the card never blocks a tap";
}

TEST_F(ResumeCardTest, AStoredResumeOpensOnlyFromItsButton) {
    ResumeCardViewModel card(kStoredResume);
    EXPECT_EQ(card.iconName, std::nullopt);
    auto selected = reactivetest::record(card.didSelect);
    // Set on purpose before showing, so that the missing spinner below proves the flag is ignored
    // and not merely false.
    loading = true;
    showCard(card);

    EXPECT_EQ(driver.get("cv_file_name").text(), kStoredResume.fileName);
    EXPECT_FALSE(hasSpinner()) << "the loading flag is read only without a resume";
    // With a resume the title is no button, and the driver throws on a tap it cannot deliver; the
    // list checked next confirms that nothing was selected.
    EXPECT_THROW(driver.tap(driver.get("cv_field_title")), views::DriverError);
    EXPECT_TRUE(selected.values().empty());
    const auto view = driver.get("update_resume_view_card_view_button_title");
    EXPECT_EQ(view.text(), "View");
    driver.tap(view);
    driver.tap(view);
    EXPECT_EQ(selected.values(), (std::vector{Selection::preview(kStoredResume.url), Selection::preview(kStoredResume.url)}));

    // The subtitle must be the empty name itself, with no fallback text put in its place.
    EXPECT_EQ(ResumeCardViewModel(kestrova::Resume{"", kStoredResume.url}).subtitle, "") << "an empty name stays empty";
}

TEST(ResumeCardSelectionTest, PreviewsAreEqualByUrlAndNeverEqualUpload) {
    const auto a = *foundation::URL::fromString("https://files.example/a.pdf");
    const auto b = *foundation::URL::fromString("https://files.example/b.pdf");
    EXPECT_EQ(Selection::preview(a), Selection::preview(a));
    EXPECT_NE(Selection::preview(a), Selection::preview(b));
    EXPECT_NE(Selection::preview(a), Selection::upload());
    EXPECT_EQ(Selection::upload(), Selection::upload());
}
