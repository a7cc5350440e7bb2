// Reading pages: what a person sees and uses, what forms send, and how tall the text lays out.
#include <gtest/gtest.h>

#include "platform/foundation/Locale.h"
#include "platform/webkit/HTMLDocument.h"

using namespace webkit;

namespace {

using Role = DocumentItem::Role;

std::vector<std::tuple<Role, std::string, int>> outline(const HTMLDocument& doc) {
    std::vector<std::tuple<Role, std::string, int>> out;
    for (const auto& item : doc.items) out.emplace_back(item.role, item.text, item.level);
    return out;
}

const FormControl& control(const HTMLDocument& doc, const std::string& id) {
    for (const auto& c : doc.controls) {
        if (c.identifier == id) return c;
    }
    throw std::runtime_error("no control " + id);
}

}  // namespace

TEST(HTMLDocument, ReadsHeadingsParagraphsListsAndLinksInReadingOrder) {
    const auto doc = HTMLDocument::parse(R"(<html><head><title> The  page </title><style>p{}</style>
        <script>document.write('never')</script></head><body>
        <h2>Jobs   near you</h2>
        <p>Read our <a href="/terms" id="terms">terms</a> first.<br>Then apply.</p>
        <ul><li>One<ul><li>Inner</li></ul></li><li><a href="https://a.test/x">Alone</a></li></ul>
        <div hidden>secret</div><p style="display: none">gone</p><span aria-hidden="true">skip</span>
        <img src="x.png" alt="Logo"><pre>a   b</pre></body></html>)");
    EXPECT_EQ(doc.title, "The page");
    const std::vector<std::tuple<Role, std::string, int>> expected{
        {Role::heading, "Jobs near you", 2},
        {Role::text, "Read our terms first.\nThen apply.", 0},
        {Role::link, "terms", 0},
        {Role::listItem, "One", 1},
        {Role::listItem, "Inner", 2},
        {Role::link, "Alone", 0},  // a block of only a link is read as the link
        {Role::image, "Logo", 0},
        {Role::text, "a   b", 0},
    };
    EXPECT_EQ(outline(doc), expected);
    EXPECT_EQ(doc.items[2].href, "/terms");
    EXPECT_EQ(doc.items[2].identifier, "terms");
    EXPECT_TRUE(doc.items[5].standalone);
}

TEST(HTMLDocument, FormsListTheirControlsWithLabelsAndSendTheRightPairs) {
    const auto doc = HTMLDocument::parse(R"(<form method="POST" action="/sign">
        <input type="hidden" name="state" value="S 1&2">
        <label>E-mail <input type="email" name="email" id="email" value="a@b.test"></label>
        <label for="pw">Password</label><input type="password" name="password" id="pw">
        <input name="city" id="city" placeholder="Your city">
        <input type="checkbox" name="news" id="news"><input type="checkbox" name="terms" id="terms" checked>
        <select name="level" id="level"><option value="1">Bachelor</option><option value="2" selected>Master</option></select>
        <textarea name="note" id="note">
hello</textarea>
        <input name="off" id="off" value="x" disabled>
        <button type="submit" name="go" value="now" id="submit">Sign <b>in</b></button>
        <input type="submit" id="other" name="alt" value="Other">
        </form>)");
    ASSERT_EQ(doc.forms.size(), 1u);
    EXPECT_EQ(doc.forms[0].method, "post");
    EXPECT_EQ(doc.forms[0].action, "/sign");
    EXPECT_EQ(control(doc, "email").label, "E-mail");
    EXPECT_EQ(control(doc, "pw").label, "Password");
    EXPECT_EQ(control(doc, "city").label, "Your city");
    EXPECT_EQ(control(doc, "level").selectedOptionLabel(), "Master");
    EXPECT_EQ(control(doc, "note").value, "hello");
    EXPECT_EQ(control(doc, "submit").label, "Sign in");
    // The hidden field is sent but never shown; label texts are not read twice as paragraphs.
    for (const auto& item : doc.items) {
        EXPECT_EQ(item.role, Role::control) << item.text;
        EXPECT_NE(doc.controls[static_cast<size_t>(item.control)].kind, FormControl::Kind::hidden);
    }

    int submit = -1;
    for (size_t i = 0; i < doc.controls.size(); ++i) {
        if (doc.controls[i].identifier == "submit") submit = static_cast<int>(i);
    }
    const std::vector<std::pair<std::string, std::string>> expected{
        {"state", "S 1&2"}, {"email", "a@b.test"}, {"password", ""}, {"city", ""},
        {"terms", "on"},    {"level", "2"},        {"note", "hello"}, {"go", "now"}};
    EXPECT_EQ(doc.formDataSet(0, submit), expected);
    EXPECT_EQ(formURLEncode({{"state", "S 1&2"}, {"e", "a+b=c/é"}}), "state=S+1%262&e=a%2Bb%3Dc%2F%C3%A9");
}

