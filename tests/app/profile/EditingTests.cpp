// The edit form's rules and save roads, the country picker, and the experience form's banners
// and failed requests.
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/CreateKeys.h"
#include "app/core/SessionIdentity.h"
#include "app/core/SignedInProfile.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/ui/CountryPicker.h"
#include "app/profile/EditProfileViewModel.h"
#include "app/profile/experiences/AddExperience.h"
#include "app/profile/experiences/EditExperience.h"
#include "app/profile/experiences/ExperienceViewModel.h"
#include "app/profile/experiences/ExperiencesList.h"
#include "app/profile/experiences/OrganizationsAutoCompleteView.h"
#include "platform/ui/Keyboard.h"
#include "monitoring/attribution/AttributionClient.h"
#include "tests/app/profile/ExperienceFixture.h"
#include "tests/app/profile/ProfileTestSupport.h"
#include "tests/support/HeldAnswer.h"

using kestrova::StudyCountry;

namespace {

class EditingTest : public profiletest::ProfileTest {
protected:
    std::shared_ptr<kestrova::EditProfileViewModel> editForm() {
        auto model = kestrova::EditProfileViewModel::make();
        EXPECT_TRUE(model);
        return model;
    }
    void failNext(const std::string& path) {
        platformserver::Fault fault;
        fault.path = path;
        fault.status = 500;
        fault.body = "{}";
        platform.server().injectFault(fault);
    }
};

std::vector<std::string> codes(const std::vector<StudyCountry>& countries) {
    std::vector<std::string> found;
    for (const auto& country : countries) found.push_back(country.code);
    return found;
}

}  // namespace

TEST_F(EditingTest, TheFormOnlySavesAValidChangeAndPickersResetWhatDependsOnThem) {
    signInAs(testsupport::kDemoEmail);
    auto model = editForm();
    const auto& state = model->state.get();
    EXPECT_EQ(model->schoolCountry.get()->code, "fr");
    EXPECT_EQ(model->schoolCountry.get()->localized, "France");
    EXPECT_EQ(model->studyLevel.get(), "Master 1");
    EXPECT_FALSE(state->updateProfileForm()) << "nothing changed";

    struct Row {
        const char* name;
        const char* first;
        bool saves;
    };
    for (const auto& row : std::vector<Row>{{"inner hyphen and apostrophe", "Anne-Marie d'Arc", true},
                                            {"accented", "Élodie", true},
                                            {"leading hyphen", "-Anne", false},
                                            {"digit", "Anne2", false},
                                            {"typographic apostrophe", "d\u2019Arc", false},
                                            {"empty", "", false}}) {
        state->firstName.set(row.first);
        EXPECT_EQ(state->updateProfileForm().has_value(), row.saves) << row.name;
    }
    state->firstName.set("Camille");

    // The same courses in another order are no change.
    auto courses = state->courses.get();
    std::reverse(courses.begin(), courses.end());
    model->didPickCourses(courses);
    EXPECT_FALSE(state->updateProfileForm());

    // A country clears the level: nothing to save until one is picked; the same one again is no change.
    const auto level = *state->studyLevel.get();
    model->didPickCountry(StudyCountry{"de", "Germany", false});
    EXPECT_FALSE(state->studyLevel.get());
    EXPECT_EQ(model->studyLevel.get(), "");
    EXPECT_FALSE(state->updateProfileForm());
    model->didPickStudyLevel(level);
    EXPECT_FALSE(state->updateProfileForm());

    // A school with courses clears the level and the courses, and then needs a course.
    auto school = state->school.get();
    school.uuid = foundation::UUID::random();
    school.hasCourses = true;
    school.country = "de";
    model->didPickSchool(school);
    EXPECT_TRUE(state->courses->empty());
    EXPECT_EQ(model->courseValue.get(), "");
    EXPECT_EQ(state->studyCountry.get()->code, "de");
    model->didPickStudyLevel(level);
    EXPECT_FALSE(state->hasRequiredCourses());
    EXPECT_FALSE(state->updateProfileForm());
    model->didPickCourses({kestrova::Course{foundation::UUID::random(), "Economics"}});
    EXPECT_TRUE(state->updateProfileForm());
}

TEST_F(EditingTest, TheYearWheelStartsOnTheProfilesYearAndARowReachesTheForm) {
    signInAs(testsupport::kDemoEmail);
    auto model = editForm();
    auto& wheel = *model->graduationYearPickerViewModel;
    ASSERT_FALSE(model->graduationYear.get().empty());
    EXPECT_EQ(wheel.title(wheel.selectedRow(0), 0), model->graduationYear.get()) << "the wheel shows the profile's year";
    EXPECT_EQ(wheel.accessibilityIdentifier().identifier(),
              kestrova::AccessibilityIdentifier::graduationYearPicker(kestrova::AccessibilityIdentifier::GraduationYearPickerIdentifier::yearPicker)
                  .identifier());
    EXPECT_FALSE(model->state.get()->updateProfileForm()) << "showing the wheel changes nothing";

    const int other = wheel.selectedRow(0) == 0 ? 1 : 0;
    wheel.didSelect(other, 0);
    EXPECT_EQ(model->graduationYear.get(), std::to_string(wheel.items[static_cast<std::size_t>(other)]));
    EXPECT_EQ(model->state.get()->graduationYear.get(), wheel.items[static_cast<std::size_t>(other)]);
    EXPECT_TRUE(model->state.get()->updateProfileForm()) << "another year is a change to save";
    wheel.didSelect(61, 0);
    EXPECT_EQ(wheel.selectedRow(0), other) << "a row past the wheel is ignored";
}

