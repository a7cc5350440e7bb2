// The authorise URL, the web authentication session's outcomes and the e-mail and name checks.
#include <gtest/gtest.h>

#include "app/auth/EmailValidator.h"
#include "app/auth/WebAuthenticationSession.h"
#include "platform/foundation/URLComponents.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "tests/support/AppEnvironmentFixture.h"

namespace {

using kestrova::EmailValidator;
using kestrova::NameValidator;
using kestrova::WebAuthenticationConnectionInfo;
using kestrova::WebAuthenticationSessionParameters;
using kestrova::WebAuthenticationSessionState;

// Written in lower case on purpose: the URL is expected to carry it in upper case, so the check on
// `state` also covers the conversion. The text has to parse, as the result is dereferenced at
// once.
const foundation::UUID kState = *foundation::UUID::fromString("7d44a1b2-5e3c-4f6a-8b9d-0c1e2f3a4b5c");

// Gives the names in URL order with duplicates kept, so comparing the list checks order, absence
// and repetition together.
std::vector<std::string> names(const foundation::URL& url) {
    std::vector<std::string> out;
    for (const auto& item : url.queryItems()) out.push_back(item.name);
    return out;
}

// Builds a new value for each call, so one test step cannot change the parameters of the next.
WebAuthenticationSessionParameters parameters() {
    return {*foundation::URL::fromString("https://connect.kestrova.test"), "5f0c2d1e-8a3b-4c7d-9e2f-1a6b3c8d4e70", "fr_FR",
            "connect_signin"};
}

TEST(AuthorizationRequest, TheQueryKeepsItsOrderAndLeavesOutWhatIsAbsent) {
    // Only the domain is given and the last field, which selects single sign-on, is false. The
    // three absent fields must leave no entity_ items in the query.
    const WebAuthenticationConnectionInfo domainOnly{"univ-lyon.test", std::nullopt, std::nullopt, std::nullopt, false};
    const auto url = parameters().authorizationURL(std::string("demo@kestrova.test"), domainOnly, kState);
    EXPECT_EQ(names(url), (std::vector<std::string>{"client_id", "scope", "response_type", "state", "ui_local", "redirect_uri",
                                                    "login_hint", "organization_domain", "access_type"}));
    EXPECT_EQ(url.path(), "") << "no single sign-on: the service's root";
    const std::string query = *url.query();
    // Searched in the raw query rather than in the parsed items, because decoding would hide how
    // the text was escaped.
    EXPECT_NE(query.find("state=7D44A1B2-5E3C-4F6A-8B9D-0C1E2F3A4B5C"), std::string::npos) << "upper-case state";
    EXPECT_NE(query.find("scope=openid%20profile%20email%20"), std::string::npos) << "spaces are %20, never +";
    // Index 5 is redirect_uri in the list above, counting client_id as 0. Its value is the last
    // parameter, "connect_signin", behind the app's scheme.
    EXPECT_EQ(url.queryItems()[5].value, "kestrova://connect_signin");

    const WebAuthenticationConnectionInfo full{"univ-lyon.test", "Université de Lyon",
                                               foundation::URL::fromString("https://static.kestrova.test/l.png"), "#1D4E89", true};
    // No e-mail this time, so login_hint disappears and organization_domain moves from index 7 to
    // index 6.
    const auto sso = parameters().authorizationURL(std::nullopt, full, kState);
    EXPECT_EQ(names(sso), (std::vector<std::string>{"client_id", "scope", "response_type", "state", "ui_local", "redirect_uri",
                                                    "organization_domain", "access_type", "entity_color", "entity_logo",
                                                    "entity_name"}));
    EXPECT_EQ(sso.path(), "/sso");
    // Index 9 is entity_logo: access_type is 7 and entity_color is 8 once login_hint is gone.
    EXPECT_EQ(sso.queryItems()[9].value, "https://static.kestrova.test/l.png");
    EXPECT_EQ(parameters().authorizationURL(std::nullopt, full, kState), sso) << "the same inputs, the same URL";
}

TEST(EmailValidatorTable, FormatAndAcceptedDomains) {
    // An empty domain list means that every domain is accepted; only the format can then fail.
    const EmailValidator any({});
    const EmailValidator school({"etu.univ-lyon.test"});
    using Kind = EmailValidator::EmailValidatorResult::Kind;
    // Points to one of the two validators above, which outlive the rows.
    struct Row {
        const EmailValidator* validator;
        std::string text;
        Kind expected;
    };
    // Two rules are easy to miss here. The domain is compared whole and with its case, so both
    // "ETU.univ-lyon.test" and a subdomain of the accepted domain are refused. The format is
    // judged first, so "not an address" gives invalid even for the validator with a domain list,
    // not domainInvalid.
    const std::vector<Row> rows{
        {&any, "", Kind::empty},
        {&any, "no-at-sign", Kind::invalid},
        {&any, "student@localhost", Kind::invalid},
        {&any, "élève@univ.test", Kind::invalid},
        {&any, " student@univ.test", Kind::invalid},
        {&any, "student@[192.168.0.1]", Kind::valid},
        {&any, "first.last+tag@univ.test", Kind::valid},
        {&school, "camille@etu.univ-lyon.test", Kind::valid},
        {&school, "camille@ETU.univ-lyon.test", Kind::domainInvalid},
        {&school, "camille@sub.etu.univ-lyon.test", Kind::domainInvalid},
        {&school, "camille@gmail.test", Kind::domainInvalid},
        {&school, "not an address", Kind::invalid},
    };
    // The address is printed on failure, since one loop covers the whole table.
    for (const auto& row : rows) EXPECT_EQ(row.validator->validate(row.text).kind(), row.expected) << row.text;
    EXPECT_EQ(any.validate("a@b.test").address(), "a@b.test");
}

TEST(NameValidatorTable, LettersOfAnyScriptAndThreeMarks) {
    const NameValidator validator;
    using Kind = NameValidator::NameValidationResult::Kind;
    // The three marks are space, hyphen and the plain apostrophe. They may follow a letter, and a
    // space may even end the name, but none may begin it: "Jean-Pierre O'Neil " passes while "
    // Anne" does not. Digits, full stops and the typographic apostrophe are refused anywhere.
    const std::vector<std::pair<std::string, Kind>> rows{
        {"", Kind::empty},
        {"Jean-Pierre O'Neil ", Kind::valid},
        {"Zoe\xCC\x81", Kind::valid},  // e with a combining acute accent
        {"李", Kind::valid},
        {"-Anne", Kind::invalid},
        {" Anne", Kind::invalid},
        {"'Anne", Kind::invalid},
        {"Anne2", Kind::invalid},
        {"A. Martin", Kind::invalid},
        {"O\xE2\x80\x99Neil", Kind::invalid},  // typographic apostrophe
    };
    for (const auto& [text, expected] : rows) EXPECT_EQ(validator.validate(text).kind(), expected) << text;
}

// The window is a member so that a test can give up its reference midway; `states` gathers
// outcomes in the order they arrive.
class WebSessionTest : public testsupport::AppEnvironmentTest {
protected:
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::vector<WebAuthenticationSessionState> states;
};

TEST_F(WebSessionTest, OneSubjectCarriesEveryOutcomeOfTheContainer) {
    // The window gets a root controller and is made visible first, since the session's sheet is
    // presented on it.
    window->setRootViewController(std::make_shared<ui::UIViewController>());
    window->makeKeyAndVisible();
    auto container = kestrova::WebAuthenticationSessionContainer::live(window);
    const WebAuthenticationConnectionInfo info{"kestrova.test", {}, {}, {}, false};
    auto first = container.create(std::string(testsupport::kDemoEmail), info, kState);
    // Subscribed before start, so an outcome that comes early is not missed. The same sink is
    // still counting when the second session is cancelled at the end.
    auto subscription = first.state.sink([this](const WebAuthenticationSessionState& s) { states.push_back(s); });
    ASSERT_TRUE(first.start());
    views::Driver driver(window);
    // Each turn settles the views before looking. The password field proves that the sign-in page
    // has loaded in the sheet, so the tap on Cancel reaches a live session.
    ASSERT_TRUE(mainQueue.runUntil([&] { driver.settle(); return driver.exists("password"); }, 60)) << driver.screenText();

    // The person closes the sheet: a cancellation.
    driver.tap(driver.get("Cancel"));
    // Waits for the outcome to come through the main queue. Exactly one is accepted: a second
    // report would keep the condition false.
    ASSERT_TRUE(mainQueue.runUntil([&] { return states.size() == 1; }, 60));
    EXPECT_EQ(states[0].kind(), WebAuthenticationSessionState::Kind::error);
    EXPECT_EQ(states[0].sessionError()->kind(), authservices::ASWebAuthenticationSessionError::Code::canceledLogin);

    // A container whose window is gone presents its next session on a new, empty window; the
    // owner's cancel ends it without an outcome.
    auto second = container.create(std::nullopt, info, kState);
    // Dropped after create and before start, so start is the step that has to cope without it.
    window.reset();
    EXPECT_TRUE(second.start()) << "a new, empty window takes the sheet";
    // Unlike the tap on Cancel above, this comes from the code that owns the session. The count
    // therefore stays at the 1 left by the first session.
    second.cancel();
    EXPECT_EQ(states.size(), 1u) << "the owner's cancel reports nothing";
}

}  // namespace
