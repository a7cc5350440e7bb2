/*
 * Checks typed storage laid over two sets of defaults: the suite shared by the app group, which
 * holds the entries, and the program's standard defaults, which are copied into it once. Making a
 * storage performs that copy and sets a flag in the suite so it is not repeated. Setters write an
 * entry under the key's raw value and then publish the key to that storage's subscribers. Most
 * tests use in-memory defaults to see the raw entries, while the live ones use a temporary home.
 */
#include "clients/KeyValueStorage/KeyValueStorage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "clients/Configuration/Constant.h"
#include "tests/support/TempHome.h"

namespace {
using foundation::Date;
using foundation::PropertyList;
using foundation::PropertyListDictionary;
using foundation::UserDefaults;
using kestrova::KeyValueStorage;
using Key = kestrova::KeyValueStorage::Key;

class KeyValueStorageTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    // Held by the fixture as well as given to the storage, so tests can read raw entries and build
    // several storages over the same data.
    std::shared_ptr<UserDefaults> suite = UserDefaults::inMemory();
    std::shared_ptr<UserDefaults> standard = UserDefaults::inMemory();
};

TEST_F(KeyValueStorageTest, AFreshSuiteAnswersTheDefaults) {
    auto storage = KeyValueStorage::make(suite, standard);
    EXPECT_EQ(storage.getInt(Key::appLaunchCount), 0);
    // The getters are asked about every key, whatever type it normally holds: a missing entry
    // reads as false or as no value and does not fail.
    for (auto key : kestrova::allKeyValueStorageKeys()) {
        EXPECT_FALSE(storage.getBool(key));
        EXPECT_EQ(storage.getString(key), std::nullopt);
        EXPECT_EQ(storage.getDate(key), std::nullopt);
        EXPECT_EQ(storage.dictionnary(key), std::nullopt);
    }
}

TEST_F(KeyValueStorageTest, EntriesAreNamedByTheKeysRawValues) {
    auto storage = KeyValueStorage::make(suite, standard);
    storage.setInt(3, Key::appLaunchCount);
    storage.setBool(true, Key::swipeLikeExplaned);
    storage.setValue(PropertyList("visible"), Key::savedJobTabbarBadgeisDisplayed);
    storage.setValue(PropertyList(PropertyListDictionary{{"variant", PropertyList("B")}}), Key::abTestingData);
    // Read from the suite directly, because a storage that wrote and read under the same wrong
    // name would still pass its own getters.
    EXPECT_EQ(suite->object("appLaunchCount"), PropertyList(3));
    EXPECT_EQ(suite->object("swipeLikeExplaned"), PropertyList(true));
    EXPECT_EQ(storage.getString(Key::savedJobTabbarBadgeisDisplayed), "visible");
    EXPECT_EQ(storage.dictionnary(Key::abTestingData), (PropertyListDictionary{{"variant", PropertyList("B")}}));
}

TEST_F(KeyValueStorageTest, DatesAreStoredAsInternetTextAndReadBackToTheWholeSecond) {
    auto storage = KeyValueStorage::make(suite, standard);
    const Date date = Date::fromTimeIntervalSince1970(1709647629.75);  // 2024-03-05T14:07:09.75Z
    storage.setDate(date, Key::trackingConsentDate);
    // The fraction is cut off and not rounded: 09.75 seconds is stored as 09, so the date read
    // back is 0.75 seconds earlier than the one given.
    EXPECT_EQ(suite->string("trackingConsentDate"), "2024-03-05T14:07:09Z");
    EXPECT_EQ(storage.getDate(Key::trackingConsentDate), Date::fromTimeIntervalSince1970(1709647629));
}