TEST_F(EditingTest, AFailedSaveKeepsTheEditsAndTheNextSaveClearsItsBanner) {
    signInAs(testsupport::kDemoEmail);
    auto model = editForm();
    model->state.get()->lastName.set("Roussel-Vidal");
    failNext(profiletest::rpcPath(1, "UpdateProfile"));
    model->save();
    EXPECT_TRUE(model->isLoading.get());
    model->save();  // a second tap while it runs sends nothing more
    ASSERT_TRUE(waitUntil([&] { return !model->isLoading.get(); }));
    ASSERT_TRUE(model->errorBannerViewModel.get());
    EXPECT_EQ(model->errorBannerViewModel.get()->message, "Something went wrong. Please try again.");
    EXPECT_EQ(model->state.get()->lastName.get(), "Roussel-Vidal");
    EXPECT_EQ(sessionProfile().lastName, std::optional<std::string>("Roussel"));
    EXPECT_EQ(platform.server().requests(profiletest::rpcPath(1, "UpdateProfile")).size(), 1u);

    model->save();
    EXPECT_FALSE(model->errorBannerViewModel.get()) << "cleared before sending again";
    ASSERT_TRUE(waitUntil([&] { return !model->isLoading.get(); }));
    EXPECT_EQ(sessionProfile().lastName, std::optional<std::string>("Roussel-Vidal"));
    EXPECT_EQ(model->snackbarViewModel.get()->message, "Your profile has been saved.");
    EXPECT_FALSE(model->state.get()->updateProfileForm());
}

// The names and the level are saved by two calls side by side. Whichever fails (once the other
// has been saved), the update fails; the session and the profile service (what a form opened later
// starts from) then hold what the server kept, the form keeps what the student typed, and the retry
// saves the rest.
TEST_F(EditingTest, AHalfSavedUpdateLeavesWhatTheServerKeptEverywhereAndTheRetrySavesTheRest) {
    const auto names = profiletest::rpcPath(1, "UpdateProfile");
    const auto level = profiletest::rpcPath(2, "UpdateUserStudyLevel");
    struct Row {
        std::string failing;
        std::string saved;
        std::size_t savedAnswers;  // the saved call's answers so far, this one included
        std::string firstName;
        std::string levelName;
    };
    for (const auto& row : {Row{level, names, 1, "Camille-Rose", "Master 2"}, Row{names, level, 3, "Camille-Anne", "Master 1"}}) {
        SCOPED_TRACE(row.failing);
        const auto before = signInAs(testsupport::kDemoEmail);
        const auto levelBefore = env().services->userProfile.profile()->studyLevel();
        auto model = editForm();
        const auto levels = shelltest::awaitOnMainQueue(
            env().services->userProfile.listAvailableStudyLevels(model->schoolCountry.get()->code, model->state.get()->school->uuid),
            mainQueue);
        ASSERT_TRUE(levels);
        const auto picked = std::find_if(levels->begin(), levels->end(), [&](const kestrova::StudyLevel& l) { return l.name == row.levelName; });
        ASSERT_NE(picked, levels->end());
        model->state.get()->firstName.set(row.firstName);
        model->didPickStudyLevel(*picked);

        // The refusal lands once the server has saved the other half.
        testsupport::HeldAnswer refusal(platform.server(), {.path = row.failing, .status = 500, .body = "{}"});
        model->save();
        ASSERT_TRUE(refusal.waitUntilHeld());
        ASSERT_TRUE(platform.server().waitForAnswers(row.saved, row.savedAnswers, std::chrono::seconds(30)));
        ASSERT_TRUE(refusal.release());
        ASSERT_TRUE(waitUntil([&] { return !model->isLoading.get(); }));
        ASSERT_TRUE(model->errorBannerViewModel.get()) << "either call failing fails the update";
        const bool namesSaved = row.saved == names;
        EXPECT_EQ(sessionProfile().firstName, namesSaved ? std::optional(row.firstName) : before.firstName);
        const auto kept = env().services->userProfile.profile();
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->studyLevel(), namesSaved ? levelBefore : std::optional(*picked));
        EXPECT_EQ(model->state.get()->firstName.get(), row.firstName) << "what the student typed stays";
        EXPECT_EQ(model->studyLevel.get(), row.levelName);

        model->save();
        ASSERT_TRUE(waitUntil([&] { return !model->isLoading.get(); }));
        EXPECT_FALSE(model->errorBannerViewModel.get());
        EXPECT_EQ(sessionProfile().firstName, std::optional(row.firstName));
        EXPECT_EQ(env().services->userProfile.profile()->studyLevel(), std::optional(*picked));
    }
}

// The same half-saved update, with the read-back of what the server kept failing too: nothing is
// known of what the server holds, so the open form sends any valid edit (one equal to the profile
// it opened on included), and a form opened again starts from what the save sent, Save enabled;
// once a read-back succeeds, a form opened again starts from what the server kept.
TEST_F(EditingTest, AfterAFailedReadBackTheFormsSendWhatTheServerMayNotHold) {
    const auto before = signInAs(testsupport::kDemoEmail);
    const auto levelBefore = env().services->userProfile.profile()->studyLevel();
    ASSERT_TRUE(levelBefore);
    auto model = editForm();
    const auto levels = shelltest::awaitOnMainQueue(
        env().services->userProfile.listAvailableStudyLevels(model->schoolCountry.get()->code, model->state.get()->school->uuid), mainQueue);
    ASSERT_TRUE(levels);
    const auto picked = std::find_if(levels->begin(), levels->end(), [](const kestrova::StudyLevel& l) { return l.name == "Master 2"; });
    ASSERT_NE(picked, levels->end());
    model->state.get()->firstName.set("Camille-Rose");
    model->didPickStudyLevel(*picked);
    failNext(profiletest::rpcPath(2, "UpdateUserStudyLevel"));
    failNext(profiletest::rpcPath(1, "GetProfile"));
    model->save();
    ASSERT_TRUE(waitUntil([&] { return !model->isLoading.get(); }));
    ASSERT_TRUE(model->errorBannerViewModel.get());
    EXPECT_EQ(sessionProfile().firstName, before.firstName) << "nothing was read back";

    auto reopened = editForm();
    EXPECT_EQ(reopened->state.get()->firstName.get(), "Camille-Rose");
    EXPECT_EQ(reopened->studyLevel.get(), "Master 2");
    EXPECT_TRUE(reopened->state.get()->updateProfileForm()) << "what she sent can be sent again";

    model->state.get()->firstName.set(*before.firstName);
    model->didPickStudyLevel(*levelBefore);
    EXPECT_TRUE(model->state.get()->updateProfileForm()) << "the profile the form opened on may not be the server's";

    kestrova::readProfileBackIfOwed();
    ASSERT_TRUE(waitUntil([&] { return sessionProfile().firstName == std::optional<std::string>("Camille-Rose"); }));
    auto afterReadBack = editForm();
    EXPECT_EQ(afterReadBack->state.get()->firstName.get(), "Camille-Rose");
    EXPECT_EQ(afterReadBack->state.get()->studyLevel.get(), levelBefore);
    EXPECT_FALSE(afterReadBack->state.get()->updateProfileForm()) << "measured against what the server kept";
}

