// The sign-up profile form: which fields each sign-up shows, when the form is complete, the body
// it sends, its pickers, and what the sign-up button's three operations end in.
#include <chrono>
#include <functional>
#include <utility>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "AccountService/AccountService.h"
#include "UserProfileService/UserProfileService.h"
#include "clients/Localization/Localization.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "app/onboarding/SignupProfilViewModel.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "services/Services/Services.h"
#include "tests/app/onboarding/SignupTestSupport.h"
#include "tests/support/AnalyticsRecorder.h"
#include "tests/support/AppEnvironmentFixture.h"
#include "tests/support/SignedInScreenFixture.h"
#include "tests/support/ToldOnce.h"
#include "clients/KeychainClient/KeychainClient.h"
#include "NetworkKit/Network.h"
#include "tools/platform-server/PlatformServer.h"

namespace {

using kestrova::SignupProfilViewModel;
using kestrova::SignupType;
using Nav = SignupProfilViewModel::SignupNavigation;
using signuptest::school;

// The default operation of form(), and so the address that the body, the stored e-mail key and the
// validation screen's check are compared with. Tests that create accounts in a loop pass their own
// credentials instead.
const kestrova::Credentials kCredentials{"new.student@example.test", "New-Student-2024"};
const kestrova::StudyLevel kLevel{*foundation::UUID::fromString("5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c04"), "Master 1", "BAC_PLUS_4"};
// Two courses that differ in name and in the last digit of their ids, so a test can tell a list in
// the order chosen from the same list reversed.
const kestrova::Course kCourseA{*foundation::UUID::fromString("c1a0e6d2-7b45-4f19-8d3e-5a6b7c8d9e11"), "A"};
const kestrova::Course kCourseB{*foundation::UUID::fromString("c1a0e6d2-7b45-4f19-8d3e-5a6b7c8d9e12"), "B"};

// Builds forms whose navigation events are gathered in one vector, and reads their outcome through
// the model's observable values. A typical test goes through form(), fill(), a tap on the button
// and waitForEnd(), then looks at navigations, the banner and the requests the local server
// logged. The vector is shared by the forms of a test, so loops clear it before each row.
class SignUpFormTest : public testsupport::AppEnvironmentTest {
protected:
    // The recorder exists by now, because default member initializers run before the constructor's
    // body. The test and the environment share the same object, so what the app tracks can be read
    // back here.
    SignUpFormTest() { env().analytics = tracking; }

