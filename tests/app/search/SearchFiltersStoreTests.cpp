// The criteria store: empty criteria, reset, and the profile's saved criteria matched against a
// catalogue.
#include <gtest/gtest.h>

#include "app/search/SearchFiltersStore.h"
#include "tests/app/search/SearchTestSupport.h"

using namespace kestrova;

namespace {

// The text has to be a valid id, as the optional is read without a check. The store hands this id
// back in its criteria, after a reset and after the saved criteria too.
const foundation::UUID kSchool = *foundation::UUID::fromString("11111111-2222-4333-8444-555555555555");

// The number fills the last twelve places in decimal, so 11 gives an id ending in 000000000011.
// The buffer holds the 36 characters and the closing zero.
foundation::UUID uuid(int n) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return *foundation::UUID::fromString(text);
}

// The fixed count of 3 marks an entry as the catalogue's: a saved category has an id and a name
// only, so finding the 3 in the store shows which of the two was kept.
PositionCategoryFilter cataloguePosition(int id, const char* name, std::vector<PositionCategoryFilter> subs = {}) {
    return {uuid(id), name, std::move(subs), 3};
}
// A sector carries two ids, its own text id and the one profiles refer to. Only the second may be
// used for matching.
CompanyCategoryFilter company(const char* id, int profileId, const char* name, std::vector<CompanyCategoryFilter> subs = {}) {
    return {id, uuid(profileId), name, std::move(subs), 2};
}
ContractCategoryFilter catalogueContract(const char* key, const char* name, std::vector<ContractCategoryFilter> subs = {}) {
    return {key, std::nullopt, name, std::move(subs), 5};
}

// A catalogue whose groups hold what the profile below saved, and near misses.
JobSearchFilters catalogue() {
    JobSearchFilters filters;
    // "Data" is a group without sub-categories. The profile saves its id, which must select
    // nothing, while 11 lies on the second level and is found.
    filters.positionCategories = {cataloguePosition(1, "Business", {cataloguePosition(11, "Marketing"), cataloguePosition(12, "Sales")}), cataloguePosition(2, "Data")};
    // "b2" is the saved id as a sector id only: it must not match.
    filters.companyCategories = {company("tech", 100, "Technology", {company("soft", 101, "Software"), company("b2", 999, "Decoy")})};
    // "INTERNSHIP" is the key of a group and of the entry inside it. One saved internship must
    // therefore give one result, not two.
    filters.contractTypes = {catalogueContract("WORK_STUDY", "Work-study", {catalogueContract("APPRENTICESHIP", "Apprenticeship")}),
                             catalogueContract("INTERNSHIP", "Internship", {catalogueContract("INTERNSHIP", "Internship")})};
    // The profile lists English, French and Italian. Walking this list instead gives French, then
    // English: German is not spoken by the student, and Italian is not offered.
    filters.availableLanguages = {{"fr", "French", 1}, {"de", "German", 0}, {"en", "English", 4}};
    return filters;
}

// The demo student with these saved criteria.
UserProfile savedProfile(UserProfile profile) {
    profile.searchCriteria.positionCategories = {{uuid(11), "Marketing digital"}, {uuid(2), "Data"}};  // a top-level id selects nothing
    // The second id ends in b2, like the decoy's sector id, but the decoy's profile id is 999, so
    // there is no match.
    profile.searchCriteria.companyCategories = {{uuid(101), "startup", "Start-up"}, {*foundation::UUID::fromString("00000000-0000-4000-8000-0000000000b2"), "x", "x"}};
    // The second field is the one that is matched. "INTERNSHIP" is found by it although the first
    // field is in small letters; "APPRENTICESHIP" has the right first field and is still not
    // found.
    profile.searchCriteria.contractTypes = {{"internship", "INTERNSHIP", "Stage"}, {"APPRENTICESHIP", "nothing", "key, not search key"}};
    profile.searchCriteria.locations = {{"lyon", std::string("Auvergne-Rhône-Alpes"), "France", std::string("Lyon"), std::nullopt}};
    profile.languages = {{"en", SpeakLanguage::Level::fullProfessional}, {"fr", SpeakLanguage::Level::nativeOrBilingual}, {"it", SpeakLanguage::Level::elementary}};
    return profile;
}

class SearchFiltersStoreTest : public searchtest::SearchTest {
protected:
    SearchFiltersStoreTest() : demo(signIn()) {}
    UserProfile demo;
};

}  // namespace