TEST_F(EditingTest, TheCountryPickerListsNamedCountriesTheChosenFirstAndFilters) {
    auto picker = std::make_shared<kestrova::CountryPickerViewModel>("FR");
    EXPECT_TRUE(picker->results.get().empty()) << "the list comes after the pause";
    mainQueue.advance(0.31);
    const auto all = picker->results.get();
    ASSERT_GT(all.size(), 200u);
    EXPECT_EQ(all[0].code, "fr");
    EXPECT_TRUE(all[0].isSelected);
    EXPECT_TRUE(std::is_sorted(all.begin() + 1, all.end()));
    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_FALSE(all[i].isSelected) << all[i].code;
    EXPECT_EQ(codes(kestrova::CountryPickerViewModel::countryList("fr")), codes(all));
    EXPECT_FALSE(kestrova::CountryPickerViewModel::countryList("zz")[0].isSelected) << "an unknown code marks nothing";

    auto filtered = [&](const std::string& text) {
        picker->searchText.set(text);
        mainQueue.advance(0.31);
        return codes(picker->results.get());
    };
    EXPECT_EQ(filtered("FRAN"), filtered("fran"));
    EXPECT_EQ(filtered("fran")[0], "fr") << "the chosen country stays first";
    const auto withoutAccent = filtered("Cote");
    EXPECT_EQ(std::find(withoutAccent.begin(), withoutAccent.end(), "ci"), withoutAccent.end()) << "accents count";
    const auto codeSearch = filtered("de");
    EXPECT_EQ(std::find(codeSearch.begin(), codeSearch.end(), "de"), codeSearch.end()) << "the code is not searched";
    EXPECT_TRUE(filtered("zzzz").empty());

    std::vector<StudyCountry> chosen;
    auto watch = picker->selectedCountry.sink([&](const StudyCountry& country) { chosen.push_back(country); });
    show(views::UIHostingController::make(kestrova::makeCountryPickerSheet(picker)));
    picker->searchText.set("");
    mainQueue.advance(0.31);
    driver.settle();
    driver.tap(driver.get("France"));
    driver.tap(driver.get("France"));
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_TRUE(chosen[0].isSelected);
    const auto bars = driver.findKind("UISearchBar");
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].identifier(), "school_picker_search_placeholder");
    driver.tap(driver.get("button_cancel_title"));
    EXPECT_EQ(chosen.size(), 2u) << "cancel chooses nothing";
}

TEST_F(EditingTest, TheExperienceFormFlagsIncoherentDatesAndAFailedPlaceLookup) {
    signInAs(testsupport::kDemoEmail);
    std::optional<reactive::PassthroughSubject<kestrova::GooglePlaceLocation, kestrova::NewGooglePlaceServiceError>> lookup;
    kestrova::ProfileHub hub;
    hub.placeSearch = [&lookup] {
        reactive::PassthroughSubject<kestrova::GooglePlaceLocation, kestrova::NewGooglePlaceServiceError> subject;
        lookup = subject;
        return std::make_shared<kestrova::ProfileSheet<kestrova::GooglePlaceLocation, kestrova::NewGooglePlaceServiceError>>(
            kestrova::ProfileSheet<kestrova::GooglePlaceLocation, kestrova::NewGooglePlaceServiceError>{nullptr, subject.eraseToAnyPublisher(),
                                                                                                         nullptr});
    };
    kestrova::installProfileHub(std::move(hub));
    auto form = std::make_shared<kestrova::ExperienceViewModel>(std::make_shared<kestrova::ExperienceStore>());
    EXPECT_EQ(form->formattedStartDate.get(), "");
    EXPECT_EQ(form->formattedOrganization.get(), kestrova::ExperienceViewModel::FormattedOrganization{});
    form->startDatePickerViewModel->didSelect(2, 0);
    form->startDatePickerViewModel->didSelect(45, 1);
    form->endDatePickerViewModel->didSelect(0, 0);
    form->endDatePickerViewModel->didSelect(45, 1);
    ASSERT_TRUE(form->datesAlertBannerViewModel.get());
    EXPECT_EQ(form->datesAlertBannerViewModel.get()->message, "The end date must come after the start date.");
    EXPECT_TRUE(form->invalidExperienceDates.get());
    form->store->update([](kestrova::NewExperience& e) { e.setIsCurrentlyWorkingAtThisRole(true); });
    EXPECT_FALSE(form->datesAlertBannerViewModel.get());
    EXPECT_EQ(form->formattedEndDate.get(), "");

    form->showLocationPicker();
    ASSERT_TRUE(form->sheet.get());
    lookup->send(reactive::Completion<kestrova::NewGooglePlaceServiceError>::failure(kestrova::NewGooglePlaceServiceError::unknown()));
    EXPECT_FALSE(form->sheet.get());
    ASSERT_TRUE(form->alertBannerViewModel.get());
    EXPECT_EQ(form->alertBannerViewModel.get()->message, "Something went wrong. Please try again.");
    EXPECT_FALSE(form->store->experience->location);
    // A place chosen afterwards takes the failed lookup's banner with it: its cause is gone.
    form->showLocationPicker();
    lookup->send(kestrova::GooglePlaceLocation{"place-lyon", "Auvergne-Rhône-Alpes", "France", "Lyon", std::nullopt});
    EXPECT_TRUE(form->store->experience->location);
    EXPECT_FALSE(form->alertBannerViewModel.get());

    // Reopening makes a new sheet: the earlier one's answers no longer reach the form.
    form->showContractTypePicker();
    const auto first = std::get<std::shared_ptr<kestrova::ExperienceContractTypeListViewModel>>(*form->sheet.get());
    form->sheet.set(std::nullopt);
    form->showContractTypePicker();
    EXPECT_NE(std::get<std::shared_ptr<kestrova::ExperienceContractTypeListViewModel>>(*form->sheet.get()), first);
}

static void fillValidExperience(kestrova::AddExperienceViewModel& add) { profiletest::fillTheVeltraneInternship(add); }

