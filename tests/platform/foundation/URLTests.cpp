#include <gtest/gtest.h>

#include "platform/foundation/URL.h"

using namespace foundation;

TEST(URLTests, AcceptsAndRejectsLikeThePlatform) {
    const std::pair<const char*, bool> cases[] = {
        {"https://api.example.com/v1/x?a=1&b#frag", true},
        {"mailto:someone@example.com", true},
        {"kestrova://jobs/123", true},
        {"/relative/path", true},
        {"relative/path?x=1", true},
        {"?only=query", true},
        {"https://example.com/a%20b", true},
        {"http://[::1]:8080/x", true},
        {"http://127.0.0.1:65535", true},
        {"", false},
        {"https://example.com/a b", false},
        {"https://example.com/\"quoted\"", false},
        {"https://example.com/caf\xc3\xa9", false},
        {"https://example.com/%zz", false},
        {"https://example.com/%4", false},
        {"https://example.com:port/", false},
        {"https://example.com:70000/", false},
        {"https://exa mple.com/", false},
        {"https://example.com/{x}", false},
        {"https://example.com/a#b#c", false},
        {"http://[::1/x", false},
        {"https://us[er@example.com/", false},
        {"ftp://user:pa:ss@example.com/", true},
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(URL::fromString(text).has_value(), valid) << text;
    }
}

TEST(URLTests, SplitsTheParts) {
    const auto url = URL::fromString("https://user:pa%20ss@Example.com:8443/a%20b/c/?q=1&r#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), "https://user:pa%20ss@Example.com:8443/a%20b/c/?q=1&r#top");
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->host(), "Example.com");
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->user(), "user");
    EXPECT_EQ(url->password(), "pa ss");
    EXPECT_EQ(url->path(), "/a b/c");
    EXPECT_EQ(url->percentEncodedPath(), "/a%20b/c/");
    EXPECT_EQ(url->query(), "q=1&r");
    EXPECT_EQ(url->fragment(), "top");
    EXPECT_EQ(url->lastPathComponent(), "c");

    const auto relative = URL::fromString("docs/cv.pdf");
    ASSERT_TRUE(relative);
    EXPECT_FALSE(relative->scheme());
    EXPECT_FALSE(relative->host());
    EXPECT_EQ(relative->path(), "docs/cv.pdf");
    EXPECT_EQ(relative->pathExtension(), "pdf");

    const auto v6 = URL::fromString("http://[::1]:8080/x");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host(), "::1");
    EXPECT_EQ(v6->port(), 8080);
}

TEST(URLTests, AppendingPathComponentJoinsWithOneSlash) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"https://flags.example.com", "proxy/client/metrics", "https://flags.example.com/proxy/client/metrics"},
        {"https://flags.example.com", "/proxy", "https://flags.example.com/proxy"},
        {"https://flags.example.com/", "proxy/client/metrics", "https://flags.example.com/proxy/client/metrics"},
        {"https://flags.example.com/", "/proxy", "https://flags.example.com/proxy"},
        {"https://flags.example.com/api", "/proxy", "https://flags.example.com/api/proxy"},
        {"https://flags.example.com/api/", "proxy", "https://flags.example.com/api/proxy"},
        {"https://gw.example.com", "/kestrova.mobile.v1/MobileService/GetAdFeed",
         "https://gw.example.com/kestrova.mobile.v1/MobileService/GetAdFeed"},
        {"https://example.com/a?x=1#f", "b c", "https://example.com/a/b%20c?x=1#f"},
        {"https://example.com", "what?#", "https://example.com/what%3F%23"},
    };
    for (const auto& [base, component, expected] : cases) {
        const auto url = URL::fromString(base);
        ASSERT_TRUE(url) << base;
        const URL joined = url->appendingPathComponent(component);
        EXPECT_EQ(joined.absoluteString(), expected) << base << " + " << component;
        EXPECT_EQ(URL::fromString(joined.absoluteString()), joined);
    }
}

TEST(URLTests, AppendingQueryItemsEncodesNamesAndValues) {
    const auto base = URL::fromString("https://example.com/search?page=2");
    ASSERT_TRUE(base);
    const URL url = base->appendingQueryItems({{"q", "c++ & rust=fun"}, {"remote", std::nullopt}, {"empty", ""}});
    EXPECT_EQ(url.absoluteString(), "https://example.com/search?page=2&q=c%2B%2B%20%26%20rust%3Dfun&remote&empty=");
    const std::vector<URLQueryItem> expected{
        {"page", "2"}, {"q", "c++ & rust=fun"}, {"remote", std::nullopt}, {"empty", ""}};
    EXPECT_EQ(url.queryItems(), expected);
}

TEST(URLTests, FileURLsAndParentFolders) {
    const URL file = URL::fileURLWithPath("/tmp/my files/cv.pdf");
    EXPECT_EQ(file.absoluteString(), "file:///tmp/my%20files/cv.pdf");
    EXPECT_TRUE(file.isFileURL());
    EXPECT_EQ(file.path(), "/tmp/my files/cv.pdf");
    EXPECT_EQ(file.deletingLastPathComponent().absoluteString(), "file:///tmp/my%20files/");
    EXPECT_EQ(URL::fileURLWithPath("/tmp/dir", true).absoluteString(), "file:///tmp/dir/");
}

TEST(URLTests, ResolvesReferencesAgainstABase) {
    const auto base = URL::fromString("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    // The normal and abnormal examples of RFC 3986 section 5.4.
    const std::pair<const char*, const char*> cases[] = {
        {"g:h", "g:h"},           {"g", "http://a/b/c/g"},          {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"}, {"/g", "http://a/g"},             {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"}, {"g?y", "http://a/b/c/g?y"},  {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"}, {";x", "http://a/b/c/;x"},     {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},   {"./", "http://a/b/c/"},          {"..", "http://a/b/"},
        {"../g", "http://a/b/g"}, {"../..", "http://a/"},           {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"}, {"/./g", "http://a/g"},       {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."}, {"..g", "http://a/b/c/..g"},     {"./../g", "http://a/b/g"},
        {"g/./h", "http://a/b/c/g/h"}, {"g/../h", "http://a/b/c/h"}, {"g;x=1/../y", "http://a/b/c/y"},
    };
    for (const auto& [reference, expected] : cases) {
        const auto resolved = URL::fromString(reference, *base);
        ASSERT_TRUE(resolved) << reference;
        EXPECT_EQ(resolved->absoluteString(), expected) << reference;
    }
    EXPECT_FALSE(URL::fromString("a b", *base));
    // The empty reference is the base less its fragment, in its text as in its parts.
    const auto withFragment = URL::fromString("", *URL::fromString("http://a/b?q#f"));
    EXPECT_EQ(withFragment->absoluteString(), "http://a/b?q");
    EXPECT_FALSE(withFragment->fragment());
    EXPECT_EQ(URL::fromString("jobs", *URL::fromString("https://example.com"))->absoluteString(),
              "https://example.com/jobs");
}