    std::shared_ptr<SignupProfilViewModel> form(SignupType type, SignupProfilViewModel::OperationType operation = kCredentials) {
        auto model = SignupProfilViewModel::make(std::move(type), std::move(operation));
        // Subscribed before the form is handed out, so an event sent during the first tap is
        // caught too. The bag holds the subscription, which lets a test release its model while
        // the sink stays in place.
        model->navigation.sink([this](Nav navigation) { navigations.push_back(navigation); }).store(subscriptions);
        return model;
    }
    // Every value a complete form needs, the school's terms included.
    static void fill(SignupProfilViewModel& model) {
        // Chooses neither a course nor a country. A school that shows the course field therefore
        // stays incomplete until the caller adds a course, and the country must come from the
        // school or the configuration.
        auto& state = *model.signupInformations;
        state.firstname.set("Léa");
        state.lastname.set("Fontaine");
        // The argument's type picks the overload of update(): a 64-bit integer is the year, a
        // StudyLevel the level, a vector of courses the courses. The braces keep the literal from
        // being taken as a plain int.
        model.update(std::int64_t{2027});
        model.update(kLevel);
        state.kestrovaTermsAndConditionsAccepted.set(true);
        state.schoolTermsAndConditionsAccepted.set(true);
    }
    bool logged(const std::string& message) const {
        // Held in one local so that both iterators belong to the same list. The match is on the
        // whole message, so a log line with extra text doesn't count.
        const auto messages = probe.logs->messages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    std::string bannerText(const SignupProfilViewModel& model) const {
        // An absent banner becomes a readable word instead of a dereferenced empty optional, so
        // the result can also be streamed into the message of another failed check.
        return model.bannerConfiguration.get() ? model.bannerConfiguration.get()->message : std::string("(none)");
    }
    void waitForEnd(const SignupProfilViewModel& model) {
        // Needs isLoading to be true already when it is called, otherwise it returns at once with
        // nothing finished. A fatal assertion leaves only the function it stands in: after a
        // timeout the test is marked failed, but the caller's next lines still run.
        ASSERT_TRUE(mainQueue.runUntil([&] { return !model.isLoading.get(); }, 30));
    }

    std::shared_ptr<testsupport::AnalyticsRecorder> tracking = std::make_shared<testsupport::AnalyticsRecorder>();
    std::vector<Nav> navigations;
    // Declared after navigations, hence destroyed before it: members go in reverse order, and the
    // stored sinks write into that vector through this.
    reactive::SubscriptionBag subscriptions;
};

TEST_F(SignUpFormTest, EachSignUpShowsItsFieldsAndIsCompleteWhenItsRulesHold) {
    // What is spoiled once the form has been filled completely. The exception is noCourse, which
    // withholds a step, since fill() doesn't choose a course in the first place.
    enum Fill { complete, noCourse, badFirstName, emptyLastName, noSchoolTerms, noTerms, noYear, noLevel };
    struct Case {
        const char* name;
        SignupType type;
        // The fields the sign-up is expected to show. The first flag also steers the loop: a
        // course is chosen just for forms that show the field, so a complete public school form is
        // checked with none.
        bool courses, schoolTerms, country;
        Fill fill;
        bool valid;
    };
    const auto selfTaught = SignupType::selfTaught();
    const auto publicWithCourses = SignupType::school(school("Public", {.hasCourses = true}));
    // These two schools differ from the public one by their intranet, which brings the school's
    // terms. The course field needs the intranet and a catalogue together; the country picker is
    // hidden for the centre that has a country and shown for the one built without.
    const auto centreWithCourses = SignupType::school(school("Centre", {.intranet = true, .hasCourses = true}));
    const auto centreWithoutCourses = SignupType::school(school("Centre", {.intranet = true, .country = std::nullopt}));
    const std::vector<Case> cases = {
        {"self-taught", selfTaught, false, false, true, complete, true},
        {"self-taught needs a year", selfTaught, false, false, true, noYear, false},
        {"self-taught needs a level", selfTaught, false, false, true, noLevel, false},
        // A school whose course field is hidden needs no course, whatever its catalogue.
        {"public school with courses, none chosen", publicWithCourses, false, false, true, noCourse, true},
        {"career centre with courses, none chosen", centreWithCourses, true, true, false, noCourse, false},
        {"career centre with courses", centreWithCourses, true, true, false, complete, true},
        {"career centre, school terms refused", centreWithCourses, true, true, false, noSchoolTerms, false},
        {"career centre without courses", centreWithoutCourses, false, true, true, noCourse, true},
        {"a name starting with a digit", selfTaught, false, false, true, badFirstName, false},
        {"an empty name", publicWithCourses, false, false, true, emptyLastName, false},
        {"the platform's terms refused", selfTaught, false, false, true, noTerms, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = form(c.type);
        EXPECT_EQ(model->shouldDisplayCoursesSelection, c.courses);
        EXPECT_EQ(model->shouldDisplaySchoolTermsAndConditions, c.schoolTerms);
        EXPECT_EQ(model->shouldDisplayCountryPicker, c.country);
        // Has to be read before fill(), which sets the same value to true. A form without the
        // school's terms starts with them accepted, or a box the student can't see would keep it
        // incomplete.
        EXPECT_EQ(model->signupInformations->schoolTermsAndConditionsAccepted.get(), !c.schoolTerms) << "hidden terms count as accepted";
        auto& state = *model->signupInformations;
        fill(*model);
        if (c.courses && c.fill != noCourse) model->update(std::vector<kestrova::Course>{kCourseA});
        // The spoiling steps come after fill(), which would otherwise overwrite them with good
        // values. One rule is broken per row, so an unexpected result points at that rule.
        if (c.fill == badFirstName) state.firstname.set("2Léa");
        if (c.fill == emptyLastName) state.lastname.set("");
        if (c.fill == noSchoolTerms) state.schoolTermsAndConditionsAccepted.set(false);
        if (c.fill == noTerms) state.kestrovaTermsAndConditionsAccepted.set(false);
        if (c.fill == noYear) state.graduationYear.set(std::nullopt);
        if (c.fill == noLevel) state.studyLevel.set(std::nullopt);
        // formType() gives an empty optional as long as a rule fails, and the body to send once
        // they hold. That one value stands for both completeness and content.
        EXPECT_EQ(state.formType().has_value(), c.valid);
    }
}

TEST_F(SignUpFormTest, TheBodyCarriesWhatWasChosenAndSelfTaughtStandsForItsFixedSchool) {
    auto selfTaught = form(SignupType::selfTaught());
    fill(*selfTaught);
    // The optional is dereferenced without a check, so the form must be complete here. std::get
    // throws if the operation led to another kind of body than a new account's.
    auto body = std::get<kestrova::SignUpForm>(*selfTaught->signupInformations->formType());
    EXPECT_EQ(body.schoolId, "2876");
    EXPECT_EQ(body.termsOfService, "1");
    EXPECT_EQ(body.studyLevelId, kLevel.id);
    EXPECT_EQ(body.yearOfGraduation, 2027);
    EXPECT_EQ(body.email, kCredentials.email);
    // The self-taught sign-up has no school object to take identifiers from, yet both the id in
    // the body and this UUID are set. For a real school the same two values come from the school,
    // as checked further down.
    EXPECT_EQ(selfTaught->schoolUuid().uuidString(), "85AD337B-BDB9-4823-85FD-FB118BC80263");
    EXPECT_EQ(selfTaught->schoolTermsAndConditions, "");

    const auto centre = school("Lyon Career Centre", {.intranet = true, .hasCourses = true});
    auto model = form(SignupType::school(centre));
    fill(*model);
    // The order given here is kept twice: the names are joined with a bar for the field's text,
    // and the ids go into the body in the same sequence.
    model->update(std::vector<kestrova::Course>{kCourseA, kCourseB});
    EXPECT_EQ(model->courseValue.get(), "A | B");
    body = std::get<kestrova::SignUpForm>(*model->signupInformations->formType());
    EXPECT_EQ(body.schoolId, centre.id);
    EXPECT_EQ(body.courseIds, (std::vector<foundation::UUID>{kCourseA.id, kCourseB.id}));
    EXPECT_EQ(model->schoolTermsAndConditions, "I accept that Lyon Career Centre sees my profile and my applications.");
    EXPECT_EQ(model->schoolUuid(), centre.uuid);

    // Same school, other operation: the operation alone turns the body into an account completion.
    // It also brings the first name it knows into the form and hides the back button.
    auto connect = form(SignupType::school(centre), kestrova::UserInfoConnect{"Lina", "Perrin", std::nullopt});
    EXPECT_EQ(connect->signupInformations->firstname.get(), "Lina");
    EXPECT_TRUE(connect->shouldHideBackButton);
    // Replaces the name that came with the operation, which is why the prefilled value is checked
    // before this line.
    fill(*connect);
    connect->update(std::vector<kestrova::Course>{kCourseA});
    EXPECT_TRUE(std::holds_alternative<kestrova::CompleteAccountForm>(*connect->signupInformations->formType()));
    EXPECT_FALSE(model->shouldHideBackButton);
}

TEST_F(SignUpFormTest, TheStudyCountryComesFromTheSchoolOrTheConfigurationAndALevelBelongsToItsCountry) {
    // The configured country differs from the school's on purpose. The centre must still show FR,
    // which proves the school's own country wins, while the self-taught form falls back to BE.
    env().services->config.getCountryIsoCode = [] { return std::optional<std::string>("BE"); };
    auto centre = form(SignupType::school(school("Centre", {.intranet = true})));
    ASSERT_TRUE(centre->studyCountry.get());
    EXPECT_EQ(centre->studyCountry.get()->code, "FR");
    EXPECT_FALSE(centre->shouldDisableStudyLevel.get());
    auto selfTaught = form(SignupType::selfTaught());
    EXPECT_EQ(selfTaught->studyCountry.get()->code, "BE");

    // Replaced before the next form is made, which then finds no country in either source. Without
    // one, the level field is disabled and asking for its picker opens no sheet.
    env().services->config.getCountryIsoCode = [] { return std::optional<std::string>(); };
    auto nowhere = form(SignupType::selfTaught());
    EXPECT_FALSE(nowhere->studyCountry.get());
    EXPECT_TRUE(nowhere->shouldDisableStudyLevel.get());
    nowhere->openStudyLevelPicker();
    EXPECT_FALSE(nowhere->sheet.get()) << "no country, no level picker";

    nowhere->openCountryPicker();
    ASSERT_TRUE(nowhere->sheet.get());
    // Choosing a value does two things the next lines rely on: it closes the open sheet, and it
    // unlocks the level field because a country is now known.
    nowhere->update(kestrova::StudyCountry{"FR", "France", false});
    EXPECT_FALSE(nowhere->sheet.get());
    EXPECT_FALSE(nowhere->shouldDisableStudyLevel.get());
    nowhere->update(kLevel);
    EXPECT_EQ(nowhere->studyLevel.get(), "Master 1");
    // The level was chosen under FR. Moving to BE has to clear both the shown text and the stored
    // value: if the stored one stayed, the form would count as complete with a level of the former
    // country.
    nowhere->update(kestrova::StudyCountry{"BE", "Belgium", false});
    EXPECT_EQ(nowhere->studyLevel.get(), "");
    EXPECT_FALSE(nowhere->signupInformations->studyLevel.get()) << "another country asks for the level again";

    nowhere->openCoursePicker();
    EXPECT_FALSE(nowhere->sheet.get()) << "a self-taught student has no courses";
    nowhere->openStudyLevelPicker();
    ASSERT_TRUE(nowhere->sheet.get());
    // The sheet is a variant of shared view models, so the alternative it holds tells which picker
    // was opened. It opens this time because the country is BE.
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<kestrova::StudyLevelPickerViewModel>>(*nowhere->sheet.get()));
}

TEST_F(SignUpFormTest, ALegacyAccountKeepsItsYearWhenTheWheelShows) {
    auto model = form(SignupType::school(school("Lyon", {})), signuptest::profile(false, 2024));
    EXPECT_EQ(model->graduationYearValue.get(), "2024");
    EXPECT_EQ(model->courseValue.get(), "A | B");
    EXPECT_EQ(model->signupInformations->firstname.get(), "Camille");
    EXPECT_TRUE(model->shouldHideBackButton);
    // Showing the wheel reports its selected row, as the field gains focus.
    auto& wheel = *model->graduationYearPickerViewModel;
    // Feeds the wheel its own selected row, as gaining focus does. With an account of 2024 the row
    // must lead back to 2024; a wheel resting on the current year would overwrite the account's
    // year although nothing was chosen.
    wheel.didSelect(wheel.selectedRow(0), 0);
    EXPECT_EQ(model->graduationYearValue.get(), "2024");
    EXPECT_EQ(model->signupInformations->graduationYear.get(), 2024);

    auto fresh = form(SignupType::selfTaught());
    EXPECT_EQ(fresh->graduationYearValue.get(), "");
    auto& freshWheel = *fresh->graduationYearPickerViewModel;
    freshWheel.didSelect(freshWheel.selectedRow(0), 0);
    // The field is empty until the wheel reports. The years run down from ten years ahead, so
    // index 10 is the current year, whatever the date on which the test runs.
    EXPECT_EQ(fresh->graduationYearValue.get(), std::to_string(freshWheel.items[10])) << "a new form starts on the current year";
}

TEST_F(SignUpFormTest, TheYearWheelOffersSixtyOneYearsDownFromTenYearsAhead) {
    // Dates count seconds from the start of 2001: fifteen years lead to 2016, and 200 more days to
    // July, far enough from New Year for a time zone not to change the year. It is set before the
    // wheel is built, as the years are derived from it.
    env().date = [] { return foundation::Date(15.0 * 365.25 * 86400 + 200 * 86400); };  // mid-2016
    kestrova::GraduationYearPickerViewModel wheel(std::nullopt);
    // With 2016 as the current year, the first row is 2016 + 10 = 2026 and the last 2026 - 60 =
    // 1966, both included, which makes 61 rows.
    ASSERT_EQ(wheel.items.size(), 61u);
    EXPECT_EQ(wheel.items.front(), 2026);
    EXPECT_EQ(wheel.items.back(), 1966);
    // Row 10 gives 2026 - 10 = 2016. The second argument, 5, has no effect on the title.
    EXPECT_EQ(wheel.title(10, 5), "2016");
    // A year inside the range selects its distance from 2026: 0 for 2026, 60 for 1966. One year
    // beyond either end, 2027 or 1965, falls back to row 10, the current year, instead of an index
    // outside the list.
    for (const auto& [year, row] : std::vector<std::pair<std::int64_t, int>>{{2026, 0}, {1966, 60}, {2027, 10}, {1965, 10}}) {
        EXPECT_EQ(kestrova::GraduationYearPickerViewModel(year).selectedRow(0), row) << year;
    }
    std::vector<std::int64_t> years;
    wheel.selectedItem.sink([&](std::int64_t year) { years.push_back(year); }).store(subscriptions);
    wheel.didSelect(3, 0);
    wheel.didSelect(3, 0);
    // Row 3 is 2026 - 3 = 2023. Two values and no more show that subscribing replays nothing and
    // that choosing the same row again is still reported.
    EXPECT_EQ(years, (std::vector<std::int64_t>{2023, 2023}));
    EXPECT_EQ(wheel.selectedRow(0), 3);
}

// ---- Submission, against the local platform

TEST_F(SignUpFormTest, ANewAccountWaitsForItsAddressAndAnIncompleteFormSendsNothing) {
    env().services->config.getCountryIsoCode = [] { return std::optional<std::string>("FR"); };
    auto model = form(SignupType::selfTaught());
    model->signupButtonTapped();
    EXPECT_FALSE(model->isLoading.get()) << "an incomplete form does nothing";
    EXPECT_TRUE(platform.server().requests("/kestrova.mobile.v1/MobileService/SignUp").empty());

    fill(*model);
    model->signupButtonTapped();
    // Loading must start within the tap itself, before the main queue runs. waitForEnd() depends
    // on it, and so does the check above that an incomplete form didn't start.
    EXPECT_TRUE(model->isLoading.get());
    waitForEnd(*model);
    ASSERT_EQ(navigations, std::vector<Nav>{Nav::emailValidation()}) << bannerText(*model);
    EXPECT_FALSE(model->bannerConfiguration.get());
    // Stored for the screen that follows, which is reached with no profile loaded and so has no
    // other place in this test to take the address from.
    EXPECT_EQ(env().userDefaults->getString(kestrova::KeyValueStorage::Key::currentUserEmail), kCredentials.email)
        << "the validation screen names the new address";
    // Reads the JSON as it reached the server, so the key names of the wire format are covered as
    // well as the form's values. The navigation check above guards back(), which needs at least
    // one logged request.
    const auto body = nlohmann::json::parse(platform.server().requests("/kestrova.mobile.v1/MobileService/SignUp").back().body);
    EXPECT_EQ(body["school_id"], "2876");
}

TEST_F(SignUpFormTest, EachRefusalOfTheAccountCreationShowsItsMessage) {
    struct Case {
        const char* name;
        std::string path;
        int status;
        std::string body;
        const char* banner;
        const char* log;
    };
    const std::string signUp = "/kestrova.mobile.v1/MobileService/SignUp";
    const auto refusal = [](const char* code) {
        // The details value is a list with one object in it, hence the extra pair of braces. For
        // the code base it reads [{"code": "base", "description": "no"}].
        return nlohmann::json{{"error", "Validation failed"}, {"details", {{{"code", code}, {"description", "no"}}}}}.dump();
    };
    // The code base has a message of its own; the other codes and a plain 500 share the general
    // one. The last row lets the creation through and fails the web session after it, and is the
    // one row that must also leave a log line.
    const std::vector<Case> cases = {
        {"address taken", signUp, 422, refusal("base"), "This e-mail address is already used by another account.", nullptr},
        {"password", signUp, 422, refusal("password"), "Something went wrong. Please try again.", nullptr},
        {"year", signUp, 422, refusal("year_of_graduation"), "Something went wrong. Please try again.", nullptr},
        {"server down", signUp, 500, "{}", "Something went wrong. Please try again.", nullptr},
        {"web session refused", "/api/mobile/v3/token_to_session", 500, "{}", "Something went wrong. Please try again.",
         "Fail to transform connect token to session"},
    };
    int accounts = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        navigations.clear();
        // Each row signs up under a new address, refused1, refused2 and so on, so that an account
        // created by one row can't cause a refusal in another.
        auto model = form(SignupType::selfTaught(),
                          kestrova::Credentials{"refused" + std::to_string(++accounts) + "@example.test", "Refused-Student-2024"});
        fill(*model);
        platform.server().injectFault({.path = c.path, .status = c.status, .body = c.body, .contentType = "application/json"});
        model->signupButtonTapped();
        waitForEnd(*model);
        EXPECT_EQ(bannerText(*model), c.banner);
        EXPECT_TRUE(navigations.empty());
        if (c.log) {
            EXPECT_TRUE(logged(c.log));
        }
        // Keeps a fault that was not used up from reaching the next row.
        platform.server().clearFaults();
    }
}

// Once the account is created, a later step that fails leaves the form with the banner; the next
// tap resumes from that step, and the account is never created twice.
TEST_F(SignUpFormTest, ARetryResumesFromTheStepThatFailedAfterTheCreation) {
    const std::string signUp = "/kestrova.mobile.v1/MobileService/SignUp";
    const std::string webSession = "/api/mobile/v3/token_to_session";
    const std::string profileLoad = "/kestrova.mobile.v1/MobileService/GetProfile";
    // The web session waits for this call, so the test can confirm the new address first.
    const std::string release = "/release-the-web-session";
    struct Case {
        const char* name;
        // Makes the first token save of the row fail. It is done in the app's keychain accessor,
        // since a server fault can't reach a local write.
        bool keychainFailsOnce;
        std::vector<platformserver::Fault> faults;
        // Confirms the address while the web session request is held, so that the session's answer
        // describes a confirmed account and the flow goes on to load the profile.
        bool confirmedBeforeTheWebSession;
        std::size_t webSessions;  // over both taps
        std::size_t profileLoads;
        Nav end;
    };
    // The counts cover both taps. A failed token write stops the first tap before the web session,
    // so one session is asked in total. A failed session is asked again, which makes two. A failed
    // profile load keeps its session and repeats the load alone: one session, two loads. Each
    // fault is spent on the first tap, so the second goes through.
    const std::vector<Case> cases = {
        // A new address waits for its confirmation: the web session that goes through says so.
        {"keychain write", true, {}, false, 1, 0, Nav::emailValidation()},
        {"web session", false, {{.path = webSession, .status = 500, .body = "{}"}}, false, 2, 0, Nav::emailValidation()},
        {"profile load", false,
         {{.path = webSession, .holdUntil = platformserver::Fault::Hold{release, 1}}, {.path = profileLoad, .status = 500, .body = "{}"}},
         true, 1, 2, Nav::tutorial()},
    };
    int accounts = 0;
    // The request log is cleared for each row, but the arrivals that waitForArrivals() counts run
    // on. Earlier rows make 1 + 2 = 3 web sessions, so the third row waits for arrival number 4.
    std::size_t webSessionsSoFar = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        navigations.clear();
        platform.server().clearRequestLog();
        // Starts the row with no token, so the one found at its end can only come from this row's
        // account.
        ASSERT_TRUE(env().tokenKeychainAccessor->clearToken().isSuccess());
        // A copy of the accessor, whose save closure can be replaced without touching the
        // environment's own. The token is later read back through the untouched one.
        auto keychain = *env().tokenKeychainAccessor;
        if (c.keychainFailsOnce) {
            // The flag is held by a shared pointer because the closure may be copied: copies then
            // share one failure instead of each having its own. std::exchange reads the flag and
            // lowers it in one step, so the first save fails and later ones reach the real
            // closure.
            keychain.save = [save = keychain.save, fails = std::make_shared<bool>(true)](const kestrova::TokenData& token)
                -> reactive::AnyPublisher<reactive::Unit, kestrova::KeychainAccessorError> {
                if (std::exchange(*fails, false)) {
                    return reactive::Fail<reactive::Unit, kestrova::KeychainAccessorError>(
                        kestrova::KeychainAccessorError::unhandledError("item locked"));
                }
                return save(token);
            };
        }
        // The account service is rebuilt around the changed accessor, and before the form is made,
        // so that the sign-up writes its token through it.
        env().services->account = kestrova::AccountService::live(kestrova::Network::live(), *env().monitoring, keychain);
        for (const auto& fault : c.faults) platform.server().injectFault(fault);
        const std::string email = "resumed" + std::to_string(++accounts) + "@example.test";
        auto model = form(SignupType::selfTaught(), kestrova::Credentials{email, "Resumed-Student-2024"});
        fill(*model);

        model->signupButtonTapped();
        if (c.confirmedBeforeTheWebSession) {
            // Once the web session request has arrived, the account exists on the server and can
            // be confirmed, while its answer is still held. Confirming after the release could let
            // the session answer for an unconfirmed address, and the row would end on the e-mail
            // validation.
            ASSERT_TRUE(platform.server().waitForArrivals(webSession, webSessionsSoFar + 1, std::chrono::seconds(30)));
            httplib::Client client("127.0.0.1", platform.server().port());
            const auto confirmed = client.Post("/_admin/accounts/confirm", nlohmann::json{{"email", email}}.dump(), "application/json");
            // The client's result is empty when no answer came back, so it is tested before the
            // status is read.
            ASSERT_TRUE(confirmed && confirmed->status == 200);
            client.Get(release);
        }
        waitForEnd(*model);
        EXPECT_EQ(bannerText(*model), "Something went wrong. Please try again.");
        EXPECT_TRUE(navigations.empty());

        model->signupButtonTapped();
        waitForEnd(*model);
        EXPECT_EQ(navigations, std::vector<Nav>{c.end}) << bannerText(*model);
        EXPECT_FALSE(model->bannerConfiguration.get());
        // Counts the two taps of this row together. A second request here would mean the retry
        // began again from the creation.
        EXPECT_EQ(platform.server().requests(signUp).size(), 1u) << "the account is created once";
        EXPECT_EQ(platform.server().requests(webSession).size(), c.webSessions);
        EXPECT_EQ(platform.server().requests(profileLoad).size(), c.profileLoads);
        EXPECT_TRUE(env().tokenKeychainAccessor->getToken().awaitValue(30).hasValue()) << "the new account's token is kept";
        // Added before the next row clears the log, which is where this number comes from.
        webSessionsSoFar += platform.server().requests(webSession).size();
        platform.server().clearFaults();
    }
}