TEST_F(EditingTest, AFailedAdditionShowsTheBannerAndATryAgainSucceeds) {
    signInAs(profiletest::kFreshEmail);
    std::vector<kestrova::AttributionClient::Event> attributed;
    auto attribution = std::make_shared<kestrova::AttributionClient>(*env().attributionClient);
    attribution->trackEvent = [&attributed](kestrova::AttributionClient::Event event) { attributed.push_back(event); };
    env().attributionClient = attribution;
    auto add = std::make_shared<kestrova::AddExperienceViewModel>();
    int added = 0;
    auto watch = add->didAddExperience.sink([&](reactive::Unit) { ++added; });
    fillValidExperience(*add);
    EXPECT_FALSE(add->isConfirmButtonDisabled.get());
    failNext(profiletest::rpcPath(2, "UpsertExperience"));
    add->confirm();
    ASSERT_TRUE(waitUntil([&] { return !add->isLoading.get(); }));
    ASSERT_TRUE(add->formViewModel->alertBannerViewModel.get());
    EXPECT_EQ(added, 0);
    EXPECT_TRUE(sessionProfile().experiences.empty());
    add->confirm();
    EXPECT_FALSE(add->formViewModel->alertBannerViewModel.get());
    ASSERT_TRUE(waitUntil([&] { return added == 1; }));
    EXPECT_EQ(sessionProfile().experiences.size(), 1u) << "the session holds the profile before the screen reports";
    EXPECT_EQ(attributed, std::vector{kestrova::AttributionClient::Event::experience}) << "reported once, for the success only";
}

// An addition whose every try is cut off from its answer, the platform acting on the first only
// once the send after the tries arrives (her next confirm): the later tries are cut before it acts,
// since a send it had acted on would be answered as the first.
static void armEveryTryLostTheFirstActedOnLate(platformserver::PlatformServer& server, const std::string& path, int tries) {
    server.injectFault({.path = path,
                        .holdUntil = platformserver::Fault::Hold{path, static_cast<std::size_t>(tries)},
                        .actsAfterCut = true});
    server.injectFault({.path = path, .count = tries - 1, .cutConnection = true});
}

// An addition whose every try lost its answer, then changed by her and confirmed again: what she
// replaced is never sent again. The correction goes with a key of its own naming the first, and the
// platform makes it the experience the first send added (acted on late, once the correction
// arrived) or adds it (the first never reached it): one experience, as she last typed it. A refusal
// before ends its create: the next confirm is a new one.
TEST_F(EditingTest, AnAdditionCorrectedAfterItsAnswerWasLostIsOneExperienceAsSheLastTypedIt) {
    const std::string path = profiletest::rpcPath(2, "UpsertExperience");
    const int tries = 4;
    for (const bool firstLandedLate : {true, false}) {
        SCOPED_TRACE(firstLandedLate ? "the first send acted on late" : "the first send never landed");
        signInAs(profiletest::kFreshEmail);
        auto add = std::make_shared<kestrova::AddExperienceViewModel>();
        int added = 0;
        auto watch = add->didAddExperience.sink([&](reactive::Unit) { ++added; });
        fillValidExperience(*add);
        const auto confirmAndWait = [&] {
            add->confirm();
            return waitThroughTries([&] { return !add->isLoading.get(); });
        };
        failNext(path);
        ASSERT_TRUE(confirmAndWait());
        ASSERT_TRUE(add->formViewModel->alertBannerViewModel.get()) << "a refusal is told";
        if (firstLandedLate) {
            armEveryTryLostTheFirstActedOnLate(platform.server(), path, tries);
        } else {
            platform.server().injectFault({.path = path, .count = tries, .cutConnection = true});
        }
        ASSERT_TRUE(confirmAndWait());
        EXPECT_FALSE(add->formViewModel->alertBannerViewModel.get()) << "the registry tells a lost answer";
        EXPECT_EQ(added, 0);
        add->formViewModel->store->update([](kestrova::NewExperience& e) { e.title = "Stagiaire data"; });
        ASSERT_TRUE(confirmAndWait());
        EXPECT_EQ(added, 1);
        EXPECT_TRUE(kestrova::WritesOnTheirWay::shared().unanswered(kestrova::currentSession()).empty())
            << "the correction settled the send it replaced: a quit keeps nothing of it";

        // The server logs a call once it has answered it, a moment after the app may have read the
        // answer; a held send is logged only once its handler is done, after the call that freed it.
        const std::size_t expected = 1 + tries + 1;
        ASSERT_TRUE(waitUntil([&] { return platform.server().requests(path).size() >= expected; }));
        auto sent = platform.server().requests(path);
        ASSERT_EQ(sent.size(), expected) << "the refusal, every try, then the correction";
        const auto keyOf = [](const auto& request) { return request.header("Idempotency-Key").value_or(""); };
        const auto titleOf = [](const auto& request) {
            return nlohmann::json::parse(request.body)["experience"]["title"].template get<std::string>();
        };
        const auto correction = std::find_if(sent.begin(), sent.end(), [&](const auto& r) { return titleOf(r) == "Stagiaire data"; });
        ASSERT_NE(correction, sent.end());
        std::set<std::string> firstKeys;
        for (const auto& request : sent) {
            if (&request != &*correction && &request != &sent[0]) firstKeys.insert(keyOf(request));
        }
        ASSERT_EQ(firstKeys.size(), 1u) << "every try carries one key";
        const std::string first = *firstKeys.begin();
        EXPECT_NE(first, keyOf(sent[0])) << "a refused create is over";
        EXPECT_NE(keyOf(*correction), first) << "a correction is a new write";
        EXPECT_FALSE(keyOf(*correction).empty());
        EXPECT_EQ(correction->header("Replaces-Idempotency-Key"), first);
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [&](const auto& r) { return titleOf(r) == "Stagiaire"; }), 1 + tries)
            << "no request carries the replaced body after the correction";

        const auto held = shelltest::awaitOnMainQueue(env().services->userProfile.getProfile(), mainQueue);
        ASSERT_TRUE(held);
        ASSERT_EQ(held->experiences.size(), 1u) << "one experience on the server";
        EXPECT_EQ(held->experiences[0].title, "Stagiaire data") << "as she last typed it";
        ASSERT_TRUE(waitUntil([&] { return sessionProfile().experiences.size() == 1; }));
        EXPECT_EQ(sessionProfile().experiences[0].title, "Stagiaire data");
        EXPECT_EQ(sessionProfile().experiences[0].id, held->experiences[0].id);

        // The next student starts from a profile without experience.
        ASSERT_TRUE(shelltest::awaitOnMainQueue(env().services->userProfile.deleteExperience(held->experiences[0].id), mainQueue));
    }
}

