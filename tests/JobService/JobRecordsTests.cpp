// Decoding and building of the job service's records, without the network.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "JobService/Company.h"
#include "JobService/FastApply.h"
#include "JobService/FeedRecords.h"
#include "JobService/GetJobSearchFiltersResponse.h"
#include "JobService/JobAdModel.h"
#include "JobService/JobListRecords.h"
#include "JobService/JobSearchFilters.h"
#include "JobService/SearchCriterias.h"
#include "JobService/SearchJobAds.h"
#include "NetworkKit/JSONParameterEncoder.h"
#include "NetworkKit/Network.h"
#include "platform/coding/DecodingError.h"

namespace kestrova {
namespace {

using nlohmann::json;

// Holds just the keys a decode of an ad gets by with, so optional fields stay absent and take
// their defaults. Tests that need an unreadable ad erase "id" from a copy; the rest then stays
// valid and the absent id is the one reason the decode can fail.
json ad(const std::string& id) {
    return json{{"company_name", "Arden Systems"}, {"contract_type", "Internship"},
                {"first_activated_at", {{"seconds", 1700000000}}}, {"location_info", "Lyon, France"},
                {"title", "Junior Data science"}, {"id", id}, {"work_experience", "None"}, {"apply_type", 2}};
}

json shortlist(const std::string& id) {
    return json{{"company_name", "Bleu Partners"}, {"contract_type", "Internship"}, {"location_info", "Paris"},
                {"offer_url", "https://www.kestrova.test/s/1"}, {"title", "Shortlist"}, {"id", id},
                {"work_experience", "None"}, {"position_category", "Data"}, {"candidate_count", 4}};
}

// Written in lower case on purpose: the records print their ids in upper case, so expectations on
// uuidString() spell the same digits the other way. The ids differ in the last digit alone, which
// tells an ad, a second ad and a shortlist apart when order is checked.
const char* kA = "0b7c8d9e-1f2a-4b3c-8d4e-5f6a7b8c9d01";
const char* kB = "0b7c8d9e-1f2a-4b3c-8d4e-5f6a7b8c9d02";
const char* kS = "0b7c8d9e-1f2a-4b3c-8d4e-5f6a7b8c9d03";

// Goes through text and the decoder that Network shares, so key conversion and strictness are
// those of real answers. T cannot be deduced and has to be named. A braced argument becomes a json
// object when each of its items is a pair starting with a string, which is how the calls below
// write bodies inline.
template <class T>
T decode(const json& body) {
    return Network::sharedDecoder().decode<T>(body.dump());
}

// The body the RPC routes send.
json encodeBody(const auto& form) {
    // The factory hands back a more general pointer, and the cast is what gives access to
    // encoder(). Parsing the text again makes comparisons independent of key order, though an
    // absent key and a null one still differ.
    auto encoder = std::dynamic_pointer_cast<const JSONParameterEncoder>(JSONParameterEncoder::defaultSnakeCaseEncoder());
    return json::parse(encoder->encoder().encode(form).toString());
}

// Two degrees of strictness meet in one answer: an unreadable element is dropped from its list,
// while a list of the wrong type or an unusable reco_info fails the whole page.
TEST(FeedPage, DropsBrokenAdsKeepsOrderAndNeedsRecoInfo) {
    json broken = ad(kB);
    broken.erase("id");
    // Of the four job_ads entries, the one without an id and the null go, leaving kA then kB. Of
    // the two shortlists, the one whose id is a number goes, leaving one.
    const auto page = HomeFeed::make(decode<GetAdFeedResponse>(
        {{"job_ads", {ad(kA), broken, nullptr, ad(kB)}}, {"shortlists", {shortlist(kS), json{{"id", 3}}}},
         {"reco_info", json::object()}}));
    ASSERT_EQ(page.jobAds.size(), 2u);
    EXPECT_EQ(page.jobAds[0].id.uuidString(), "0B7C8D9E-1F2A-4B3C-8D4E-5F6A7B8C9D01");
    EXPECT_EQ(page.shortlists.size(), 1u);
    // The page is built from the answer alone, with no saved ids at hand, so its ads come out
    // unsaved. The answer's single reco_info is copied onto every ad.
    for (const auto& model : page.jobAds) {
        EXPECT_FALSE(model.isSaved);
        ASSERT_TRUE(model.feedboxReco.has_value());  // an empty object is a present value
        EXPECT_EQ(*model.feedboxReco, FeedboxRecoInformation::Mock::noReco());
    }

    // An absent reco_info and a null one fail alike, unlike an empty object, which decodes above.
    EXPECT_THROW(decode<GetAdFeedResponse>({{"job_ads", {ad(kA)}}}), coding::DecodingError);
    EXPECT_THROW(decode<GetAdFeedResponse>({{"reco_info", nullptr}}), coding::DecodingError);
    // A wrong type inside reco_info is not read as an absent value: the text "yes" where a boolean
    // belongs fails the page.
    EXPECT_THROW(decode<GetAdFeedResponse>({{"reco_info", {{"has_fallback", "yes"}}}}), coding::DecodingError);
    // Leniency covers the elements of job_ads and not the list itself, so one ad object in place
    // of the array is an error rather than an empty page.
    EXPECT_THROW(decode<GetAdFeedResponse>({{"job_ads", ad(kA)}, {"reco_info", json::object()}}), coding::DecodingError);

    // With reco_info present, job_ads may be left out and reads as an empty list, and no page
    // token means there is no next page.
    const auto onlyReco = decode<GetAdFeedResponse>(
        {{"reco_info", {{"has_fallback", true}, {"test_group", "b"}, {"reco_version", "2"}}}});
    EXPECT_TRUE(onlyReco.jobAds.empty());
    EXPECT_FALSE(onlyReco.nextPageToken);
    EXPECT_EQ(onlyReco.recoInformation, FeedboxRecoInformation::Mock::build(true, "b", "2"));
}

TEST(JobAdModelTest, EqualityCoversSavedFlagAndReco) {
    // One decoded ad feeds every comparison, so the saved flag and the recommendation are the only
    // things that can make two models differ.
    const auto wire = decode<GetJobDetailsResponse>({{"job_ad", ad(kA)}}).jobAd;
    EXPECT_EQ(JobAdModel::make(wire, false, std::nullopt), JobAdModel::make(wire, false, std::nullopt));
    EXPECT_NE(JobAdModel::make(wire, true, std::nullopt), JobAdModel::make(wire, false, std::nullopt));
    // A recommendation that is present but empty differs from none at all. Folding the two
    // together would make a feed ad equal to the same ad opened from its details.
    EXPECT_NE(JobAdModel::make(wire, false, FeedboxRecoInformation::Mock::noReco()),
              JobAdModel::make(wire, false, std::nullopt));
    // These answers carry a single record, so there is nothing to drop: a null record fails the
    // decode.
    EXPECT_THROW(decode<GetJobDetailsResponse>({{"job_ad", nullptr}}), coding::DecodingError);
    EXPECT_THROW(decode<GetShortlistResponse>({{"shortlist", nullptr}}), coding::DecodingError);
}

TEST(SavedAndAppliedLists, StrictPagesSavedFlagsAndMergeOrder) {
    json broken = ad(kB);
    broken.erase("id");
    // The same ad without an id that the feed drops fails these pages as a whole. A shortlist with
    // nothing but its id fails too.
    EXPECT_THROW(decode<ListSavedJobAdsResponse>({{"job_ads", {ad(kA), broken}}}), coding::DecodingError);
    EXPECT_THROW(decode<ListAppliedJobAdsResponse>({{"shortlists", {json{{"id", kS}}}}}), coding::DecodingError);

    // The list key may be absent, which gives an empty page that still carries its token.
    const auto saved = SavedJobAds::make(decode<ListSavedJobAdsResponse>({{"next_page_token", "o10"}}));
    EXPECT_TRUE(saved.jobAds.empty());
    EXPECT_EQ(saved.nextPageToken, "o10");
    const auto savedAds = SavedJobAds::make(decode<ListSavedJobAdsResponse>({{"job_ads", {ad(kA)}}}));
    // The decoded ad says nothing of being saved; being on this list is what sets the flag. No
    // recommendation comes with the list, so that field stays empty.
    EXPECT_TRUE(savedAds.jobAds.at(0).isSaved);
    EXPECT_FALSE(savedAds.jobAds.at(0).feedboxReco);

    // Keys in any order: ads first, then shortlists.
    const auto applied = AppliedJobsList::make(decode<ListAppliedJobAdsResponse>(
        json::parse(R"({"shortlists":[)" + shortlist(kS).dump() + R"(],"job_ads":[)" + ad(kA).dump() + "," +
                    ad(kB).dump() + "]}")));
    ASSERT_EQ(applied.jobs.size(), 3u);
    EXPECT_EQ(applied.jobs[0].id().uuidString(), "0B7C8D9E-1F2A-4B3C-8D4E-5F6A7B8C9D01");
    EXPECT_EQ(applied.jobs[1].id().uuidString(), "0B7C8D9E-1F2A-4B3C-8D4E-5F6A7B8C9D02");
    // An entry holds either an ad or a shortlist, and the accessor for the other kind comes back
    // empty. id() answers for both, which lets the order be checked without knowing the kind.
    EXPECT_FALSE(applied.jobs[0].jobAd()->isSaved);
    EXPECT_FALSE(applied.jobs[2].jobAd());
    EXPECT_EQ(applied.jobs[2].shortlist()->id.uuidString(), "0B7C8D9E-1F2A-4B3C-8D4E-5F6A7B8C9D03");
}

TEST(SavedIds, CollapseRepeatsAndRequireTheKey) {
    // The ids are held as a set, so three copies of one id count once.
    EXPECT_EQ(decode<SavedJobAdsId>({{"job_ads_id", {kA, kA, std::string(kA)}}}).jobAdsId.size(), 1u);
    EXPECT_TRUE(decode<SavedJobAdsId>({{"job_ads_id", json::array()}}).jobAdsId.empty());
    // An empty array is a valid answer meaning nothing is saved, but an absent key is not: read as
    // empty, it would wipe every saved flag at the next sync. One unreadable id fails the whole
    // answer for the same kind of reason.
    EXPECT_THROW(decode<SavedJobAdsId>(json::object()), coding::DecodingError);
    EXPECT_THROW(decode<SavedJobAdsId>({{"job_ads_id", {"not-a-uuid"}}}), coding::DecodingError);
}

// The smallest catalogue that reaches the edge cases: a parent contract type with no id of its
// own, children with and without an id, a third child that no facet counts, ids in lower case, and
// two languages that share a name but not a code.
json catalogue() {
    return json::parse(R"({
      "position_categories": [{"position_category_id": "aaaaaaaa-1111-4111-8111-111111111111", "name": "Engineering",
        "sub_categories": [{"position_category_id": "aaaaaaaa-2222-4222-8222-222222222222", "name": "Data"}]}],
      "company_categories": [{"company_category_id": "tech", "company_category_profile_id": "bbbbbbbb-1111-4111-8111-111111111111",
        "name": "Technology"}],
      "company_business_types": [{"key": "startup", "name": "Start-up"}],
      "contract_types": [{"key": "WORK_STUDY", "name": "Work-study", "sub_categories": [
          {"key": "APPRENTICESHIP", "id": "2", "name": "Apprenticeship"}, {"key": "PRO", "name": "Professionalisation"},
          {"key": "OTHER", "name": "Other"}]}],
      "available_languages": [{"code": "fr", "name": "French"}, {"code": "fr-x", "name": "French"}],
      "available_study_levels": [{"study_level": "BAC_5", "name": "Master"}]})");
}

TEST(FilterCatalogue, CountsFromFacetsWithParentsSummingTheirChildren) {
    const auto facets = decode<Facets>(json::parse(R"({
        "contract_types": {"WORK_STUDY": 100, "APPRENTICESHIP": 3, "PRO": 4},
        "position_categories": {"AAAAAAAA-2222-4222-8222-222222222222": 9},
        "start_dates": {"0": 12, "2024_02": 5},
        "locales": {"fr": 2}, "locations": {"France::::::Paris": 8}, "study_levels": null})"));
    // The date stands for today and is passed in, which keeps the generated start dates fixed
    // whatever day the test runs.
    const auto filters = JobSearchFilters::make(decode<GetJobSearchFiltersResponse>(catalogue()), facets,
                                                foundation::Date::fromTimeIntervalSince1970(1706702400));  // 31 Jan 2024
    ASSERT_EQ(filters.contractTypes.size(), 1u);
    // The parent's own facet of 100 is ignored. Its count is the sum of its children: 3 for
    // APPRENTICESHIP, 4 for PRO and 0 for OTHER, which has no facet, so 7.
    EXPECT_EQ(filters.contractTypes[0].matchCount, 7);
    ASSERT_EQ(filters.contractTypes[0].subCategories.size(), 3u);
    EXPECT_EQ(filters.contractTypes[0].subCategories[0].id, "2");
    EXPECT_EQ(filters.contractTypes[0].subCategories[2].matchCount, 0);
    // The facet is on the child, so a match would have shown here as 9 through the parent's sum.
    EXPECT_EQ(filters.positionCategories[0].matchCount, 0);  // upper-case keys never match
    EXPECT_EQ(filters.availableLanguages[0].matchCount, 2);
    // A null facet map reads as empty, and an item without a facet counts 0.
    EXPECT_EQ(filters.availableStudyLevels[0].matchCount, 0);
    EXPECT_EQ(filters.locationFacets.at("France::::::Paris"), 8);

    // The list is one undated entry for starting now, with the key "0", followed by fourteen more.
    // It is derived from today, not from the catalogue.
    ASSERT_EQ(filters.startDates.size(), 15u);
    EXPECT_FALSE(filters.startDates[0].date);
    EXPECT_EQ(filters.startDates[0].stringValue, "0");
    EXPECT_EQ(filters.startDates[0].matchedCount, 12);
    // Paris midnights on the 1st: February, then March written as the month before.
    EXPECT_EQ(filters.startDates[1].date, foundation::Date::fromTimeIntervalSince1970(1706742000));
    // The February entry is midnight in Paris, which is 31 January 23:00 in UTC, and the key
    // carries January. Facets are looked up by this key, so the 5 sent under "2024_02" lands on
    // the entry dated 1 March.
    EXPECT_EQ(filters.startDates[1].stringValue, "2024_01");
    EXPECT_EQ(filters.startDates[2].date, foundation::Date::fromTimeIntervalSince1970(1709247600));
    EXPECT_EQ(filters.startDates[2].stringValue, "2024_02");
    EXPECT_EQ(filters.startDates[2].matchedCount, 5);
    // Summer time makes no difference to the key: 1 July at midnight in Paris is 30 June 22:00 in
    // UTC.
    EXPECT_EQ(filters.startDates[6].stringValue, "2024_06");  // 1 July 2024, Paris
    // The check starts at the second entry because the undated one has no order relative to a
    // dated one, so including it would prove nothing.
    EXPECT_TRUE(std::is_sorted(filters.startDates.begin() + 1, filters.startDates.end()));

    // Every list is empty but present. The start dates still number fifteen, as they need no
    // catalogue, while an answer with just one of the six lists fails below.
    const auto empty = JobSearchFilters::make(decode<GetJobSearchFiltersResponse>(
                                                  {{"position_categories", json::array()}, {"company_categories", json::array()},
                                                   {"company_business_types", json::array()}, {"contract_types", json::array()},
                                                   {"available_languages", json::array()}, {"available_study_levels", json::array()}}),
                                              Facets{}, foundation::Date::now());
    EXPECT_EQ(empty.startDates.size(), 15u);
    EXPECT_TRUE(empty.contractTypes.empty());
    EXPECT_THROW(decode<GetJobSearchFiltersResponse>({{"position_categories", json::array()}}), coding::DecodingError);
}

// Counts are the server's: a parent's sum saturates at the 64-bit bounds instead of overflowing.
TEST(FilterCatalogue, ParentSumOfHugeCountsSaturates) {
    const auto wire = decode<GetJobSearchFiltersResponse>(catalogue());
    // Builds the filters from the same catalogue with other counts and gives back the WORK_STUDY
    // parent's sum, so each check below is about the addition alone.
    const auto make = [&](const char* counts) {
        return JobSearchFilters::make(wire, decode<Facets>(json::parse(counts)),
                                      foundation::Date::fromTimeIntervalSince1970(1706702400))
            .contractTypes.at(0)
            .matchCount;
    };
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(make(R"({"contract_types": {"APPRENTICESHIP": 9223372036854775807, "PRO": 9223372036854775807}})"), kMax);
    // The parent's own 5 plays no part here either: the largest value plus 1 from the children is
    // what reaches the bound.
    EXPECT_EQ(make(R"({"contract_types": {"APPRENTICESHIP": 9223372036854775807, "PRO": 1, "WORK_STUDY": 5}})"), kMax);
    EXPECT_EQ(make(R"({"contract_types": {"APPRENTICESHIP": -9223372036854775808, "PRO": -1}})"), kMin);
    // A sum that stays in range has to be exact. Adding in floating point would lose this, as a
    // double cannot tell the largest 64-bit value from that value less 2.
    EXPECT_EQ(make(R"({"contract_types": {"APPRENTICESHIP": 9223372036854775807, "PRO": -2}})"), kMax - 2);
}

TEST(FilterCatalogue, CacheRoundTripKeepsAbsentIdsAndWritesEmptyChildren) {
    // Encodes with snake case keys, the form the decoder reads, so a written catalogue can be
    // decoded like an answer.
    coding::JSONEncoder encoder;
    encoder.keyEncodingStrategy = coding::KeyEncodingStrategy::convertToSnakeCase();
    const auto original = decode<GetJobSearchFiltersResponse>(catalogue());
    const json written = json::parse(encoder.encode(original).toString());
    // An absent id is left out rather than written as null. contains() is used because reading an
    // absent key with [] is not allowed on a const json.
    EXPECT_FALSE(written["contract_types"][0].contains("id"));
    EXPECT_EQ(written["contract_types"][0]["sub_categories"][1], (json{{"key", "PRO"}, {"name", "Professionalisation"}, {"sub_categories", json::array()}}));
    EXPECT_EQ(written["company_categories"][0]["sub_categories"], json::array());
    EXPECT_EQ(decode<GetJobSearchFiltersResponse>(written), original);
}

// Equality looks at the identity and order looks at the name, so two items can be unequal with
// neither before the other. A std::set or std::map ordered by < would therefore merge French "fr"
// with French "fr-x".
TEST(FilterItems, EqualByIdentityOrderedByName) {
    const AvailableLanguageFilter fr{"fr", "French", 1}, frX{"fr-x", "French", 1};
    EXPECT_FALSE(fr == frX);
    EXPECT_FALSE(fr < frX);
    EXPECT_FALSE(frX < fr);
    // The key "A" alone decides: id, name and count all differ here and the items are still equal.
    // Comparing two catalogues therefore does not show a changed count.
    EXPECT_TRUE((ContractCategoryFilter{"A", std::nullopt, "x", {}, 1} == ContractCategoryFilter{"A", "9", "y", {}, 2}));
    // "é" precomposed and decomposed are the same name.
    const CompanyBusinessTypeFilter composed{"a", "\xC3\xA9t\xC3\xA9", 0}, decomposed{"b", "e\xCC\x81te\xCC\x81", 0};
    // The two spellings differ in bytes, so a plain comparison of the strings would put one before
    // the other.
    EXPECT_FALSE(composed < decomposed);
    EXPECT_FALSE(decomposed < composed);
    // Order is by character code and not by alphabet: an upper-case Z comes before a lower-case a.
    EXPECT_TRUE((CompanyBusinessTypeFilter{"a", "Zeta", 0} < CompanyBusinessTypeFilter{"b", "alpha", 0}));

    const auto soon = StartDateFilter::now({});
    const auto march = StartDateFilter::dated(foundation::Date::fromTimeIntervalSince1970(1709247600), {});
    // Starting now and a dated start are unordered in both directions yet unequal. The last check
    // shows that the count, 3 against none, does not enter equality.
    EXPECT_FALSE(soon < march);
    EXPECT_FALSE(march < soon);
    EXPECT_FALSE(soon == march);
    EXPECT_TRUE(soon == StartDateFilter::now({{"0", 3}}));
}

TEST(FilterItems, CreateKeepsOnlyLaterMonths) {
    const auto today = foundation::Date::fromTimeIntervalSince1970(1705320000);  // 15 Jan 2024
    // 28 January is later than today, 15 January, but in the same month, so it becomes the undated
    // entry with the key "0".
    const auto sameMonth = StartDateFilter::create(foundation::Date::fromTimeIntervalSince1970(1706400000), today);
    EXPECT_FALSE(sameMonth.date);
    EXPECT_EQ(sameMonth.stringValue, "0");
    const auto nextMonth = StartDateFilter::create(foundation::Date::fromTimeIntervalSince1970(1707998400), today);
    ASSERT_TRUE(nextMonth.date);
    // A date in the middle of the month, 15 February, gives the key of its own month. The count is
    // 0 because no facets are passed to create().
    EXPECT_EQ(nextMonth.stringValue, "2024_02");
    EXPECT_EQ(nextMonth.matchedCount, 0);
    // A date in a past month, November 2023, also falls back to the undated entry.
    EXPECT_FALSE(StartDateFilter::create(foundation::Date::fromTimeIntervalSince1970(1700000000), today).date);
}

TEST(Facets, MapKeysKeptAsSentAndValuesMustBeIntegers) {
    const auto facets = decode<Facets>({{"start_dates", {{"2024_02", 4}}}, {"contract_types", nullptr}});
    // The decoder turns snake case field names into members, but the keys inside a facet map are
    // data. Converting "2024_02" like a field name would break the lookup by start date key.
    EXPECT_EQ(facets.startDates.at("2024_02"), 4);
    EXPECT_TRUE(facets.contractTypes.empty());
    // The text "3" is not turned into a number, and an array is not taken for an empty map; both
    // fail, whereas the null above reads as empty.
    EXPECT_THROW(decode<Facets>({{"locales", {{"fr", "3"}}}}), coding::DecodingError);
    EXPECT_THROW(decode<Facets>({{"locales", json::array()}}), coding::DecodingError);
}

// The arguments are positional and mostly empty. The id becomes student_school_id in the body,
// "school-1" becomes school_ids, and the two flags are those for applying on the platform and for
// private offers.
SearchCriterias firstCriterias() {
    return SearchCriterias::make("", {}, {}, {}, {}, {}, {}, {}, {},
                                 *foundation::UUID::fromString("c0ffee00-aaaa-4bbb-8ccc-123456789abc"), {"school-1"},
                                 false, false, {}, SearchSort::default_);
}

TEST(SearchRequest, BodyOfFirstCriteriasAndItsVariants) {
    auto criterias = firstCriterias();
    // Filters with nothing selected are written as empty arrays rather than left out. The default
    // sort and an absent page token add no key at all.
    EXPECT_EQ(encodeBody(SearchJobAdsForm::make(criterias, std::nullopt)), json::parse(R"({
        "query": "", "contract_types": [], "position_categories": [], "locations": [], "company_sectors": [],
        "company_business_types": [], "contract_durations": [], "start_dates": [], "work_experience_codes": [],
        "locales": [], "school_ids": ["school-1"], "curriculum_ids": [],
        "student_school_id": "C0FFEE00-AAAA-4BBB-8CCC-123456789ABC", "appliable_on_the_platform": false,
        "is_private": false, "partner_school_ids": [], "study_levels": []})"));

    criterias.sort = SearchSort::mostRecent;
    // The selected category is given a child, a name and a count so that the body can show that
    // just its own id is sent.
    criterias.positionCategories = {PositionCategoryFilter{*foundation::UUID::fromString("aaaaaaaa-2222-4222-8222-222222222222"), "Data",
                                                           {PositionCategoryFilter{}}, 3}};
    GooglePlaceLocation paris{"id", std::nullopt, "France", "Paris", std::nullopt};
    GooglePlaceLocation france{"id2", std::nullopt, "France", std::nullopt, std::nullopt};
    criterias.locations = {paris, france};
    criterias.startDates = {StartDateFilter::now({})};
    const auto body = encodeBody(SearchJobAdsForm::make(criterias, "o10"));
    EXPECT_EQ(body["sort"], (json{{"first_activated_at", 1}}));
    EXPECT_EQ(body["page_token"], "o10");
    // A single string in braces makes a json array of one element, which is the shape expected
    // here, not a bare string.
    EXPECT_EQ(body["position_categories"], (json{"AAAAAAAA-2222-4222-8222-222222222222"}));
    // A place with a city puts six colons between country and city; with the country alone,
    // nothing is appended. The first form is also the key of the locations facet.
    EXPECT_EQ(body["locations"], (json{"France::::::Paris", "France"}));
    EXPECT_EQ(body["start_dates"], (json{"0"}));
    EXPECT_FALSE(body.contains("page_size"));
}

TEST(SearchRequest, SelectedFiltersNumberAndEquality) {
    auto criterias = firstCriterias();
    criterias.searchText = "data";
    criterias.sort = SearchSort::mostRecent;
    // The search text and the sort order are not filters, so setting both leaves the number at 0.
    EXPECT_EQ(criterias.selectedFiltersNumber(), 0);
    const PositionCategoryFilter a{*foundation::UUID::fromString("aaaaaaaa-2222-4222-8222-222222222222"), "A", {}, 1};
    const PositionCategoryFilter b{*foundation::UUID::fromString("aaaaaaaa-3333-4333-8333-333333333333"), "B", {}, 1};
    criterias.positionCategories = {a, b};
    criterias.locations = {GooglePlaceLocation{"id", std::nullopt, "France", std::nullopt, std::nullopt}};
    criterias.isPrivate = true;
    criterias.partnerSchoolIds = {"1", "2", "3"};
    // This is not a count of single values: two categories, one location, the private flag and
    // three partner schools would make 7.
    EXPECT_EQ(criterias.selectedFiltersNumber(), 5);

    auto renamed = criterias;
    renamed.positionCategories = {PositionCategoryFilter{a.positionCategoryId, "other", {}, 99}, b};
    // Selected categories compare by id, so another name and count change nothing. The lists
    // compare in order, so the same two categories swapped make other criterias.
    EXPECT_EQ(renamed, criterias);
    renamed.positionCategories = {b, a};
    EXPECT_NE(renamed, criterias);
}

TEST(SearchAnswer, DefaultsAndFailures) {
    // Every key may be absent. Absent facets stay absent instead of becoming an empty record, so a
    // caller can tell the two apart.
    const auto empty = decode<SearchJobAdsResponse>(json::object());
    EXPECT_TRUE(empty.jobAds.empty());
    EXPECT_EQ(empty.totalSize, 0);
    EXPECT_FALSE(empty.facets);
    EXPECT_FALSE(empty.nextPageToken);
    EXPECT_EQ(decode<SearchJobAdsResponse>({{"total_size", nullptr}}).totalSize, 0);
    json broken = ad(kB);
    broken.erase("id");
    // Dropping the unreadable ad does not correct total_size: the page holds 1 ad and the total
    // stays at the server's 10.
    const auto lenient = decode<SearchJobAdsResponse>({{"job_ads", {ad(kA), broken}}, {"total_size", 10}});
    EXPECT_EQ(lenient.jobAds.size(), 1u);
    EXPECT_EQ(lenient.totalSize, 10);
    EXPECT_THROW(decode<SearchJobAdsResponse>({{"total_size", "10"}}), coding::DecodingError);
    EXPECT_THROW(decode<SearchJobAdsResponse>({{"job_ads", json::object()}}), coding::DecodingError);
}

TEST(CompanyPage, DefaultsLevelsAndStrictTypes) {
    // The name is the one key given; the other fields take their defaults, including when the key
    // is there with a null, as checked further down.
    const auto company = decode<GetCompanyResponse>({{"company", {{"name", "Arden"}}}}).company;
    EXPECT_EQ(company.name, "Arden");
    EXPECT_EQ(company.companyPageLevel, Company::CompanyPageLevel::none);
    EXPECT_EQ(company.employeeCount, 0);
    EXPECT_FALSE(company.followed);
    EXPECT_FALSE(company.uri);
    EXPECT_EQ(decode<GetCompanyResponse>({{"company", {{"name", "A"}, {"company_page_level", "lite"}}}}).company.companyPageLevel,
              Company::CompanyPageLevel::lite);
    EXPECT_EQ(decode<GetCompanyResponse>({{"company", {{"name", "A"}, {"company_page_level", nullptr}, {"employee_count", nullptr}}}})
                  .company.companyPageLevel,
              Company::CompanyPageLevel::none);
    // Each entry has a single fault, so each rejection has one cause: a level in the wrong case, a
    // count sent as text, an empty address and a null name. The message prints the body that was
    // wrongly accepted.
    for (const json& bad : {json{{"name", "A"}, {"company_page_level", "LITE"}}, json{{"name", "A"}, {"employee_count", "12"}},
                            json{{"name", "A"}, {"uri", ""}}, json{{"name", nullptr}}}) {
        EXPECT_THROW(decode<GetCompanyResponse>({{"company", bad}}), coding::DecodingError) << bad.dump();
    }
    EXPECT_THROW(decode<GetCompanyResponse>({{"company", nullptr}}), coding::DecodingError);
    EXPECT_EQ(encodeBody(GetCompanyForm{*foundation::UUID::fromString("c0ffee00-aaaa-4bbb-8ccc-123456789abc")}),
              (json{{"id", "C0FFEE00-AAAA-4BBB-8CCC-123456789ABC"}}));
}

TEST(FastApplyBody, OneKeyPerWayOfApplying) {
    const auto id = *foundation::UUID::fromString("c0ffee00-aaaa-4bbb-8ccc-123456789abc");
    const json jobAdId = "C0FFEE00-AAAA-4BBB-8CCC-123456789ABC";
    EXPECT_EQ(encodeBody(FastApplyForm::twoClicks(id)), (json{{"job_ad_id", jobAdId}}));
    // An empty message is still written. Leaving the key out would make this body the same as the
    // two-click one above.
    EXPECT_EQ(encodeBody(FastApplyForm::make(id, FastApplyFormat::text(""))),
              (json{{"job_ad_id", jobAdId}, {"cover_letter_text", ""}}));
    EXPECT_EQ(encodeBody(FastApplyForm::make(id, FastApplyFormat::coverLetter("cv.pdf", "JVBERi0="))),
              (json{{"job_ad_id", jobAdId}, {"file_name", "cv.pdf"}, {"file_content", "JVBERi0="}}));
}

// The text has to be a valid URL, as the result is dereferenced without a check.
foundation::URL url(const char* text) { return *foundation::URL::fromString(text); }
ProtobufTimestamp at(double seconds) { return ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(seconds)); }

