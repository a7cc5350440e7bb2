/*
 * Checks the shared calendars, the range of selectable start months, the two-day age test and the
 * date formatters. Instants are built in UTC and expected results are read in Paris, so most cases
 * hinge on the one- or two-hour offset between them. The current locale and time zone are
 * process-wide state: an environment sets them before the first test, and the one test that
 * changes them puts them back. The last test uses the shared values from several threads at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "models/DateHelpers/CalendarHelpers.h"
#include "models/DateHelpers/DateFormatters.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

namespace kestrova {
namespace {

using foundation::Date;

// The shared formatters take the locale and zone current at their first use: fix both for the
// whole binary before any test runs.
class UnitedStatesEnglish : public ::testing::Environment {
public:
    void SetUp() override {
        foundation::Locale::setCurrentOverride("en_US");
        foundation::TimeZone::setCurrentOverride(foundation::TimeZone::fromIdentifier("Europe/Paris"));
    }
};
// Registration has to happen during static initialization, before the tests run, and the variable
// exists only to trigger it. GoogleTest takes ownership of the environment, so nothing here may
// delete it.
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new UnitedStatesEnglish);

// ISO 8601 instants written out, to keep expectations readable.
Date utc(int year, int month, int day, int hour = 0, int minute = 0) {
    // The result is dereferenced unchecked, so the fields must name a real date. Fields left out
    // default to midnight.
    return *gregorianGmtZero().date(foundation::DateComponents{
        .year = year, .month = month, .day = day, .hour = hour, .minute = minute});
}

TEST(Calendars, AreFixedGregorianCalendars) {
    EXPECT_EQ(gregorianParis().timeZone().identifier(), "Europe/Paris");
    EXPECT_FALSE(gregorianParis().locale().has_value());
    // A July instant is used because a zone with summer time, such as London, would show 3600 here
    // and not 0.
    EXPECT_EQ(gregorianGmtZero().timeZone().secondsFromGMT(utc(2024, 7, 1)), 0);
    EXPECT_EQ(gregorianGmtZero().locale(), foundation::Locale("en_US_POSIX"));
    // One shared value per process.
    EXPECT_EQ(&gregorianParis(), &gregorianParis());
}

TEST(StartDateRange, GivesFifteenMonthStartsInParis) {
    // The range starts with the month that contains the given moment, not the one after it. Each
    // entry pairs an offset in months with the instant that month begins in Paris.
    const auto range = startDateRange(gregorianParis(), utc(2024, 3, 15, 9));  // 10:00 in Paris
    ASSERT_EQ(range.size(), 15u);
    EXPECT_EQ(range.front().first, 0);
    EXPECT_EQ(range.front().second, utc(2024, 2, 29, 23));  // 1 March 2024 00:00 in Paris (UTC+1)
    EXPECT_EQ(range[1].second, utc(2024, 3, 31, 22));       // 1 April, summer time (UTC+2)
    EXPECT_EQ(range.back().first, 14);
    EXPECT_EQ(range.back().second, utc(2025, 4, 30, 22));  // 1 May 2025 00:00 in Paris
    for (std::size_t i = 0; i < range.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(range[i].first, static_cast<int>(i));
        // Reading each instant back through the Paris calendar shows that midnight on the first
        // holds across the clock changes inside the range, where a fixed UTC offset would drift by
        // an hour.
        const auto parts = gregorianParis().dateComponents(
            {foundation::CalendarComponent::day, foundation::CalendarComponent::hour,
             foundation::CalendarComponent::month},
            range[i].second);
        EXPECT_EQ(parts.day, 1);
        EXPECT_EQ(parts.hour, 0);
        // March is 2 when counted from zero. For i = 9 this gives 11 + 1 = 12, December; for i =
        // 10 the remainder wraps to 0 and gives 1, January; for i = 14 it gives 5, May.
        EXPECT_EQ(parts.month, static_cast<int>((2 + i) % 12) + 1);
    }
}

TEST(StartDateRange, ReachesEveryMonthFromTheThirtyFirst) {
    // February 2025 has 28 days, so 31 January has no counterpart there. A month step that spilled
    // over into March would skip February and list March twice.
    const auto range = startDateRange(gregorianParis(), utc(2025, 1, 31, 12));
    ASSERT_EQ(range.size(), 15u);
    EXPECT_EQ(range[0].second, utc(2024, 12, 31, 23));  // 1 January 2025 in Paris
    EXPECT_EQ(range[1].second, utc(2025, 1, 31, 23));   // 1 February, not 1 March
    EXPECT_EQ(range[2].second, utc(2025, 2, 28, 23));   // 1 March
}

TEST(IsLessThanTwoDaysOld, CountsWholeHoursUpToFortyEight) {
    const auto from = utc(2024, 5, 10, 8);
    struct Case {
        const char* name;
        double secondsLater;
        bool expected;
    };
    // The difference counts in completed hours and the limit is inclusive: 48 hours 59 minutes is
    // still 48 and passes, while 49 hours fails. There is no lower bound, so a moment before the
    // start passes too.
    const Case cases[] = {
        {"same moment", 0, true},
        {"48 hours", 48 * 3600.0, true},
        {"48 hours 30 minutes", 48 * 3600.0 + 1800, true},
        {"48 hours 59 minutes", 48 * 3600.0 + 59 * 60, true},
        {"49 hours", 49 * 3600.0, false},
        {"a week", 7 * 86400.0, false},
        {"one hour before", -3600.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isLessThanTwoDaysOld(gregorianParis(), from, from.addingTimeInterval(c.secondsLater)), c.expected);
    }
    // A date that is not a number has no age and must give false, not slip through as recent.
    EXPECT_FALSE(isLessThanTwoDaysOld(gregorianParis(), from, Date{std::numeric_limits<double>::quiet_NaN()}));
}

TEST(DateFormatters, ShowTheTemplateFieldsInTheLocaleOrder) {
    const auto date = utc(2024, 3, 5, 13, 7);  // 14:07 in Paris
    struct Case {
        const char* name;
        // Held by reference, so the table reads the shared formatters themselves.
        const foundation::DateFormatter& formatter;
        const char* expected;
    };
    // All these share one instant. Days are padded to two digits, and the hour is on the 24-hour
    // clock even though the locale is American.
    const Case cases[] = {
        {"month", monthFormatter(), "March"},
        {"day and month", dayMonthFormatter(), "March 05"},
        {"hour and minutes", hourMinutesFormatter(), "14:07"},
        {"month and year", monthYearFormatter(), "March 2024"},
        {"short month and year", shortMonthYearFormatter(), "Mar 2024"},
        {"day", dayFormatter(), "05"},
        {"numeric date, two-digit year", dayMonthYearSlashSeparationFormatter(), "03/05/24"},
        {"numeric date, full year: month before day in the United States", dayMonthFullYearSlashSeparationFormatter(),
         "03/05/2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.formatter.string(date), c.expected);
    }
    EXPECT_EQ(&monthFormatter(), &monthFormatter());
}

// A start date's month begins at midnight in Paris, the evening before in UTC and further west: it
// is named as the Paris month in any zone the program runs in, and in the current locale.
TEST(DateFormatters, AParisMonthIsNamedAsInParisInEveryZone) {
    struct Case {
        const char* zone;
        const char* locale;
        Date date;
        const char* expected;
    };
    // 23:00 UTC on 31 December is 15:00 the same day in Los Angeles and 08:00 on 1 January in
    // Tokyo. Formatting in the current zone would therefore name December 2026 in the first two
    // cases.
    const Case cases[] = {
        {"UTC", "en_US", utc(2026, 12, 31, 23), "January 2027"},        // 1 January, 00:00 in Paris
        {"America/Los_Angeles", "en_US", utc(2026, 12, 31, 23), "January 2027"},
        {"Asia/Tokyo", "en_US", utc(2026, 12, 31, 23), "January 2027"},
        {"UTC", "en_US", utc(2027, 3, 31, 22), "April 2027"},           // summer time in Paris
        {"UTC", "en_US", utc(2027, 3, 31, 21, 59), "March 2027"},       // the last minute of March there
        {"UTC", "fr_FR", utc(2026, 12, 31, 23), "janvier 2027"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.locale + " " + c.expected);
        // Both overrides change on every pass, so the text has to follow the locale current at the
        // call, not one kept from an earlier call.
        foundation::TimeZone::setCurrentOverride(foundation::TimeZone::fromIdentifier(c.zone));
        foundation::Locale::setCurrentOverride(c.locale);
        EXPECT_EQ(parisMonthYearText(c.date), c.expected);
    }
    // Overrides outlive the test, and a shared formatter first used later would pick up the last
    // case's UTC and French. The loop uses EXPECT, which does not return early, so a failed case
    // still reaches this reset.
    foundation::TimeZone::setCurrentOverride(foundation::TimeZone::fromIdentifier("Europe/Paris"));
    foundation::Locale::setCurrentOverride("en_US");
}

TEST(DateFormatters, MinutesAreWrittenInFull) {
    // The input is in seconds: 300 / 60 = 5. The unit follows the number, singular for one.
    EXPECT_EQ(minutesComponentsFormatter().string(300), "5 minutes");
    EXPECT_EQ(minutesComponentsFormatter().string(60), "1 minute");
}

TEST(DateHelpers, SharedValuesServeSeveralThreadsAtOnce) {
    const auto date = utc(2024, 3, 5, 13, 7);
    std::vector<std::thread> threads;
    // Sized before any thread starts, so it never reallocates under them. Each thread writes only
    // its own element, which needs no lock.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The index is captured by value because the loop goes on changing its own copy while the
        // thread runs.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                if (dayMonthFullYearSlashSeparationFormatter().string(date) != "03/05/2024") ++mismatches[t];
                if (startDateRange(gregorianParis(), date).size() != 15) ++mismatches[t];
                if (minutesComponentsFormatter().string(300) != "5 minutes") ++mismatches[t];
            }
        });
    }
    // Joining comes first: it makes the threads' counts visible here, and destroying a joinable
    // thread would terminate the program.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace kestrova