// She adds an experience, its answer is lost on every try after the server acted, she goes back and
// adds it again on a new form: the key belongs to the experience, so the server keeps it once and
// the list shows it at once. Another experience on a third form is another create.
TEST_F(EditingTest, TheSameExperienceAddedOnANewFormAfterALostAnswerIsStoredOnce) {
    signInAs(profiletest::kFreshEmail);
    const std::string path = profiletest::rpcPath(2, "UpsertExperience");
    const auto addOnNewForm = [&](const std::function<void(kestrova::NewExperience&)>& edit) {
        auto add = std::make_shared<kestrova::AddExperienceViewModel>();
        int added = 0;
        auto watch = add->didAddExperience.sink([&](reactive::Unit) { ++added; });
        fillValidExperience(*add);
        if (edit) add->formViewModel->store->update(edit);
        add->confirm();
        EXPECT_TRUE(waitThroughTries([&] { return !add->isLoading.get(); }));
        return added;
    };
    armEveryTryLostTheFirstActedOnLate(platform.server(), path, 4);
    EXPECT_EQ(addOnNewForm(nullptr), 0) << "every answer was lost";
    EXPECT_EQ(addOnNewForm(nullptr), 1);
    EXPECT_EQ(addOnNewForm([](kestrova::NewExperience& e) { e.title = "Analyste"; }), 1);

    const auto held = shelltest::awaitOnMainQueue(env().services->userProfile.getProfile(), mainQueue);
    ASSERT_TRUE(held);
    std::map<std::string, int> titles;
    for (const auto& experience : held->experiences) ++titles[experience.title];
    EXPECT_EQ(titles, (std::map<std::string, int>{{"Analyste", 1}, {"Stagiaire", 1}})) << "what the server holds";
    ASSERT_TRUE(waitUntil([&] { return sessionProfile().experiences.size() == 2; })) << "the list shows both without a relaunch";
    std::set<std::string> keys;
    for (const auto& request : platform.server().requests(path)) keys.insert(request.header("Idempotency-Key").value_or(""));
    EXPECT_EQ(keys.size(), 2u) << "one key per experience she meant";
}

// Every try of "Audit intern" loses its answer and the server carries it out only after the read
// she makes to check her profile (which therefore does not show it). The add form she opens next
// brings it back, told it may not have been saved: what she sends from it, changed, is a correction
// of it, so the server holds one experience, "Audit internship". Once that outcome is known a new
// form is empty and adds a second; so is one opened after a read that shows the lost create made.
TEST_F(EditingTest, AnExperienceWhoseEveryTryWasLostComesBackOnTheNextFormAndIsCorrectedThere) {
    const std::string path = profiletest::rpcPath(2, "UpsertExperience");
    const std::string kMayNotBeSaved = "This experience may not have been saved";
    const auto keyOf = [](const auto& request) { return request.header("Idempotency-Key").value_or(""); };
    const auto confirmAndWait = [&](kestrova::AddExperienceViewModel& add) {
        add.confirm();
        return waitThroughTries([&] { return !add.isLoading.get(); });
    };
    const auto heldTitles = [&] {
        const auto held = shelltest::awaitOnMainQueue(env().services->userProfile.getProfile(), mainQueue);
        std::multiset<std::string> titles;
        if (held) {
            for (const auto& experience : held->experiences) titles.insert(experience.title);
        }
        return titles;
    };
    for (const bool readShowsIt : {false, true}) {
        SCOPED_TRACE(readShowsIt ? "a read shows it made" : "the read came before the server acted");
        signInAs(profiletest::kFreshEmail);
        // The first try acts once her read has been answered, when the test lets it go, however long
        // the read takes; the later ones are cut before the server acts (a repeat of a keyed call it
        // had acted on would be answered).
        constexpr const char* kActsOnceRead = "/logos/schools/the-first-try-acts.png";
        platform.server().injectFault(
            {.path = path, .holdUntil = platformserver::Fault::Hold{kActsOnceRead, 1}, .actsAfterCut = true});
        platform.server().injectFault({.path = path, .count = 3, .cutConnection = true});
        const auto answeredBefore = platform.server().answers(path);
        auto first = std::make_shared<kestrova::AddExperienceViewModel>();
        EXPECT_FALSE(first->formViewModel->alertBannerViewModel.get());
        fillValidExperience(*first);
        first->formViewModel->store->update([](kestrova::NewExperience& e) { e.title = "Audit intern"; });
        ASSERT_TRUE(confirmAndWait(*first));
        EXPECT_EQ(platform.server().answers(path), answeredBefore) << "no try was carried out yet";
        first.reset();

        // She checks her profile: the read frees the tries, which the server carries out after it.
        bool read = false;
        kestrova::readProfileBack([&](bool) { read = true; });
        ASSERT_TRUE(waitUntil([&] { return read; }));
        EXPECT_TRUE(sessionProfile().experiences.empty()) << "the read came before the server acted";
        platform.server().countArrival(kActsOnceRead);
        ASSERT_TRUE(platform.server().waitForAnswers(path, answeredBefore + 1, std::chrono::seconds(30))) << "the first try was carried out";
        ASSERT_EQ(platform.server().requests(path).size(), 4u);
        const std::string lostKey = keyOf(platform.server().requests(path).at(0));
        ASSERT_FALSE(lostKey.empty());
        if (readShowsIt) {
            bool again = false;
            kestrova::readProfileBack([&](bool) { again = true; });
            // The read that shows it settles it on a later turn of the main queue than its answer.
            ASSERT_TRUE(waitUntil([&] {
                return again && sessionProfile().experiences.size() == 1 &&
                       kestrova::WritesOnTheirWay::shared().unanswered(kestrova::currentSession()).empty();
            })) << "shown made, it is kept no more";
            auto next = std::make_shared<kestrova::AddExperienceViewModel>();
            EXPECT_EQ(next->formViewModel->store->experience->title, "") << "its outcome is known: a new form";
            EXPECT_FALSE(next->formViewModel->alertBannerViewModel.get());
            fillValidExperience(*next);
            ASSERT_TRUE(confirmAndWait(*next));
            EXPECT_NE(keyOf(platform.server().requests(path).back()), lostKey);
            EXPECT_FALSE(platform.server().requests(path).back().header("Replaces-Idempotency-Key"));
            EXPECT_EQ(heldTitles(), (std::multiset<std::string>{"Audit intern", "Stagiaire"})) << "another experience she meant";
        } else {
            auto again = std::make_shared<kestrova::AddExperienceViewModel>();
            EXPECT_EQ(again->formViewModel->store->experience->title, "Audit intern") << "what she sent comes back";
            ASSERT_TRUE(again->formViewModel->alertBannerViewModel.get());
            EXPECT_NE(again->formViewModel->alertBannerViewModel.get()->message.find(kMayNotBeSaved), std::string::npos);
            EXPECT_FALSE(again->isConfirmButtonDisabled.get()) << "complete as she sent it";
            again->formViewModel->store->update([](kestrova::NewExperience& e) { e.title = "Audit internship"; });
            int added = 0;
            auto watch = again->didAddExperience.sink([&](reactive::Unit) { ++added; });
            ASSERT_TRUE(confirmAndWait(*again));
            EXPECT_EQ(added, 1);
            const auto correction = platform.server().requests(path).back();
            EXPECT_NE(keyOf(correction), lostKey) << "a correction is a new write";
            EXPECT_EQ(correction.header("Replaces-Idempotency-Key"), lostKey);
            EXPECT_EQ(heldTitles(), (std::multiset<std::string>{"Audit internship"})) << "one experience, as she last typed it";
            EXPECT_TRUE(kestrova::WritesOnTheirWay::shared().unanswered(kestrova::currentSession()).empty())
                << "the correction settled the create it replaced: a quit keeps nothing of it";

            auto next = std::make_shared<kestrova::AddExperienceViewModel>();
            EXPECT_EQ(next->formViewModel->store->experience->title, "") << "its outcome is known: a new form";
            EXPECT_FALSE(next->formViewModel->alertBannerViewModel.get());
            fillValidExperience(*next);
            ASSERT_TRUE(confirmAndWait(*next));
            EXPECT_FALSE(platform.server().requests(path).back().header("Replaces-Idempotency-Key"));
            EXPECT_EQ(heldTitles(), (std::multiset<std::string>{"Audit internship", "Stagiaire"})) << "a second experience";
        }
        // The next round's student starts from a profile without experience.
        const auto held = shelltest::awaitOnMainQueue(env().services->userProfile.getProfile(), mainQueue);
        ASSERT_TRUE(held);
        for (const auto& experience : held->experiences) {
            ASSERT_TRUE(shelltest::awaitOnMainQueue(env().services->userProfile.deleteExperience(experience.id), mainQueue));
        }
        platform.server().clearRequestLog();
    }
}