// A named check of one field, so a builder that puts an argument in the wrong field says which.
struct FieldCheck {
    const char* field;
    bool holds;
};

TEST(PreviewBuilders, DefaultJobAdIsWhatABareAnswerConvertsTo) {
    // Just the required keys, each with an empty or zero value, decoded like a real answer. If a
    // default in the builder and one in the decoder drift apart, this comparison fails.
    const auto bare = decode<JobAd>({{"company_name", ""}, {"contract_type", ""}, {"first_activated_at", {{"seconds", 0}}},
                                     {"location_info", ""}, {"title", ""}, {"id", "00000000-0000-0000-0000-000000000000"},
                                     {"work_experience", ""}, {"apply_type", 0}});
    EXPECT_TRUE(JobAdModel::Mock::build() == JobAdModel::make(bare, false, std::nullopt));
}

// Complements the check of the defaults: the builder takes a long list of positional arguments,
// and one put in a neighbour's place of the same type would compile.
TEST(PreviewBuilders, EveryJobAdArgumentLandsInItsField) {
    const auto id = *foundation::UUID::fromString(kA);
    const auto companyId = *foundation::UUID::fromString(kB);
    const Location lyon{"France", "Auvergne-Rhône-Alpes", "Lyon", std::nullopt};
    const auto reco = FeedboxRecoInformation::Mock::withReco();
    // Arguments of one type all differ, so a swap between them shows.
    const auto m = JobAdModel::Mock::build(
        "Arden Systems", "Internship", at(100), "Lyon, France", url("https://arden.example/apply"), "Data analyst", id,
        "No experience", true, at(200), 6, "Data", "Full time", url("https://arden.example"), "Startup",
        url("https://static.example/arden.png"), companyId, {JobAd::MatchedCriteria::locations},
        url("https://www.kestrova.test/jobs/1"), "<p>Join us</p>", {lyon}, JobAd::ApplyType::fastApply,
        JobAd::ApplyFormat::coverLetter, true, Status::applied, at(300), true, "Hybrid", true, reco);
    const FieldCheck checks[] = {
        {"id", m.id == id},
        {"companyName", m.companyName == "Arden Systems"},
        {"contractType", m.contractType == "Internship"},
        {"firstActivatedAt", m.firstActivatedAt == at(100)},
        {"locationInfo", m.locationInfo == "Lyon, France"},
        {"offerUrl", m.offerUrl == url("https://arden.example/apply")},
        {"title", m.title == "Data analyst"},
        {"workExperience", m.workExperience == "No experience"},
        {"privateOffer", m.privateOffer},
        {"startDate", m.startDate == at(200)},
        {"contractDuration", m.contractDuration == 6},
        {"positionCategory", m.positionCategory == "Data"},
        {"employmentType", m.employmentType == "Full time"},
        {"companyUrl", m.companyUrl == url("https://arden.example")},
        {"companyBusinessType", m.companyBusinessType == "Startup"},
        {"companyLogo", m.companyLogo == url("https://static.example/arden.png")},
        {"companyId", m.companyId == companyId},
        {"matchedCriteria", m.matchedCriteria == std::vector{JobAd::MatchedCriteria::locations}},
        {"qzWebsiteOfferUrl", m.qzWebsiteOfferUrl == url("https://www.kestrova.test/jobs/1")},
        {"description", m.description == "<p>Join us</p>"},
        {"locationObjects", m.locationObjects == std::vector{lyon}},
        {"applyType", m.applyType == JobAd::ApplyType::fastApply},
        {"applyFormat", m.applyFormat == JobAd::ApplyFormat::coverLetter},
        {"isArchived", m.isArchived},
        {"status", m.status == Status::applied},
        {"stateUpdateTime", m.stateUpdateTime == at(300)},
        {"isPartner", m.isPartner},
        {"remoteType", m.remoteType == "Hybrid"},
        {"isSaved", m.isSaved},
        {"feedboxReco", m.feedboxReco == reco},
    };
    // EXPECT rather than ASSERT, so one run names every field that received the wrong argument.
    for (const auto& check : checks) EXPECT_TRUE(check.holds) << check.field;
}

