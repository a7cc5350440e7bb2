/*
 * Checks how a job ad is decoded from wire JSON: full and minimal records, null members, unknown
 * keys, failing nested locations and the numeric enumerations. Tests pick a record from the shared
 * fixture or decode a modified one through decodeWith, then compare single fields or whole ads.
 * Most strictness differs by level: a bad entry in the location list is dropped, while
 * expectFailures covers input that makes decoding itself fail.
 */
#include "models/SharedModels/JobAd.h"

#include <gtest/gtest.h>

#include "tests/models/ProtobufTimestampTestAccess.h"
#include "tests/models/WireCoding.h"

namespace kestrova {
namespace {

using testing::decodeWire;
using testing::loadFixture;
using testing::variantOf;
using TS = ProtobufTimestampTestAccess;

class JobAdDecoding : public ::testing::Test {
protected:
    // Allocated once per suite and shared by its tests, which should only read it;
    // TearDownTestSuite frees it after the last one.
    static void SetUpTestSuite() { fixture = new nlohmann::json(loadFixture("fixtures/job_ad.json")); }
    static void TearDownTestSuite() { delete fixture; }
    // With no base in the change, the result starts from the full record, as the unknown-key test
    // below relies on.
    static JobAd decodeWith(const nlohmann::json& change) { return decodeWire<JobAd>(variantOf(*fixture, change)); }
    static nlohmann::json* fixture;
};
nlohmann::json* JobAdDecoding::fixture = nullptr;

TEST_F(JobAdDecoding, ReadsEveryMember) {
    // Fields are checked one by one, so a failure points at the member that was read wrongly.
    const auto ad = decodeWire<JobAd>((*fixture)["full"]);
    EXPECT_EQ(ad.companyName, "Maison Vernet");
    EXPECT_EQ(ad.contractType, "Stage");
    // The 250000000 nanos are a quarter of a second; a decoder that kept only whole seconds would
    // fail here.
    EXPECT_EQ(ad.firstActivatedAt, TS::make(1709280000, 250000000));
    EXPECT_EQ(ad.locationInfo, "Lyon, France");
    // Arrow access requires the optional to hold a value, so the full record must keep this URL.
    // The same goes for the other URLs and the company id below.
    EXPECT_EQ(ad.offerUrl->absoluteString(), "https://careers.maison-vernet.example/offres/4812");
    EXPECT_EQ(ad.title, "Assistant chef de produit marketing");
    EXPECT_EQ(ad.id.uuidString(), "5B0E0A4C-8C2F-4F5E-9D3A-1F2B3C4D5E6F");
    EXPECT_EQ(ad.workExperience, "Moins d'un an");
    EXPECT_TRUE(ad.privateOffer);
    EXPECT_EQ(ad.startDate, TS::make(1717200000, 0));
    EXPECT_EQ(ad.contractDuration, 6);
    EXPECT_EQ(ad.positionCategory, "Marketing");
    EXPECT_EQ(ad.employmentType, "Temps plein");
    EXPECT_EQ(ad.companyUrl->absoluteString(), "https://www.maison-vernet.example");
    EXPECT_EQ(ad.companyBusinessType, "Luxe et cosmétique");
    EXPECT_EQ(ad.companyLogo->absoluteString(), "https://cdn.example/logos/maison-vernet.png");
    EXPECT_EQ(ad.companyId->uuidString(), "A1B2C3D4-E5F6-4A5B-8C9D-0E1F2A3B4C5D");
    // Vector equality depends on order, so the criteria must come out in this sequence as well as
    // be the right ones.
    EXPECT_EQ(ad.matchedCriteria, (std::vector<JobAd::MatchedCriteria>{JobAd::MatchedCriteria::positionCategories,
                                                                       JobAd::MatchedCriteria::locations,
                                                                       JobAd::MatchedCriteria::startDate}));
    EXPECT_EQ(ad.qzWebsiteOfferUrl->absoluteString(),
              "https://www.kestrova.example/offres/assistant-chef-de-produit-4812");
    EXPECT_EQ(ad.description, "<p>Au sein de l'équipe marketing, vous participez au lancement des collections.</p>");
    // The second location has only a country and a city, which shows that the missing parts stay
    // empty and do not take values from the first.
    EXPECT_EQ(ad.locationObjects, (std::vector<Location>{{"France", "Auvergne-Rhône-Alpes", "Lyon", "Rhône"},
                                                         {"France", std::nullopt, "Paris", std::nullopt}}));
    EXPECT_EQ(ad.applyType, JobAd::ApplyType::fastApply);
    EXPECT_EQ(ad.applyFormat, JobAd::ApplyFormat::coverLetter);
    EXPECT_FALSE(ad.isArchived);
    EXPECT_EQ(ad.status, Status::saved);
    EXPECT_EQ(ad.stateUpdateTime, TS::make(1710000000, 0));
    EXPECT_TRUE(ad.isPartner);
    EXPECT_EQ(ad.remoteType, "Télétravail partiel");
}

TEST_F(JobAdDecoding, RequiredMembersAloneGiveTheDefaults) {
    const auto ad = decodeWire<JobAd>((*fixture)["minimal"]);
    EXPECT_FALSE(ad.privateOffer);
    EXPECT_FALSE(ad.isArchived);
    EXPECT_FALSE(ad.isPartner);
    EXPECT_EQ(ad.applyType, JobAd::ApplyType::twoClicksApply);
    EXPECT_EQ(ad.applyFormat, JobAd::ApplyFormat::unspecified);
    EXPECT_EQ(ad.status, Status::unspecified);
    EXPECT_TRUE(ad.matchedCriteria.empty());
    EXPECT_TRUE(ad.locationObjects.empty());
    // Each optional is tested for presence, not content, so a contract duration of 0 would count
    // as set and fail the check.
    EXPECT_FALSE(ad.offerUrl || ad.contractDuration || ad.positionCategory || ad.startDate || ad.employmentType ||
                 ad.companyUrl || ad.companyBusinessType || ad.companyLogo || ad.companyId ||
                 ad.qzWebsiteOfferUrl || ad.description || ad.stateUpdateTime || ad.remoteType);
}

TEST_F(JobAdDecoding, NullMembersReadAsAbsent) {
    // Keyed assignment turns this JSON null into an object, giving one change that nulls all the
    // listed members at once.
    nlohmann::json nulls;
    for (const char* key : {"offer_url", "private_offer", "contract_duration", "start_date", "company_id",
                            "matched_criteria", "qz_offer_page", "location_objects", "apply_format", "is_archived",
                            "status", "state_update_time", "is_partner", "remote_type"})
        nulls[key] = nullptr;
    EXPECT_EQ(decodeWith({{"base", "minimal"}, {"set", nulls}}), decodeWire<JobAd>((*fixture)["minimal"]));
}

TEST_F(JobAdDecoding, FailuresNameTheKindAndPath) { testing::expectFailures<JobAd>(*fixture); }

TEST_F(JobAdDecoding, DropsLocationsThatFailAndKeepsTheOthersInOrder) {
    // Four entries go in and two come out. Nowhere is dropped for lack of a country, and Belgique
    // because its sub_state is the number 3 instead of text. Lyon and Suisse stay in their
    // original order, and the ad itself still decodes.
    const auto ad = decodeWith({{"set",
                                 {{"location_objects",
                                   {{{"country", "France"}, {"city", "Lyon"}},
                                    {{"city", "Nowhere"}},
                                    {{"country", "Belgique"}, {"sub_state", 3}},
                                    {{"country", "Suisse"}}}}}}});
    EXPECT_EQ(ad.locationObjects, (std::vector<Location>{{"France", std::nullopt, "Lyon", std::nullopt},
                                                         {"Suisse", std::nullopt, std::nullopt, std::nullopt}}));
}

TEST_F(JobAdDecoding, WebsiteOfferPageComesFromQzOfferPageOnly) {
    // The minimal record has no page of its own, so an empty result proves that
    // qz_website_offer_url is not used as a fallback.
    const auto ad = decodeWith({{"base", "minimal"},
                                {"set", {{"qz_website_offer_url", "https://www.kestrova.example/ignored"}}}});
    EXPECT_FALSE(ad.qzWebsiteOfferUrl);
    // Here both keys are present, and the value from the fixture's qz_offer_page must not be
    // overridden.
    const auto both = decodeWith({{"set", {{"qz_website_offer_url", "https://www.kestrova.example/ignored"}}}});
    EXPECT_EQ(both.qzWebsiteOfferUrl->absoluteString(),
              "https://www.kestrova.example/offres/assistant-chef-de-produit-4812");
}

TEST_F(JobAdDecoding, IgnoresKeysOutsideItsKeySet) {
    // The extra values have different shapes, a number, a text and an array, and none of them may
    // cause an error or affect equality.
    EXPECT_EQ(decodeWith({{"set", {{"candidate_count", 3}, {"application_deadline", "soon"}, {"extra", {1, 2}}}}}),
              decodeWire<JobAd>((*fixture)["full"]));
}

TEST_F(JobAdDecoding, EqualityCoversEveryFieldButIdentityIsTheId) {
    const auto ad = decodeWire<JobAd>((*fixture)["full"]);
    EXPECT_EQ(ad, decodeWire<JobAd>((*fixture)["full"]));
    // Moves the time by one second, from 1710000000 to 1710000001. The nanos member is left out,
    // which the decoder is expected to accept.
    EXPECT_NE(ad, decodeWith({{"set", {{"state_update_time", {{"seconds", 1710000001}}}}}}));
    const auto retitled = decodeWith({{"set", {{"title", "Chef de produit"}}}});
    EXPECT_NE(ad, retitled);
    // Two versions of one ad are unequal yet share an id, so code that follows an ad across
    // updates should compare ids, not whole records.
    EXPECT_EQ(ad.id, retitled.id);
}

// Needs no fixture, since it queries the conversion tables directly. A number outside a table
// gives nullopt instead of a nearby case: 5 is languages, but 6 has no case. Raw numbers have
// meaning only within their table, as 3 is external for the apply type, contractTypes for the
// criteria and nothing for the apply format.
TEST(JobAdEnumerations, ConvertOnlyListedRawValues) {
    EXPECT_EQ(coding::caseForRawValue(JobAd::kApplyTypeCases, 3), JobAd::ApplyType::external);
    EXPECT_EQ(coding::caseForRawValue(JobAd::kApplyTypeCases, -1), std::nullopt);
    EXPECT_EQ(coding::caseForRawValue(JobAd::kApplyFormatCases, 1), JobAd::ApplyFormat::text);
    EXPECT_EQ(coding::caseForRawValue(JobAd::kApplyFormatCases, 3), std::nullopt);
    EXPECT_EQ(coding::caseForRawValue(JobAd::kMatchedCriteriaCases, 5), JobAd::MatchedCriteria::languages);
    EXPECT_EQ(coding::caseForRawValue(JobAd::kMatchedCriteriaCases, 6), std::nullopt);
    EXPECT_EQ(coding::rawValueOf(JobAd::kMatchedCriteriaCases, JobAd::MatchedCriteria::contractTypes), 3);
}

}  // namespace
}  // namespace kestrova
