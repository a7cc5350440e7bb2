/*
 * Checks time zones, calendar arithmetic and locales. Inputs and expected results are mostly
 * written as UTC moments, so a calendar set to Paris shows its offset as a shift of one or two
 * hours. Paris also brings in the change to summer time, where a day or a month is an hour short.
 * Tests about today pass in their own current moment, and the locale test changes environment
 * variables and puts them back, so results don't hang on the machine's date or language.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/Calendar.h"

using namespace foundation;

namespace {

// The dereference relies on the host knowing this zone, which the time zone test below asserts.
Calendar paris() { return Calendar(Calendar::Identifier::gregorian, *TimeZone::fromIdentifier("Europe/Paris")); }
Calendar gmt() { return Calendar(Calendar::Identifier::gregorian, TimeZone::gmt(), Locale("en_US_POSIX")); }

// Fields left out of the call mean midnight, so a bare date stands for the first moment of that
// day in GMT.
Date utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return *gmt().date({.year = year, .month = month, .day = day, .hour = hour, .minute = minute, .second = second});
}

}  // namespace

TEST(TimeZoneTests, KnowsNamedZonesAndOffsets) {
    EXPECT_FALSE(TimeZone::fromIdentifier("Mars/Olympus"));
    EXPECT_FALSE(TimeZone::fromIdentifier(""));
    const auto zone = TimeZone::fromIdentifier("Europe/Paris");
    ASSERT_TRUE(zone);
    // The offset depends on the date asked about: 3600 in January, 7200 in July under summer time.
    EXPECT_EQ(zone->secondsFromGMT(utc(2024, 1, 15)), 3600);
    EXPECT_EQ(zone->secondsFromGMT(utc(2024, 7, 15)), 7200);
    EXPECT_EQ(TimeZone::fromSecondsFromGMT(0)->identifier(), "GMT");
    // An offset needn't be a whole number of hours: this one is an hour and a half west.
    EXPECT_EQ(TimeZone::fromSecondsFromGMT(-5400)->secondsFromGMT(Date()), -5400);
}

TEST(CalendarTests, BreaksADateIntoComponentsAndBack) {
    const Date date = Date::fromTimeIntervalSince1970(1710496800.0);  // 2024-03-15T10:00:00Z, a Friday
    // Only the requested components are filled, which is why era stays empty below.
    const auto c = paris().dateComponents({CalendarComponent::year, CalendarComponent::month, CalendarComponent::day,
                                           CalendarComponent::hour, CalendarComponent::minute,
                                           CalendarComponent::second, CalendarComponent::weekday},
                                          date);
    EXPECT_EQ(c.year, 2024);
    EXPECT_EQ(c.month, 3);
    EXPECT_EQ(c.day, 15);
    EXPECT_EQ(c.hour, 11);  // UTC+1 in winter
    EXPECT_EQ(c.minute, 0);
    // Weekdays count from Sunday as 1, so Friday is 6.
    EXPECT_EQ(c.weekday, 6);
    EXPECT_FALSE(c.era);
    EXPECT_EQ(paris().date(c), date);
    // A day past the month's end rolls over, so 32 January becomes 1 February. With no fields at
    // all there is no date.
    EXPECT_EQ(gmt().date({.year = 2024, .month = 1, .day = 32}), utc(2024, 2, 1));
    EXPECT_FALSE(gmt().date({}));
}

TEST(CalendarTests, AddingMonthsOnThe31stClampsToTheMonthsLastDay) {
    // The day is kept where the target month has it and cut to the last day where it doesn't.
    // Thirteen months from 31 January 2024 lands in February 2025, which has 28 days, while one
    // month lands on the 29th of a leap year.
    const std::tuple<Date, int, Date> cases[] = {
        {utc(2024, 1, 31, 10), 1, utc(2024, 2, 29, 10)},
        {utc(2023, 1, 31, 10), 1, utc(2023, 2, 28, 10)},
        {utc(2024, 3, 31), 1, utc(2024, 4, 30)},
        {utc(2024, 3, 31), -1, utc(2024, 2, 29)},
        {utc(2024, 1, 31), 13, utc(2025, 2, 28)},
        {utc(2024, 12, 15), 1, utc(2025, 1, 15)},
    };
    for (const auto& [from, months, expected] : cases)
        EXPECT_EQ(gmt().dateByAdding(CalendarComponent::month, months, from), expected) << months;
    // One month takes 31 January to 29 February, and one day more gives 1 March.
    EXPECT_EQ(gmt().dateByAdding({.month = 1, .day = 1}, utc(2024, 1, 31)), utc(2024, 3, 1));
    EXPECT_EQ(gmt().dateByAdding(CalendarComponent::hour, 25, utc(2024, 1, 1)), utc(2024, 1, 2, 1));
}

TEST(CalendarTests, StartOfMonthAndDayInParisAcrossSummerTime) {
    const Calendar cal = paris();
    // 2024-03-31 is the day Paris moves to UTC+2; the month started at UTC+1.
    const Date lateMarch = utc(2024, 3, 31, 20);
    const auto month = cal.dateInterval(CalendarComponent::month, lateMarch);
    ASSERT_TRUE(month);
    // Midnight on 1 March in Paris is 23:00 UTC the day before, at UTC+1. The month ends at UTC+2,
    // so its end falls at 22:00 UTC and it lasts one hour less than 31 full days.
    EXPECT_EQ(month->start, utc(2024, 2, 29, 23));
    EXPECT_EQ(month->end(), utc(2024, 3, 31, 22));
    EXPECT_EQ(month->duration, 31 * 86400.0 - 3600);
    EXPECT_EQ(cal.startOfMonth(lateMarch), month->start);
    // The day also starts at UTC+1 and ends at UTC+2, which leaves it 23 hours.
    EXPECT_EQ(cal.startOfDay(lateMarch), utc(2024, 3, 30, 23));
    EXPECT_EQ(cal.dateInterval(CalendarComponent::day, lateMarch)->duration, 23 * 3600.0);
    // The same instant is already April in Paris but still March in GMT.
    const Date aprilInParis = utc(2024, 3, 31, 22, 30);
    // 22:30 UTC is 00:30 on 1 April in Paris.
    EXPECT_EQ(cal.dateInterval(CalendarComponent::month, aprilInParis)->start, utc(2024, 3, 31, 22));
    EXPECT_EQ(gmt().dateInterval(CalendarComponent::month, aprilInParis)->start, utc(2024, 3, 1));
    EXPECT_EQ(cal.numberOfDaysInMonth(utc(2024, 2, 10)), 29);
}

TEST(CalendarTests, ComponentDifferencesTruncateTowardsZero) {
    const Calendar cal = gmt();
    const Date from = utc(2024, 3, 15, 10);
    // 48 hours and 59 minutes count as 48, since only whole units are reported.
    EXPECT_EQ(cal.dateComponents({CalendarComponent::hour}, from, from.addingTimeInterval(48 * 3600 + 59 * 60)).hour, 48);
    EXPECT_EQ(cal.dateComponents({CalendarComponent::hour}, from, from.addingTimeInterval(49 * 3600)).hour, 49);
    EXPECT_EQ(cal.dateComponents({CalendarComponent::hour}, from, from.addingTimeInterval(-3600)).hour, -1);
    EXPECT_EQ(cal.dateComponents({CalendarComponent::minute}, from, from.addingTimeInterval(29 * 60 + 59)).minute, 29);

    // The largest unit is taken first and the rest handed down: 2 days, then 3 hours, then 5
    // minutes. The 30 seconds left over are dropped because no smaller unit was asked for.
    const auto mixed = cal.dateComponents({CalendarComponent::day, CalendarComponent::hour, CalendarComponent::minute},
                                          from, from.addingTimeInterval(2 * 86400 + 3 * 3600 + 5 * 60 + 30));
    EXPECT_EQ(mixed.day, 2);
    EXPECT_EQ(mixed.hour, 3);
    EXPECT_EQ(mixed.minute, 5);
    const auto past = cal.dateComponents({CalendarComponent::day, CalendarComponent::hour}, from,
                                         from.addingTimeInterval(-(86400 + 2 * 3600)));
    // Going back 26 hours gives -1 day and -2 hours. Both parts carry the sign, instead of -2 days
    // with 22 hours added.
    EXPECT_EQ(past.day, -1);
    EXPECT_EQ(past.hour, -2);

    // A month counts once adding it no longer passes the end. 31 January plus one month is cut to
    // 29 February, so the 29th makes 1 and the 28th still 0.
    EXPECT_EQ(cal.dateComponents({CalendarComponent::month}, utc(2024, 1, 31), utc(2024, 2, 29)).month, 1);
    EXPECT_EQ(cal.dateComponents({CalendarComponent::month}, utc(2024, 1, 31), utc(2024, 2, 28)).month, 0);
    // A summer-time day in Paris has 23 hours but is still one day.
    EXPECT_EQ(paris().dateComponents({CalendarComponent::day, CalendarComponent::hour}, utc(2024, 3, 30, 23),
                                     utc(2024, 3, 31, 22)),
              (DateComponents{.day = 1, .hour = 0}));
}

TEST(CalendarTests, TodayYesterdayTomorrowFollowTheCalendarsZone) {
    // In Paris it is 10 June, which runs from 22:00 UTC on the 9th up to, but not including, 22:00
    // UTC on the 10th. So 22:00 on the 9th is today, 21:59 is yesterday, and 22:00 on the 10th is
    // already tomorrow.
    const Date now = utc(2024, 6, 10, 21, 30);  // 23:30 in Paris
    const Calendar cal = paris();
    EXPECT_TRUE(cal.isDateInToday(utc(2024, 6, 9, 22, 0), now));
    EXPECT_FALSE(cal.isDateInToday(utc(2024, 6, 10, 22, 0), now));
    EXPECT_TRUE(cal.isDateInTomorrow(utc(2024, 6, 10, 22, 0), now));
    EXPECT_TRUE(cal.isDateInYesterday(utc(2024, 6, 9, 21, 59), now));
    // The GMT calendar puts the same moment in a day that ends at midnight UTC, so 23:59 still
    // counts as today.
    EXPECT_TRUE(gmt().isDateInToday(utc(2024, 6, 10, 23, 59), now));
}

TEST(CalendarTests, FirstWeekdayComesFromTheLocale) {
    Calendar cal(Calendar::Identifier::gregorian, TimeZone::gmt(), Locale("fr_FR"));
    // 2 is Monday. 15 March 2024 is a Friday, so its week starts on the 11th.
    EXPECT_EQ(cal.firstWeekday(), 2);
    EXPECT_EQ(cal.dateInterval(CalendarComponent::weekOfYear, utc(2024, 3, 15, 10))->start, utc(2024, 3, 11));
    // The change has to take effect on an existing calendar: with Sunday first, the same week
    // starts on the 10th.
    cal.setLocale(Locale("en_US"));
    EXPECT_EQ(cal.firstWeekday(), 1);
    EXPECT_EQ(cal.dateInterval(CalendarComponent::weekOfYear, utc(2024, 3, 15, 10))->start, utc(2024, 3, 10));
}

namespace {
// Restores the locale variables a test changes.
struct SavedEnvironment {
    // An empty optional means the variable was not set, which has to be told apart from one set to
    // an empty text.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    SavedEnvironment() {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LANG"}) {
            const char* value = std::getenv(name);
            // Copied into a string because a later setenv may invalidate the pointer from getenv.
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    // Runs however the test is left, a failed ASSERT included. Variables that were absent are
    // removed again instead of being set to nothing.
    ~SavedEnvironment() {
        for (const auto& [name, value] : saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
};
}  // namespace

TEST(LocaleTests, CodesNamesAndPreferredLanguages) {
    // Has to come before the first setenv, or the changed values would be the ones saved.
    SavedEnvironment environment;
    const Locale fr("fr_FR.UTF-8");
    // The encoding suffix is not part of the identifier.
    EXPECT_EQ(fr.identifier(), "fr_FR");
    EXPECT_EQ(fr.languageCode(), "fr");
    EXPECT_EQ(fr.regionCode(), "FR");
    EXPECT_EQ(Locale("en-US").regionCode(), "US");
    EXPECT_FALSE(Locale("de").regionCode());
    EXPECT_EQ(fr.localizedStringForLanguageCode("de"), "allemand");
    EXPECT_EQ(Locale("en").localizedStringForLanguageCode("fr"), "French");
    EXPECT_FALSE(Locale("en").localizedStringForLanguageCode("qq"));
    const auto codes = Locale::isoLanguageCodes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), "fr"), codes.end());

    Locale::setPreferredLanguagesOverride(std::vector<std::string>{"pl-PL", "en"});
    EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string>{"pl-PL", "en"}));
    // With the override still in place, the variables set next would not be consulted.
    Locale::setPreferredLanguagesOverride(std::nullopt);
    setenv("LANGUAGE", "fr_FR:en", 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    setenv("LANG", "fr_FR.UTF-8", 1);
    // The LANGUAGE list comes first, in its own order, followed by the language from LC_ALL.
    // Underscores turn into hyphens. LANG would only repeat fr-FR, which is listed once.
    EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string>{"fr-FR", "en", "de-DE"}));
    // The current locale ignores LANGUAGE and takes LC_ALL ahead of LANG. The value C names no
    // language, so after the next change LANG decides.
    EXPECT_EQ(Locale::current().identifier(), "de_DE");
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(Locale::current().identifier(), "fr_FR");
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LANG");
    // With all three variables gone, English is the fallback for both answers.
    EXPECT_EQ(Locale::preferredLanguages(), std::vector<std::string>{"en"});
    EXPECT_EQ(Locale::current().identifier(), "en_US");
}