TEST(PreviewBuilders, CompanyDefaultsAndArguments) {
    EXPECT_TRUE(Company::Mock::build() == decode<Company>({{"name", ""}}));

    // The numbers 250, 4, 3, 2 and 12 all differ, as do the addresses, so two counts or two links
    // that changed places are both reported by name.
    const auto c = Company::Mock::build("Arden", "Data tools", Company::CompanyPageLevel::full, "Software", 250, 4,
                                        "arden", true, true, 3, url("https://arden.example/news"), 2, 12,
                                        url("https://arden.example/jobs"), url("https://static.example/arden.png"),
                                        "Scale-up", url("https://arden.example"));
    const FieldCheck checks[] = {
        {"name", c.name == "Arden"},
        {"description", c.description == "Data tools"},
        {"companyPageLevel", c.companyPageLevel == Company::CompanyPageLevel::full},
        {"mainCategory", c.mainCategory == "Software"},
        {"employeeCount", c.employeeCount == 250},
        {"internationalPresenceCount", c.internationalPresenceCount == 4},
        {"permalink", c.permalink == "arden"},
        {"schoolPartner", c.schoolPartner},
        {"followed", c.followed},
        {"newsCount", c.newsCount == 3},
        {"newsUri", c.newsUri == url("https://arden.example/news")},
        {"eventCount", c.eventCount == 2},
        {"jobAdCount", c.jobAdCount == 12},
        {"jobsUri", c.jobsUri == url("https://arden.example/jobs")},
        {"logoUri", c.logoUri == url("https://static.example/arden.png")},
        {"businessType", c.businessType == "Scale-up"},
        {"uri", c.uri == url("https://arden.example")},
    };
    for (const auto& check : checks) EXPECT_TRUE(check.holds) << check.field;
}

}  // namespace
}  // namespace kestrova