TEST_F(SignUpFormTest, AnAccountWhoseProfileFailedToLoadIsNotCreatedTwice) {
    int signUps = 0, loads = 0;
    // Both services are replaced by counting stubs, so the number of calls can be checked without
    // the server. The creation succeeds at once, and the profile fails on its first load only.
    env().services->account.signUp = [&](const kestrova::SignUpForm&) {
        ++signUps;
        return reactive::Just(reactive::Unit{}).setFailureType<kestrova::SignUpError>();
    };
    env().services->userProfile.getProfile = [&]() -> reactive::AnyPublisher<kestrova::UserProfile, kestrova::UserProfileServiceError> {
        if (++loads == 1) {
            return reactive::Fail<kestrova::UserProfile, kestrova::UserProfileServiceError>(kestrova::UserProfileServiceError::unknown());
        }
        return reactive::Just(signuptest::profile(true)).setFailureType<kestrova::UserProfileServiceError>();
    };
    auto model = form(SignupType::selfTaught());
    fill(*model);
    model->signupButtonTapped();
    waitForEnd(*model);
    EXPECT_EQ(bannerText(*model), "Something went wrong. Please try again.");
    // The address is already stored although the profile failed, so it doesn't depend on the load.
    EXPECT_EQ(env().userDefaults->getString(kestrova::KeyValueStorage::Key::currentUserEmail), kCredentials.email);

    model->signupButtonTapped();
    // Checked before the main queue runs again: the banner has to go within the tap, not when the
    // new attempt ends.
    EXPECT_FALSE(model->bannerConfiguration.get()) << "a new tap clears the banner first";
    waitForEnd(*model);
    EXPECT_EQ(signUps, 1) << "the account exists: only its profile is loaded again";
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(navigations, std::vector<Nav>{Nav::tutorial()});
    const auto session = env().sessionManager->sessionSubject.value();
    EXPECT_EQ(session.event, kestrova::Session::Event::login);
    const auto traits = tracking->traits();
    // Two traits after two taps: the failed attempt set none, and the successful one set the user
    // before the school.
    ASSERT_EQ(traits.size(), 2u);
    EXPECT_EQ(traits[0].first, kestrova::AnalyticsTraits::userId);
    EXPECT_EQ(traits[1].first, kestrova::AnalyticsTraits::schoolId);
}