TEST(HTMLDocument, ButtonsWithoutTextOfTheirOwnReadAsTheBrowserNamesThemInThePersonsLanguage) {
    struct Case {
        std::vector<std::string> languages;
        const char* submit;
        const char* reset;
    };
    for (const auto& c : {Case{{"en"}, "Submit", "Reset"}, Case{{"fr-FR"}, "Envoyer", "Réinitialiser"},
                          Case{{"de-DE"}, "Senden", "Zurücksetzen"}, Case{{"pl"}, "Wyślij", "Resetuj"}}) {
        SCOPED_TRACE(c.languages.front());
        foundation::Locale::setPreferredLanguagesOverride(c.languages);
        const auto doc = HTMLDocument::parse(
            R"(<form><input type="submit" id="send"><input type="reset" id="clear"><input type="submit" id="own" value="Postuler"></form>)");
        foundation::Locale::setPreferredLanguagesOverride(std::nullopt);
        EXPECT_EQ(control(doc, "send").label, c.submit);
        EXPECT_EQ(control(doc, "clear").label, c.reset);
        EXPECT_EQ(control(doc, "own").label, "Postuler") << "the page's own text is the page's";
    }
}

TEST(HTMLDocument, DetectsPhoneNumbersAndAddressesOnlyWhenAsked) {
    const std::string html =
        "<p>Call +33 1 23 45 67 89 or visit 12 rue de la Paix, 75002 Paris. Ref 2024-01-15, see https://a.test/x.</p>";
    EXPECT_EQ(HTMLDocument::parse(html).items.size(), 1u);

    const auto doc = HTMLDocument::parse(
        html, WKDataDetectorTypes::phoneNumber | WKDataDetectorTypes::address | WKDataDetectorTypes::link);
    std::vector<std::string> hrefs;
    for (const auto& item : doc.items) {
        if (item.role == Role::link) hrefs.push_back(item.href);
    }
    ASSERT_EQ(hrefs.size(), 3u) << "the date is not a phone number";
    EXPECT_EQ(hrefs[0], "tel:+33123456789");
    EXPECT_EQ(hrefs[1], "geo:0,0?q=12%20rue%20de%20la%20Paix,%2075002%20Paris");
    EXPECT_EQ(hrefs[2], "https://a.test/x") << "without the full stop that ends the sentence";
}

TEST(HTMLDocument, ContentHeightIsLinesTimesLineHeightAtTheWidth) {
    const std::string sentence(100, 'x');  // 100 characters
    struct Case {
        std::string html;
        double width;
        double height;
    };
    const Case cases[] = {
        {"", 390, 0},                                                    // empty body
        {"<p>short</p>", 390, 24},                                       // one line
        {"<p>" + sentence + "</p>", 400, 2 * 24},                        // 50 per line
        {"<p>" + sentence + "</p>", 800, 24},                            // 100 per line
        {"<p>" + sentence + "</p>", 0, 3 * 24},                          // not laid out: screen width, 48 per line
        {"<h1>Title</h1><p>a<br>b<br>c</p><ul><li>one</li></ul>", 390, 5 * 24},
        {"<form><label>Name <input name=n></label><input type=hidden name=h></form>", 390, 24},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(contentHeight(HTMLDocument::parse(c.html), c.width), c.height) << c.html << " @" << c.width;
    }
}
