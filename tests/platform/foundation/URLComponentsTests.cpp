/*
 * Checks that a URL can be taken apart and put together without losing what its parts mean. Plain
 * setters and getters deal in readable text and do the percent-encoding themselves, while the
 * percentEncoded forms take and give the escaped text. Parts that would read back as something
 * else make url() give nothing.
 */
#include <gtest/gtest.h>

#include "platform/foundation/URLComponents.h"

using namespace foundation;

TEST(URLComponentsTests, ReadsEveryPartOfALink) {
    const auto c = URLComponents::fromString(
        "kestrova://shortlists/candidate_statuses/update?id=42&utm_source=mail%20box&flag&empty=#frag%20x");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->scheme(), "kestrova");
    EXPECT_EQ(c->host(), "shortlists");
    EXPECT_FALSE(c->port());
    EXPECT_EQ(c->path(), "/candidate_statuses/update");
    EXPECT_EQ(c->percentEncodedQuery(), "id=42&utm_source=mail%20box&flag&empty=");
    EXPECT_EQ(c->query(), "id=42&utm_source=mail box&flag&empty=");
    EXPECT_EQ(c->fragment(), "frag x");
    // A name without an equals sign has no value, while one followed by a bare equals sign has an
    // empty value.
    const std::vector<URLQueryItem> expected{
        {"id", "42"}, {"utm_source", "mail box"}, {"flag", std::nullopt}, {"empty", ""}};
    EXPECT_EQ(c->queryItems(), expected);
    EXPECT_EQ(c->percentEncodedQueryItems()->at(1).value, "mail%20box");

    EXPECT_FALSE(URLComponents::fromString("https://example.com/x")->queryItems());
    // A lone question mark is an empty query and gives an empty list; with no question mark there
    // is no list at all.
    EXPECT_EQ(URLComponents::fromString("https://example.com/x?")->queryItems(), std::vector<URLQueryItem>{});
    EXPECT_FALSE(URLComponents::fromString("https://example.com/a b"));
}

TEST(URLComponentsTests, BuildsAURLAndRoundTripsEncoding) {
    URLComponents c;
    c.setScheme("https");
    c.setHost("api.example.com");
    c.setPort(8443);
    c.setPath("/search/jobs & more");
    // Inside a name or value, plus, ampersand, equals and percent must be escaped or they would be
    // read as syntax. The slash and the question mark may stand as they are in a query.
    c.setQueryItems(std::vector<URLQueryItem>{
        {"q", "C++ dev/ops?"}, {"city", "Paris 11e"}, {"a&b", "x=y"}, {"remote", std::nullopt}, {"pct", "100%"}});
    const auto text = c.string();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
              "https://api.example.com:8443/search/jobs%20&%20more"
              "?q=C%2B%2B%20dev/ops?&city=Paris%2011e&a%26b=x%3Dy&remote&pct=100%25");
    const auto url = c.url();
    ASSERT_TRUE(url);
    EXPECT_EQ(url->port(), 8443);

    const auto back = URLComponents::fromURL(*url);
    EXPECT_EQ(back.path(), "/search/jobs & more");
    EXPECT_EQ(back.queryItems(), c.queryItems());
    EXPECT_EQ(back.queryItems()->at(0).value, "C++ dev/ops?");
    EXPECT_EQ(back.queryItems()->at(2).name, "a&b");
}

TEST(URLComponentsTests, RefusesPartsThatCannotFormAURL) {
    URLComponents c;
    c.setHost("example.com");
    c.setPath("relative");
    // After a host the path must begin with a slash, or it would run into the host name.
    EXPECT_FALSE(c.url());

    URLComponents noHost;
    noHost.setPath("//looks-like-authority");
    // Without a host, a path that begins with two slashes would be read back as one.
    EXPECT_FALSE(noHost.url());

    URLComponents encoded;
    EXPECT_FALSE(encoded.setPercentEncodedPath("/a b"));
    // G is not a hexadecimal digit, so this is no valid escape.
    EXPECT_FALSE(encoded.setPercentEncodedPath("/%G1"));
    EXPECT_TRUE(encoded.setPercentEncodedPath("/a%20b"));
    EXPECT_EQ(encoded.path(), "/a b");
    // A bare # would end the query and begin the fragment.
    EXPECT_FALSE(encoded.setPercentEncodedQuery(std::string("a=#")));

    URLComponents relative;
    relative.setPath("docs/cv.pdf");
    relative.setQuery(std::string("v=1 2"));
    EXPECT_EQ(relative.string(), "docs/cv.pdf?v=1%202");
}