TEST_F(SignUpFormTest, ASingleSignOnAccountIsCompletedOnThePlatform) {
    // The account the account service knows but the web site does not yet: completed with the form.
    const auto pair = platform.server().issueTokens("sso.new@univ-lyon.test");
    // The operation carries names but no credentials, so the account's tokens have to be in the
    // keychain before the button is tapped.
    ASSERT_TRUE(env().tokenKeychainAccessor->save(kestrova::TokenData{pair.accessToken, pair.refreshToken, "Bearer", pair.expiresIn})
                    .awaitValue(30)
                    .hasValue());
    env().services->config.getCountryIsoCode = [] { return std::optional<std::string>("FR"); };
    // Built without courses because fill() chooses none: with a catalogue, this centre would show
    // the field and the form would send nothing.
    const auto centre = school("Université de Lyon — Career Centre", {.intranet = true, .hasCourses = false});
    auto connect = form(SignupType::school(centre), kestrova::UserInfoConnect{"Lina", "Perrin", "universite-de-lyon-career-centre"});
    fill(*connect);
    connect->signupButtonTapped();
    waitForEnd(*connect);
    ASSERT_EQ(navigations, std::vector<Nav>{Nav::tutorial()}) << bannerText(*connect);
    const auto signedIn = env().sessionManager->sessionSubject.value().state.profile();
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(signedIn->firstName, "Léa") << "the names as the form sent them";
    EXPECT_EQ(signedIn->yearOfGraduation, 2027);
    EXPECT_EQ(signedIn->school.name, "Université de Lyon — Career Centre") << "the profile of the organisation's school";
    EXPECT_TRUE(signedIn->isFullySignedUp);

    // A session update the platform refuses: the banner, and the form stays.
    navigations.clear();
    // The fault sits on the request that completes the account. The navigation list was emptied
    // first, so the final check speaks of this second form and not of the tutorial reached above.
    platform.server().injectFault({.path = "/api/mobile/v3/session", .status = 403, .body = "{}"});
    auto refused = form(SignupType::school(centre), kestrova::UserInfoConnect{"Lina", "Perrin", std::nullopt});
    fill(*refused);
    refused->signupButtonTapped();
    waitForEnd(*refused);
    EXPECT_EQ(bannerText(*refused), "Something went wrong. Please try again.");
    EXPECT_TRUE(navigations.empty());

}

