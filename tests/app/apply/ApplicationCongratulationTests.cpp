/*
 * Checks the screen shown after an application: its texts, the heavier passage in its description,
 * and its close button. Each test first writes a small table of texts and installs it as the
 * environment, then builds the view model, which takes its wording from there. The last test also
 * mounts the view and taps it through the driver.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/apply/ApplicationCongratulationView.h"
#include "app/apply/ApplicationCongratulationViewModel.h"
#include "app/core/AppEnvironment.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Design.h"
#include "tests/support/PublisherRecorder.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TempHome.h"

using kestrova::ApplicationCongratulationViewModel;

namespace {

// Gives a test its own texts in place of the app's. `useTexts` has to run before a model is built,
// and can run again for each case of a loop.
class CongratulationTest : public ScreenTest {
protected:
    // An environment whose only texts are the given lines.
    void useTexts(const std::string& lines) {
        const auto folder = home.path() / "texts";
        std::filesystem::create_directories(folder / "en.lproj");
        // The stream is a temporary, closed at the end of this statement, so the table is fully on
        // disk before `Localization` is given the folder.
        std::ofstream(folder / "en.lproj" / "Localizable.table") << lines;
        kestrova::AppEnvironment env;
        env.localization = std::make_shared<kestrova::Localization>(std::vector<std::string>{"en"}, *foundation::Bundle::atPath(folder));
        // The previous override ends before the next one starts, so a second call replaces the
        // texts and does not stack on the first.
        scope.reset();
        scope.emplace(std::move(env));
    }

    // The description as (text, weight) runs.
    static std::vector<std::pair<std::string, int>> runs(const ApplicationCongratulationViewModel& model) {
        std::vector<std::pair<std::string, int>> out;
        // A run without a font gets -1, so a missing font shows up as a mismatch and not as a null
        // dereference.
        for (const auto& run : model.description.runs) out.emplace_back(run.text, run.font ? run.font->weight : -1);
        return out;
    }

    // Declared before `scope` and so destroyed after it: the override ends while the folder its
    // texts came from still has its owner.
    testsupport::TempHome home;
    std::optional<kestrova::AppEnvironment::TestOverride> scope;
};

// The lines the tests share. The description is left out because the tests that check it add their
// own line, and the tap test does without one.
const char* kTexts =
    "job_simplified_application_congratulation_view_title = Sent\n"
    "job_application_with_cv_congratulation_view_title = Sent with resume\n"
    "job_application_congratulation_confirmation_title = On its way\n"
    "job_application_congratulation_close_button_title = Close\n";

}  // namespace

// The flag given to the model selects the title: true takes the simplified one, false the one with
// a resume. Both models are compared with the same values for everything else.
TEST_F(CongratulationTest, OnlyTheTitleTellsTheKindsApart) {
    useTexts(std::string(kTexts) + "job_application_congratulation_description = Follow it in Applied.\n");
    ApplicationCongratulationViewModel fast(true);
    ApplicationCongratulationViewModel twoClicks(false);
    EXPECT_EQ(fast.title, "Sent");
    EXPECT_EQ(twoClicks.title, "Sent with resume");
    for (const auto* model : {&fast, &twoClicks}) {
        EXPECT_EQ(model->subtitle, "On its way");
        EXPECT_EQ(model->buttonTitle, "Close");
        EXPECT_EQ(model->animationName, kestrova::KestrovaAnimation::sendingApplication);
        EXPECT_EQ(model->description.plainText(), "Follow it in Applied.");
    }
}

// A passage that is found splits the description into up to three runs, with weight 4 for the
// passage and 2 around it. One that is not found leaves a single run of weight 2.
TEST_F(CongratulationTest, TheFirstOccurrenceOfTheEmphasisedPassageIsHeavier) {
    struct Case {
        std::string description;
        std::string emphasized;
        std::vector<std::pair<std::string, int>> runs;
    };
    // In the first case the second "Applied" stays in the last run. "applied here" shares only its
    // last word with the text, and a partial match stresses nothing. In the French case 22
    // characters come before the passage but take 28 bytes in UTF-8, so an offset counted in one
    // and used in the other would cut in the wrong place.
    const std::vector<Case> cases = {
        {"See it in Applied, then Applied again", "Applied", {{"See it in ", 2}, {"Applied", 4}, {", then Applied again", 2}}},
        {"Nothing to stress here", "Applied", {{"Nothing to stress here", 2}}},
        {"Nothing to stress here", "applied here", {{"Nothing to stress here", 2}}},
        {"Déjà envoyée 🎉 : voir Candidatures ici", "Candidatures", {{"Déjà envoyée 🎉 : voir ", 2}, {"Candidatures", 4}, {" ici", 2}}},
    };
    for (const auto& c : cases) {
        useTexts(std::string(kTexts) + "job_application_congratulation_description = " + c.description +
                 "\njob_application_congratulation_description_emphasized_saved = " + c.emphasized + "\n");
        EXPECT_EQ(runs(ApplicationCongratulationViewModel(false)), c.runs) << c.description;
    }
}

// The recorder subscribes before the view is shown, so no event can be missed. A tap only emits
// `didFinish`: the screen stays up until its owner removes it, and a second tap therefore emits
// again.
TEST_F(CongratulationTest, EachCloseTapFinishesOnce) {
    useTexts(kTexts);
    auto model = std::make_shared<ApplicationCongratulationViewModel>(true);
    auto finished = reactivetest::record(model->didFinish);
    show(views::Node(kestrova::ApplicationCongratulationViewContainer{}).environmentObject(model));

    EXPECT_EQ(driver.topLayer().title, "Sent");
    EXPECT_TRUE(driver.exists("On its way"));
    // The button is looked up by its text key, while `text()` gives the wording the table holds
    // for that key.
    const auto close = driver.get("job_application_congratulation_close_button_title");
    EXPECT_EQ(close.text(), "Close");
    driver.tap(close);
    EXPECT_EQ(finished.values().size(), 1u);
    driver.tap(driver.get("job_application_congratulation_close_button_title"));
    EXPECT_EQ(finished.values().size(), 2u);
}