TEST_F(KeyValueStorageTest, EntriesThatAreNotInternetDateTextReadAsNoDate) {
    auto storage = KeyValueStorage::make(suite, standard);
    // Near misses of the accepted form: a space for the T, fractional seconds, and 30 February,
    // which no year has. The last two are a real date value and a number, which are not converted
    // although they could stand for a moment in time.
    const std::vector<PropertyList> entries = {
        PropertyList("2024-03-05 14:07:09"),  PropertyList("2024-03-05T14:07:09.500Z"), PropertyList("2024-02-30T10:00:00Z"),
        PropertyList("yesterday"),            PropertyList(Date{0}),                    PropertyList(1709647629),
    };
    for (const auto& entry : entries) {
        storage.setValue(entry, Key::trackingConsentDate);
        EXPECT_EQ(storage.getDate(Key::trackingConsentDate), std::nullopt) << entry.serialized();
    }
}

TEST_F(KeyValueStorageTest, SettersPublishTheKeyOnTheCallersThreadRemovalsDoNot) {
    auto storage = KeyValueStorage::make(suite, standard);
    storage.setBool(true, Key::swipeDeleteExplaned);  // before subscribing: not seen
    std::vector<Key> published;
    std::vector<std::thread::id> threads;
    // The subscription is kept in a variable so that it lasts through the writes below.
    auto subscription = storage.didUpdate.sink([&](Key key) {
        published.push_back(key);
        threads.push_back(std::this_thread::get_id());
    });
    storage.setValue(PropertyList("a@b.c"), Key::currentUserEmail);
    EXPECT_EQ(published.size(), 1u);  // synchronously, before the setter returned
    storage.setBool(true, Key::jobDetailsWalkthroughDisplayed);
    storage.setInt(2, Key::savedJobCount);
    storage.setDate(Date{0}, Key::trackingConsentDate);
    storage.delete_(Key::savedJobCount);
    storage.deleteAll();
    // Four setters give four keys in call order. The single removal and deleteAll() add nothing,
    // so subscribers are not told when an entry disappears.
    EXPECT_EQ(published, (std::vector{Key::currentUserEmail, Key::jobDetailsWalkthroughDisplayed, Key::savedJobCount,
                                      Key::trackingConsentDate}));
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(KeyValueStorageTest, EachStoragePublishesOnlyItsOwnWrites) {
    auto first = KeyValueStorage::make(suite, standard);
    auto second = KeyValueStorage::make(suite, standard);
    int seen = 0;
    auto subscription = first.didUpdate.sink([&](Key) { ++seen; });
    second.setInt(1, Key::appLaunchCount);
    EXPECT_EQ(seen, 0);
    // The write is visible through the first storage because both share the suite, even though
    // only the second one announced it.
    EXPECT_EQ(first.getInt(Key::appLaunchCount), 1);
}

TEST_F(KeyValueStorageTest, DeleteAllRemovesOnlyTheKeysEntries) {
    auto storage = KeyValueStorage::make(suite, standard);
    // A name outside the key list stands for data that other code keeps in the same suite.
    suite->set(PropertyList("kept"), "com.kestrova.userProfile.key");
    for (auto key : kestrova::allKeyValueStorageKeys()) storage.setInt(7, key);
    storage.delete_(Key::appLaunchCount);
    EXPECT_EQ(storage.getInt(Key::appLaunchCount), 0);
    EXPECT_EQ(storage.getInt(Key::savedJobCount), 7);
    storage.deleteAll();
    for (auto key : kestrova::allKeyValueStorageKeys()) EXPECT_EQ(suite->object(kestrova::rawValue(key)), std::nullopt);
    EXPECT_EQ(suite->string("com.kestrova.userProfile.key"), "kept");
    // The flag must survive deleteAll(). Without it the next storage would copy the standard
    // defaults again and bring deleted entries back.
    EXPECT_TRUE(suite->boolValue(KeyValueStorage::migrationFlag));
}

TEST_F(KeyValueStorageTest, TheStandardDefaultsAreCopiedOnceUnchanged) {
    standard->set(PropertyList(12), "appLaunchCount");
    standard->set(PropertyList("legacy"), "someOtherEntry");
    // Already in the suite before the copy. The standard value 12 replaces this 1, so the copy
    // wins over existing entries.
    suite->set(PropertyList(1), "appLaunchCount");
    auto storage = KeyValueStorage::make(suite, standard);
    EXPECT_EQ(storage.getInt(Key::appLaunchCount), 12);
    // The copy takes entries that match no key too.
    EXPECT_EQ(suite->string("someOtherEntry"), "legacy");
    EXPECT_TRUE(suite->boolValue(KeyValueStorage::migrationFlag));
    EXPECT_EQ(standard->integer("appLaunchCount"), 12);  // left as it was

    standard->set(PropertyList(99), "appLaunchCount");
    // Made only for its effect on the suite. The flag is already set, so the new value 99 is not
    // copied and 12 stays.
    KeyValueStorage::make(suite, standard);
    EXPECT_EQ(storage.getInt(Key::appLaunchCount), 12);
}

TEST_F(KeyValueStorageTest, AnEmptyStandardDefaultsStillSetsTheFlag) {
    KeyValueStorage::make(suite, standard);
    EXPECT_TRUE(suite->boolValue(KeyValueStorage::migrationFlag));
    // The one entry is the flag itself. Setting it even when there was nothing to copy means that
    // later standard entries are not brought over.
    EXPECT_EQ(suite->dictionaryRepresentation().size(), 1u);
}

TEST_F(KeyValueStorageTest, LiveUsesTheAppGroupsSuiteAndTheProgramsStandardDefaults) {
    // Must be written before live() is called, since the copy happens while the storage is being
    // made.
    UserDefaults::standard()->set(PropertyList(true), "adjustTrackingConsent");
    auto storage = KeyValueStorage::live();
    EXPECT_TRUE(storage.getBool(Key::adjustTrackingConsent));
    storage.setInt(4, Key::jobDetailDisplayCount);
    EXPECT_EQ(UserDefaults::suite(kestrova::Constant::appGroupIdentifier)->integer("jobDetailDisplayCount"), 4);
}

TEST_F(KeyValueStorageTest, WithoutTheSharedSuiteTheStorageIsReportedAndKeptInMemory) {
    const auto blocked = home.path() / "not-a-folder";
    // An ordinary file stands where the home folder should be, so the suite's file cannot be
    // created under it.
    std::ofstream(blocked) << "x";
    ::setenv("KESTROVA_HOME", blocked.c_str(), 1);
    // Capture starts before live(), because the message is written while the storage is being
    // made.
    testing::internal::CaptureStderr();
    auto storage = KeyValueStorage::live();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be opened"), std::string::npos);
    // Losing the suite costs only persistence: writes and reads still work within this storage.
    storage.setInt(2, Key::appLaunchCount);
    EXPECT_EQ(storage.getInt(Key::appLaunchCount), 2);
}

TEST(KeyValueStorageInMemory, KeepsEntriesPerStorageAndTouchesNoFile) {
    testsupport::TempHome home;
    auto first = KeyValueStorage::inMemory();
    auto second = KeyValueStorage::inMemory();
    first.setBool(true, Key::didSignedUpCcWithoutSso);
    EXPECT_TRUE(first.getBool(Key::didSignedUpCcWithoutSso));
    EXPECT_FALSE(second.getBool(Key::didSignedUpCcWithoutSso));
    // Covers the writes above as well: an in-memory storage must leave the home folder empty.
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

TEST(KeyValueStorageKey, RawValuesMatchExactly) {
    EXPECT_EQ(kestrova::keyValueStorageKey("appLaunchCount"), Key::appLaunchCount);
    EXPECT_EQ(kestrova::keyValueStorageKey("AppLaunchCount"), std::nullopt);
    EXPECT_EQ(kestrova::keyValueStorageKey("applaunchcount"), std::nullopt);
    EXPECT_EQ(kestrova::keyValueStorageKey(""), std::nullopt);
    const auto all = kestrova::allKeyValueStorageKeys();
    // Fixes the two ends of the key list, so an addition at either end shows up here.
    EXPECT_EQ(all.front(), Key::swipeLikeExplaned);
    EXPECT_EQ(all.back(), Key::shortlistLockedSchools);
    // Name and key must convert both ways. Two keys sharing a raw value would fail, since that
    // name can lead back to only one of them.
    for (auto key : all) EXPECT_EQ(kestrova::keyValueStorageKey(kestrova::rawValue(key)), key);
}

}  // namespace