// Each of the button's three writes with no try answered: she is told once, by the notice where
// she is, that it may not have been saved (a creation: that her account may have been created); a
// form still up says nothing of a failure, leads nowhere and gives the button back with the form as
// she left it.
TEST_F(SignUpFormTest, AWriteWhoseEveryTryWasLostIsToldOnceByTheNotice) {
    // The notice appears in the app's window and not in the form's model, so a visible key window
    // is needed for the driver to find it.
    auto window = ui::UIWindow::make();
    window->setRootViewController(lumaform::HostingScreenController::make(views::Text("sign-up")));
    window->makeKeyAndVisible();
    views::Driver driver{window};
    const auto maybeNotSaved = env().localization->localize("changes_may_not_be_saved_message");
    env().services->config.getCountryIsoCode = [] { return std::optional<std::string>("FR"); };
    const auto centre = school("Université de Lyon — Career Centre", {.intranet = true, .hasCourses = false});
    // A lost creation leaves an account that may exist, and is told so.
    const auto mayBeCreated = env().localization->localize("signup_account_may_be_created_message");
    struct Row {
        const char* name;
        std::string path;
        // A function rather than a finished form: two rows change the signed-in account or its
        // tokens, which must happen when their turn comes and not while the table is being built.
        std::function<std::shared_ptr<SignupProfilViewModel>()> open;
        bool leaveDuringTheTries = false;
    };
    const std::vector<Row> rows = {
        {"the account's creation", "/kestrova.mobile.v1/MobileService/SignUp",
         [&] { return form(SignupType::selfTaught(), kestrova::Credentials{"lost.once@example.test", "Lost-Student-2024"}); }},
        {"the account's creation, the form left during the tries", "/kestrova.mobile.v1/MobileService/SignUp",
         [&] { return form(SignupType::selfTaught(), kestrova::Credentials{"lost.twice@example.test", "Lost-Student-2024"}); },
         true},
        {"a single sign-on account's completion", "/api/mobile/v3/session",
         [&] {
             const auto pair = platform.server().issueTokens("sso.new@univ-lyon.test");
             EXPECT_TRUE(env().tokenKeychainAccessor->save(kestrova::TokenData{pair.accessToken, pair.refreshToken, "Bearer", pair.expiresIn})
                             .awaitValue(30)
                             .hasValue());
             return form(SignupType::school(centre), kestrova::UserInfoConnect{"Lina", "Perrin", "universite-de-lyon-career-centre"});
         }},
        {"a legacy account's confirmation", "/kestrova.mobile.v1/MobileService/ConfirmUser",
         [&] {
             // This row needs a session whose profile is the legacy account. The profile itself is
             // then passed as the operation, and that is what makes the button confirm instead of
             // create.
             testsupport::signInSeededStudent(env(), platform, mainQueue, "sso.legacy@univ-lyon.test");
             const auto legacy = *env().sessionManager->sessionSubject.value().state.profile();
             return form(SignupType::school(legacy.school), legacy);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        navigations.clear();
        auto model = row.open();
        fill(*model);
        // The log isn't cleared in this loop and two rows share the creation's path. The first row
        // goes from 0 to 4 requests and the second from 4 to 8, so the count is taken relative to
        // this value.
        const auto sent = platform.server().requests(row.path).size();
        // Four cuts cover the first request and its three repeats. With fewer, a later try would
        // be answered and the write would no longer count as lost.
        platform.server().injectFault({.path = row.path, .count = 4, .cutConnection = true});
        model->signupButtonTapped();
        if (row.leaveDuringTheTries) {
            // The first try must have reached the server before the form is released, or the row
            // wouldn't show a form left during the tries. The notice then has to come without the
            // model.
            ASSERT_TRUE(platform.server().waitForArrivals(row.path, sent + 1, std::chrono::seconds(30)));
            model.reset();
        }
        ASSERT_TRUE(testsupport::toldOnceThroughTheTries([&](const auto& shown) { return runThroughTries(shown); },
                                                         driver, mainQueue,
                                                         row.path == "/kestrova.mobile.v1/MobileService/SignUp" ? mayBeCreated : maybeNotSaved));
        EXPECT_EQ(platform.server().requests(row.path).size(), sent + 4);
        EXPECT_TRUE(navigations.empty());
        // The form was released on purpose in this row, so there is nothing left to inspect. The
        // checks on the notice, the requests and the navigation above hold for it too.
        if (!model) continue;
        EXPECT_EQ(bannerText(*model), "(none)");
        EXPECT_FALSE(model->isLoading.get());
        EXPECT_EQ(model->signupInformations->firstname.get(), "Léa") << "the form as she left it";
        EXPECT_FALSE(model->accountCreatedMessage.get().has_value()) << "nothing says the account exists";
    }
}

TEST_F(SignUpFormTest, ALegacyAccountIsConfirmedOnThePlatform) {
    env().services->config.getCountryIsoCode = [] { return std::optional<std::string>("FR"); };
    testsupport::signInSeededStudent(env(), platform, mainQueue, "sso.legacy@univ-lyon.test");
    // A copy taken before the confirmation. It keeps the old state, which is why the final check
    // reads the session again instead of this value.
    const auto legacy = *env().sessionManager->sessionSubject.value().state.profile();
    EXPECT_FALSE(legacy.isFullySignedUp);
    auto monolith = form(SignupType::school(legacy.school), legacy);
    fill(*monolith);
    monolith->signupButtonTapped();
    waitForEnd(*monolith);
    ASSERT_EQ(navigations, std::vector<Nav>{Nav::tutorial()}) << bannerText(*monolith);
    // The session itself must hold the confirmed profile, not just the server, since the rest of
    // the app reads the account from there.
    EXPECT_TRUE(env().sessionManager->sessionSubject.value().state.profile()->isFullySignedUp);
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v1/MobileService/ConfirmUser").size(), 1u);
}

}  // namespace