TEST_F(EditingTest, AFailedUpdateKeepsTheScreenAndTheListFollowsTheSession) {
    auto student = signInAs(testsupport::kDemoEmail);
    ASSERT_EQ(student.experiences.size(), 2u);
    kestrova::ExperiencesListViewModel list;
    std::vector<kestrova::ExperiencesListViewModel::Navigation> requests;
    auto watch = list.navigation.sink([&](const kestrova::ExperiencesListViewModel::Navigation& n) { requests.push_back(n); });
    ASSERT_EQ(list.experiences.get().size(), 2u);
    EXPECT_EQ(list.experiences.get()[0].id, student.experiences[0].id) << "the profile's order";
    list.experiences.get()[1].didSelectExperience(list.experiences.get()[1].experience);
    list.add();
    ASSERT_EQ(requests.size(), 2u);
    using Navigation = kestrova::ExperiencesListViewModel::Navigation;
    EXPECT_EQ(std::get<Navigation::Update>(requests[0].value).experience.id, student.experiences[1].id);
    EXPECT_TRUE(std::holds_alternative<Navigation::Add>(requests[1].value));

    auto edit = std::make_shared<kestrova::EditExperienceViewModel>(student.experiences[0]);
    int finished = 0;
    auto done = edit->didFinishEdit.sink([&](const kestrova::UserProfile&) { ++finished; });
    EXPECT_TRUE(edit->isDoneButtonDisplayed.get());
    edit->formViewModel->store->update([](kestrova::NewExperience& e) { e.title = "Responsable"; });
    failNext(profiletest::rpcPath(2, "UpsertExperience"));
    edit->updateExperience();
    ASSERT_TRUE(waitUntil([&] { return !edit->updateExperienceIsLoading.get(); }));
    ASSERT_TRUE(edit->formViewModel->alertBannerViewModel.get());
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(edit->formViewModel->store->experience->title, "Responsable") << "the changes stay";
    edit->updateExperience();
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    EXPECT_FALSE(edit->formViewModel->alertBannerViewModel.get());
    EXPECT_EQ(list.experiences.get()[0].experienceItemViewModel.title, "Responsable") << "the list follows the session";
}

// She confirms the deletion while the update of the same experience is being sent again (its first
// try cut before the server acted): the deletion is never dropped. It leaves once the update has
// ended, after it on the server; the screen waits for it instead of closing on the update.
TEST_F(EditingTest, ADeletionConfirmedWhileItsUpdateIsSentAgainLeavesAfterIt) {
    auto student = signInAs(testsupport::kDemoEmail);
    ASSERT_EQ(student.experiences.size(), 2u);
    auto edit = std::make_shared<kestrova::EditExperienceViewModel>(student.experiences[0]);
    std::vector<kestrova::UserProfile> finished;
    auto done = edit->didFinishEdit.sink([&](const kestrova::UserProfile& profile) { finished.push_back(profile); });
    edit->formViewModel->store->update([](kestrova::NewExperience& e) { e.title = "Responsable"; });
    const auto upsert = profiletest::rpcPath(2, "UpsertExperience");
    const auto deletion = profiletest::rpcPath(2, "DeleteExperience");
    platform.server().injectFault({.path = upsert, .cutConnection = true});
    edit->updateExperience();
    // The app's clock stands still until the test moves it: the second try waits.
    ASSERT_TRUE(platform.server().waitForArrivals(upsert, 1, std::chrono::seconds(30)));
    ASSERT_TRUE(edit->updateExperienceIsLoading.get()) << "the update is on its way";
    edit->confirmDelete();
    EXPECT_TRUE(edit->deleteExperienceIsLoading.get()) << "the deletion shows as on its way";
    EXPECT_TRUE(platform.server().requests(deletion).empty()) << "never ahead of the update";

    ASSERT_TRUE(waitThroughTries([&] { return !edit->isLoading(); }));
    ASSERT_EQ(platform.server().requests(deletion).size(), 1u) << "the deletion she confirmed was sent";
    EXPECT_EQ(platform.server().requests(upsert).size(), 2u);
    ASSERT_EQ(finished.size(), 1u) << "the screen closes once, on the deletion";
    EXPECT_EQ(finished[0].experiences.size(), 1u);
    EXPECT_FALSE(edit->formViewModel->alertBannerViewModel.get());
    const auto held = shelltest::awaitOnMainQueue(env().services->userProfile.getProfile(), mainQueue);
    ASSERT_TRUE(held);
    ASSERT_EQ(held->experiences.size(), 1u) << "what the server holds";
    EXPECT_EQ(held->experiences[0].id, student.experiences[1].id);
}

