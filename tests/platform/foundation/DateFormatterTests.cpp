/*
 * Checks that dates are written and read back as locale, time zone and pattern demand, for the
 * pattern-based formatter and for the ISO 8601 one. One fixed instant is the input nearly
 * throughout, so the expected texts differ by the formatter's settings alone. The helper sets
 * locale and zone first, and a test then adds a template, a pattern or a style. Reading is held to
 * the same strictness as writing: text that does not match as a whole gives no date.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/ISO8601DateFormatter.h"

using namespace foundation;

namespace {
// Day, month, hour, minute and second are five different one-digit numbers, so a swapped field or
// a lost leading zero shows in the text.
const Date kApril5 = Date::fromTimeIntervalSince1970(1680674828.0);  // 2023-04-05T06:07:08Z

// The zone has to be an identifier that TimeZone knows, because the optional is dereferenced
// straight away.
DateFormatter formatter(const char* locale, const char* zone = "GMT") {
    DateFormatter f;
    f.setLocale(Locale(locale));
    f.setTimeZone(*TimeZone::fromIdentifier(zone));
    return f;
}
}  // namespace

TEST(DateFormatterTests, TemplatesFollowTheLocalesOrder) {
    // A template names the wanted fields, and the locale decides their order: dd/MM/yyyy turns
    // into MM/dd/yyyy for en_US. A month on its own becomes LLLL, the standalone form, since some
    // languages inflect a month that stands beside a day.
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        {"dd/MM/yyyy", "en_US", "MM/dd/yyyy", "04/05/2023"},
        {"dd/MM/yyyy", "fr_FR", "dd/MM/yyyy", "05/04/2023"},
        {"dd/MM/yy", "en_US", "MM/dd/yy", "04/05/23"},
        {"dd/MM/yy", "fr_FR", "dd/MM/yy", "05/04/23"},
        {"MMMMyyyy", "en_US", "MMMM yyyy", "April 2023"},
        {"MMMMyyyy", "fr_FR", "MMMM yyyy", "avril 2023"},
        {"ddMMMM", "fr_FR", "dd MMMM", "05 avril"},
        {"HHmm", "en_US", "HH:mm", "06:07"},
        {"MMMM", "fr_FR", "LLLL", "avril"},
    };
    for (const auto& [tmpl, locale, pattern, text] : cases) {
        EXPECT_EQ(DateFormatter::dateFormatFromTemplate(tmpl, Locale(locale)), pattern) << tmpl << " " << locale;
        DateFormatter f = formatter(locale);
        f.setLocalizedDateFormatFromTemplate(tmpl);
        EXPECT_EQ(f.dateFormat(), pattern);
        EXPECT_EQ(f.string(kApril5), text) << tmpl << " " << locale;
    }
    // Separators alone name no field, so there is no pattern; the setter then leaves an empty one,
    // which formats to empty text.
    EXPECT_FALSE(DateFormatter::dateFormatFromTemplate("//", Locale("en_US")));
    DateFormatter empty = formatter("en_US");
    empty.setLocalizedDateFormatFromTemplate("--");
    EXPECT_EQ(empty.dateFormat(), "");
    EXPECT_EQ(empty.string(kApril5), "");
}

TEST(DateFormatterTests, FixedPatternsInAZoneAndStrictParsing) {
    DateFormatter f = formatter("en_US_POSIX", "Europe/Paris");
    f.setDateFormat("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(f.string(kApril5), "2023-04-05 08:07:08");
    // Text without an offset is read in the formatter's own zone: 08:07:08 in Paris summer time is
    // 06:07:08 UTC.
    EXPECT_EQ(f.date("2023-04-05 08:07:08"), kApril5);
    EXPECT_FALSE(f.date("2023-04-05 08:07"));
    EXPECT_FALSE(f.date("2023-04-05 08:07:08 trailing"));
    // A day the month lacks is refused, not rolled over into March.
    EXPECT_FALSE(f.date("2023-02-30 08:07:08"));
    EXPECT_FALSE(f.date(""));
    f.setTimeZone(TimeZone::gmt());
    EXPECT_EQ(f.string(kApril5), "2023-04-05 06:07:08");

    DateFormatter styled = formatter("en_US");
    styled.setDateStyle(DateFormatter::Style::mediumStyle);
    EXPECT_EQ(styled.string(kApril5), "Apr 5, 2023");
}

TEST(DateFormatterTests, OneFormatterServesManyThreads) {
    DateFormatter f = formatter("fr_FR");
    f.setLocalizedDateFormatFromTemplate("dd/MM/yyyy");
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // The pattern has no time, so the text reads back as midnight GMT, 22028 seconds
            // before kApril5.
            for (int i = 0; i < 200; ++i)
                if (f.string(kApril5) != "05/04/2023" || f.date("05/04/2023") != Date::fromTimeIntervalSince1970(1680652800.0))
                    ++wrong;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(ISO8601DateFormatterTests, WritesUtcWholeSecondsByDefault) {
    const ISO8601DateFormatter iso;
    EXPECT_EQ(iso.string(kApril5), "2023-04-05T06:07:08Z");
    // Fractions are cut, not rounded, and cut downwards before 1970 too: -0.5 lies in second -1,
    // which is 23:59:59.
    EXPECT_EQ(iso.string(kApril5.addingTimeInterval(0.999)), "2023-04-05T06:07:08Z");
    EXPECT_EQ(iso.string(Date::fromTimeIntervalSince1970(-0.5)), "1969-12-31T23:59:59Z");
    EXPECT_EQ(iso.string(Date()), "2001-01-01T00:00:00Z");

    ISO8601DateFormatter paris;
    paris.setTimeZone(*TimeZone::fromIdentifier("Europe/Paris"));
    EXPECT_EQ(paris.string(kApril5), "2023-04-05T08:07:08+02:00");

    ISO8601DateFormatter fractional;
    fractional.setFormatsFractionalSeconds(true);
    EXPECT_EQ(fractional.string(kApril5.addingTimeInterval(0.25)), "2023-04-05T06:07:08.250Z");
}

TEST(ISO8601DateFormatterTests, ReadsOffsetsAndFractionsOnlyWhenAsked) {
    const ISO8601DateFormatter iso;
    // An offset is subtracted to reach UTC: 01:37:08 at -04:30 is 06:07:08Z. It may lack its colon
    // but may not be absent.
    const std::pair<const char*, std::optional<Date>> cases[] = {
        {"2023-04-05T06:07:08Z", kApril5},
        {"2023-04-05T08:07:08+02:00", kApril5},
        {"2023-04-05T01:37:08-04:30", kApril5},
        {"2023-04-05T08:07:08+0200", kApril5},
        {"2024-02-29T00:00:00Z", Date::fromTimeIntervalSince1970(1709164800.0)},
        {"2023-04-05T06:07:08.250Z", std::nullopt},
        {"2023-04-05T06:07:08", std::nullopt},
        {"2023-04-05 06:07:08Z", std::nullopt},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2023-13-01T00:00:00Z", std::nullopt},
        {"2023-04-05T24:00:00Z", std::nullopt},
        {"2023-04-05T06:07:08Zjunk", std::nullopt},
        {"2023-4-05T06:07:08Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(iso.date(text), expected) << text;

    ISO8601DateFormatter fractional;
    fractional.setFormatsFractionalSeconds(true);
    const auto withFraction = fractional.date("2023-04-05T08:07:08.250+02:00");
    ASSERT_TRUE(withFraction);
    EXPECT_NEAR(withFraction->timeIntervalSince(kApril5), 0.25, 1e-6);
    // Asking for fractions makes them compulsory, with at least one digit after the point.
    EXPECT_FALSE(fractional.date("2023-04-05T06:07:08Z"));
    EXPECT_FALSE(fractional.date("2023-04-05T06:07:08.Z"));
}