TEST_F(SearchFiltersStoreTest, StartsEmptyAndResetKeepsOnlyTheSchools) {
    SearchFiltersStore store(kSchool, {"lyon", "cc"});
    // A copy made before the changes; the reset is checked against it as a whole, schools
    // included.
    const auto empty = store.searchCriterias.get();
    EXPECT_EQ(empty.searchText, "");
    EXPECT_EQ(empty.selectedFiltersNumber(), 0);
    EXPECT_EQ(empty.sort, SearchSort::default_);
    EXPECT_EQ(empty.studentSchoolId, kSchool);
    EXPECT_EQ(empty.schooldIds, (std::vector<std::string>{"lyon", "cc"}));

    store.update([](SearchCriterias& c) {
        c.searchText = "data";
        c.isPrivate = true;
        c.sort = SearchSort::mostRecent;
        c.partnerSchoolIds = {"lyon"};
    });
    store.resetFilters();
    EXPECT_EQ(store.searchCriterias.get(), empty) << "the text goes too";
}

TEST_F(SearchFiltersStoreTest, SavedCriteriaSelectSecondLevelEntriesByTheirOwnKeys) {
    publish(savedProfile(demo));
    SearchFiltersStore store(kSchool, {"lyon"});
    // Every field the saved criteria do not cover is set first, so the checks below can tell what
    // applying them clears from what it leaves: the text alone survives.
    store.update([](SearchCriterias& c) {
        c.searchText = "marketing";
        c.companyBusinessTypes = {{"sme", "SME", 1}};
        c.startDates = {StartDateFilter{}};
        c.studyLevels = {{"BAC_5", "Master", 1}};
        c.appliableOnThePlatform = true;
        c.isPrivate = true;
        c.partnerSchoolIds = {"lyon"};
        c.sort = SearchSort::mostRecent;
    });
    store.applyUserSearchCriteria(catalogue());
    const auto& c = store.searchCriterias.get();

    EXPECT_EQ(c.searchText, "marketing");
    ASSERT_EQ(c.positionCategories.size(), 1u);
    EXPECT_EQ(c.positionCategories[0].name, "Marketing") << "the catalogue's name and count are kept";
    EXPECT_EQ(c.positionCategories[0].matchCount, 3);
    ASSERT_EQ(c.companyCategories.size(), 1u) << "matched by the profile id, never by the sector id";
    EXPECT_EQ(c.companyCategories[0].companyCategoryId, "soft");
    ASSERT_EQ(c.contractTypes.size(), 1u) << "matched by the search key";
    EXPECT_EQ(c.contractTypes[0].key, "INTERNSHIP");
    ASSERT_EQ(c.languages.size(), 2u);
    EXPECT_EQ(c.languages[0].code, "fr") << "in the catalogue's order";
    EXPECT_EQ(c.languages[1].code, "en");
    // Places are taken over as they were saved, since the catalogue has no list to match them
    // with.
    EXPECT_EQ(c.locations, savedProfile(demo).searchCriteria.locations);
    EXPECT_TRUE(c.companyBusinessTypes.empty());
    EXPECT_TRUE(c.startDates.empty());
    EXPECT_TRUE(c.studyLevels.empty());
    EXPECT_FALSE(c.appliableOnThePlatform);
    EXPECT_FALSE(c.isPrivate);
    EXPECT_TRUE(c.partnerSchoolIds.empty());
    EXPECT_EQ(c.sort, SearchSort::default_);
    EXPECT_EQ(c.studentSchoolId, kSchool);
}

TEST_F(SearchFiltersStoreTest, NothingSavedOrNoProfile) {
    SearchFiltersStore store(kSchool, {});
    store.update([](SearchCriterias& c) { c.isPrivate = true; });
    const auto before = store.searchCriterias.get();
    // The profile is read when the criteria are applied, not when the store is made, so signing
    // out here is enough to leave the store without one.
    env().sessionManager->sessionSubject.send(Session{Session::State::loggedOut(), Session::Event::logout});
    store.applyUserSearchCriteria(catalogue());
    EXPECT_EQ(store.searchCriterias.get(), before) << "without a signed-in profile nothing changes";

    auto nothingSaved = demo;
    nothingSaved.searchCriteria = {};
    nothingSaved.languages.clear();
    publish(nothingSaved);
    store.update([](SearchCriterias& c) { c.searchText = "x"; });
    store.applyUserSearchCriteria(catalogue());
    // `isPrivate` is still true from the start of the test. The expected value has only the text
    // added, so applying a profile with nothing saved also clears the other filters.
    auto expected = store.emptyCriterias();
    expected.searchText = "x";
    EXPECT_EQ(store.searchCriterias.get(), expected);

    publish(savedProfile(demo));
    auto flat = catalogue();
    // With the second level gone, the groups that remain still include the saved id 2 and the key
    // "INTERNSHIP". Three empty lists show that a group is never selected in place of its entries.
    for (auto& group : flat.positionCategories) group.subCategories.clear();
    for (auto& group : flat.companyCategories) group.subCategories.clear();
    for (auto& group : flat.contractTypes) group.subCategories.clear();
    store.applyUserSearchCriteria(flat);
    EXPECT_TRUE(store.searchCriterias->positionCategories.empty());
    EXPECT_TRUE(store.searchCriterias->companyCategories.empty());
    EXPECT_TRUE(store.searchCriterias->contractTypes.empty());
}