// Only the company changes, and no try of the update is answered (each cut before the server acts):
// a read of her profile that matches on the kind, title and dates is not the update, so the screen
// is not closed as on a success; the edit stays, the registry keeps the write as unknown, and the
// server still holds the old company.
TEST_F(EditingTest, AnUpdateNoTryOfWhichWasAnsweredIsNeverTakenForDoneByAPartialRead) {
    auto student = signInAs(testsupport::kDemoEmail);
    ASSERT_FALSE(student.experiences.empty());
    const auto before = student.experiences[0];
    auto& writes = kestrova::WritesOnTheirWay::shared();
    const auto keptBefore = writes.unanswered(kestrova::currentSession()).size();
    auto edit = std::make_shared<kestrova::EditExperienceViewModel>(before);
    int finished = 0;
    auto done = edit->didFinishEdit.sink([&](const kestrova::UserProfile&) { ++finished; });
    edit->formViewModel->store->update([](kestrova::NewExperience& e) { e.organization = kestrova::Organization{"Ateliers Verdier", std::nullopt}; });
    const auto path = profiletest::rpcPath(2, "UpsertExperience");
    platformserver::Fault cut;
    cut.path = path;
    cut.count = 8;
    cut.cutConnection = true;
    platform.server().injectFault(cut);
    edit->updateExperience();
    ASSERT_TRUE(waitThroughTries([&] { return !edit->updateExperienceIsLoading.get(); }));
    EXPECT_EQ(platform.server().requests(path).size(), 4u) << "sent again until the tries ran out";
    EXPECT_EQ(finished, 0) << "closed as if the server held the new company";
    EXPECT_EQ(edit->formViewModel->store->experience->organization->name, "Ateliers Verdier") << "the edit stays";
    const auto kept = writes.unanswered(kestrova::currentSession());
    ASSERT_EQ(kept.size(), keptBefore + 1) << "its outcome is not known: a quit keeps it";
    EXPECT_TRUE(kept.back().left);
    const auto profile = kestrova::signedInProfile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->experiences[0].organization.name, before.organization.name) << "the list shows what the server holds";
    writes.dropped(kept.back().id);
}

// A profile write no try of which was answered (each cut before the server acts, or the first cut
// and the others answered 503, which says nothing of the write): the registry
// tells her once that her profile may not have been saved, "could not be checked" only when no read
// of the server answered; the screen gives her the controls back, with what she typed, and tells no
// failure of its own.
TEST_F(EditingTest, AProfileWriteNoTryOfWhichWasAnsweredIsToldOnceByTheRegistry) {
    // The profile's update and the experience's writes, a new one's included, are read back, and the
    // read answers without them.
    const char* const kNotShownYet =
        "The connection was lost before your change to your profile was confirmed, and it does not show yet: it may not "
        "have been saved. Check your profile in a moment.";
    struct Write {
        const char* name;
        std::string path;
        const char* notice;
        // Sends the write; the check that the screen is hers again, showing no failure of its own.
        std::function<std::function<void()>()> send;
    };
    const auto student = signInAs(testsupport::kDemoEmail);
    ASSERT_FALSE(student.experiences.empty());
    std::shared_ptr<void> model;
    std::function<bool()> settled;
    const std::vector<Write> writes{
        {"profile update", profiletest::rpcPath(1, "UpdateProfile"), kNotShownYet,
         [&] {
             auto form = editForm();
             model = form;
             form->state.get()->lastName.set("Roussel-Vidal");
             form->save();
             settled = [form] { return !form->isLoading.get(); };
             return std::function<void()>([form] {
                 EXPECT_FALSE(form->errorBannerViewModel.get());
                 EXPECT_EQ(form->state.get()->lastName.get(), "Roussel-Vidal") << "what she typed stays";
                 EXPECT_TRUE(form->state.get()->updateProfileForm()) << "Save is hers again";
             });
         }},
        {"experience added", profiletest::rpcPath(2, "UpsertExperience"), kNotShownYet,
         [&] {
             auto add = std::make_shared<kestrova::AddExperienceViewModel>();
             model = add;
             fillValidExperience(*add);
             add->confirm();
             settled = [add] { return !add->isLoading.get(); };
             return std::function<void()>([add] {
                 EXPECT_FALSE(add->formViewModel->alertBannerViewModel.get());
                 EXPECT_EQ(add->formViewModel->store->experience->title, "Stagiaire");
                 EXPECT_FALSE(add->isConfirmButtonDisabled.get());
             });
         }},
        {"experience updated", profiletest::rpcPath(2, "UpsertExperience"), kNotShownYet,
         [&] {
             auto edit = std::make_shared<kestrova::EditExperienceViewModel>(student.experiences[0]);
             model = edit;
             edit->formViewModel->store->update([](kestrova::NewExperience& e) { e.title = "Responsable"; });
             edit->updateExperience();
             settled = [edit] { return !edit->updateExperienceIsLoading.get(); };
             return std::function<void()>([edit] {
                 EXPECT_FALSE(edit->formViewModel->alertBannerViewModel.get());
                 EXPECT_EQ(edit->formViewModel->store->experience->title, "Responsable");
             });
         }},
        {"experience deleted", profiletest::rpcPath(2, "DeleteExperience"), kNotShownYet,
         [&] {
             auto edit = std::make_shared<kestrova::EditExperienceViewModel>(student.experiences[0]);
             model = edit;
             edit->confirmDelete();
             settled = [edit] { return !edit->deleteExperienceIsLoading.get(); };
             return std::function<void()>([edit] { EXPECT_FALSE(edit->formViewModel->alertBannerViewModel.get()); });
         }},
    };
    // Every try cut; or the first, and the server says nothing of the others (a server restarting):
    // no answer about the write either, so no refusal.
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> faults{
        {"every try cut", [&](const std::string& path) { platform.server().injectFault({.path = path, .count = 4, .cutConnection = true}); }},
        {"cut, then 503",
         [&](const std::string& path) {
             platform.server().injectFault({.path = path, .cutConnection = true});
             platform.server().injectFault({.path = path, .count = 3, .status = 503, .body = R"({"code":14,"message":"unavailable"})"});
         }},
    };
    showRoot();
    for (const auto& [how, arm] : faults) {
        for (const auto& write : writes) {
            SCOPED_TRACE(std::string(write.name) + ", " + how);
            platform.server().clearRequestLog();
            arm(write.path);
            const auto check = write.send();
            ASSERT_TRUE(waitThroughTries([&] { return settled() && !driver.topLayer().message.empty(); }));
            EXPECT_EQ(driver.topLayer().message, write.notice);
            EXPECT_EQ(platform.server().requests(write.path).size(), 4u) << "sent again until the tries ran out";
            check();
            driver.answerAlert("OK");
            EXPECT_NE(driver.topLayer().message, write.notice) << "told once";
        }
    }
    EXPECT_EQ(sessionProfile().lastName, student.lastName) << "what the server holds";
    EXPECT_EQ(sessionProfile().experiences.size(), student.experiences.size());
}

// She adds an experience identical to one on her profile (the same internship), and every try is
// cut before the server acts: the one she had is not what this create made. Her profile is read
// back, she is told it may not have been saved, the next form brings it back, and sent again it is
// stored once, under the same key.
TEST_F(EditingTest, AnAdditionIdenticalToAnExperienceSheHasIsNeverSettledByThatOne) {
    signInAs(profiletest::kFreshEmail);
    showRoot();
    const auto path = profiletest::rpcPath(2, "UpsertExperience");
    const auto read = profiletest::rpcPath(1, "GetProfile");
    const auto first = std::make_shared<kestrova::AddExperienceViewModel>();
    fillValidExperience(*first);
    first->confirm();
    ASSERT_TRUE(waitUntil([&] { return !first->isLoading.get(); }));
    ASSERT_EQ(sessionProfile().experiences.size(), 1u);

    auto add = std::make_shared<kestrova::AddExperienceViewModel>();
    EXPECT_FALSE(add->formViewModel->alertBannerViewModel.get()) << "a new form";
    int added = 0;
    auto watch = add->didAddExperience.sink([&](reactive::Unit) { ++added; });
    fillValidExperience(*add);
    platform.server().clearRequestLog();
    platform.server().injectFault({.path = path, .count = 4, .cutConnection = true});
    add->confirm();
    ASSERT_TRUE(waitThroughTries([&] { return !add->isLoading.get() && !driver.topLayer().message.empty(); })) << driver.screenText();
    EXPECT_EQ(platform.server().requests(path).size(), 4u);
    EXPECT_GE(platform.server().requests(read).size(), 1u) << "her profile was read back";
    EXPECT_EQ(driver.topLayer().message,
              "The connection was lost before your change to your profile was confirmed, and it does not show yet: it may not "
              "have been saved. Check your profile in a moment.");
    driver.answerAlert("OK");
    EXPECT_EQ(added, 0) << "not taken for made";
    ASSERT_TRUE(kestrova::CreateKeys::shared().latestUnknown(kestrova::CreateKind::experience)) << "its outcome is unknown";

    const auto again = std::make_shared<kestrova::AddExperienceViewModel>();
    EXPECT_TRUE(again->formViewModel->alertBannerViewModel.get()) << "the form brings the create back";
    EXPECT_EQ(again->formViewModel->store->experience->title, "Stagiaire");
    again->confirm();
    ASSERT_TRUE(waitThroughTries([&] { return !again->isLoading.get(); }));
    const auto held = shelltest::awaitOnMainQueue(env().services->userProfile.getProfile(), mainQueue);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->experiences.size(), 2u) << "the one she had, and this one stored once";
    const auto sent = platform.server().requests(path);
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent.back().header("Idempotency-Key"), sent.front().header("Idempotency-Key")) << "the same create";
    EXPECT_FALSE(kestrova::CreateKeys::shared().latestUnknown(kestrova::CreateKind::experience).has_value());
}

TEST_F(EditingTest, ScrollingThePickersListsAndTheEditScreenPutsTheKeyboardAway) {
    const auto student = signInAs(testsupport::kDemoEmail);
    ASSERT_FALSE(student.experiences.empty());
    struct Screen {
        std::string name;
        std::function<views::Node()> make;
        std::string typed;
    };
    const std::vector<Screen> screens = {
        {"the country picker", [] { return kestrova::makeCountryPickerSheet(std::make_shared<kestrova::CountryPickerViewModel>("FR")); }, "a"},
        {"the organisation suggestions",
         [] {
             return views::Node(kestrova::OrganizationsAutoCompleteViewContainer{})
                 .environmentObject(std::make_shared<kestrova::OrganizationsAutoCompleteViewModel>());
         },
         "calypso"},
        {"the edit-experience screen",
         [&student] {
             return views::Node(kestrova::EditExperienceViewContainer{})
                 .environmentObject(std::make_shared<kestrova::EditExperienceViewModel>(student.experiences[0]));
         },
         "Analyste"},
    };
    for (const auto& screen : screens) {
        auto hosting = views::UIHostingController::make(screen.make());
        // A window of four rows: the three suggestions and their dividers are more than a screen.
        hosting->host()->lazyWindowRows = 4;
        show(hosting);
        auto bars = driver.findKind("UISearchBar");
        driver.type(bars.empty() ? driver.get("experience_form_view_title") : bars[0], screen.typed);
        mainQueue.advance(0.31);
        ASSERT_TRUE(waitUntil([&] { return screen.typed != "calypso" || driver.exists("Calypso Bank"); })) << screen.name;
        ASSERT_TRUE(ui::Keyboard::shared().isVisible()) << screen.name;
        driver.scroll("down");
        EXPECT_FALSE(ui::Keyboard::shared().isVisible()) << screen.name;
        ui::Keyboard::shared().reset();
    }
}
