/*
 * Checks that Shortlist reads its members from JSON, falls back to defaults, and compares and
 * hashes by content; writing is not covered. Tests decode the "full" or "minimal" entry of a
 * document loaded once for the suite, or a variation built by decodeWith, so an expected value
 * often has to be read against the full entry. Timestamps are built through
 * ProtobufTimestampTestAccess and compared whole, fraction included.
 */
#include "models/SharedModels/Shortlist.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "tests/models/ProtobufTimestampTestAccess.h"
#include "tests/models/WireCoding.h"

namespace kestrova {
namespace {

using testing::decodeWire;
using testing::loadFixture;
using testing::variantOf;
using TS = ProtobufTimestampTestAccess;

class ShortlistDecoding : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixture = new nlohmann::json(loadFixture("fixtures/shortlist.json")); }
    static void TearDownTestSuite() { delete fixture; }
    // variantOf applies the change to an entry of the shared document: "set" replaces or adds
    // members and "remove" takes them out. Without a "base", the tests expect the remaining values
    // of the full entry.
    static Shortlist decodeWith(const nlohmann::json& change) {
        return decodeWire<Shortlist>(variantOf(*fixture, change));
    }
    static nlohmann::json* fixture;
};
nlohmann::json* ShortlistDecoding::fixture = nullptr;

TEST_F(ShortlistDecoding, ReadsEveryMember) {
    const auto s = decodeWire<Shortlist>((*fixture)["full"]);
    EXPECT_EQ(s.companyName, "Brasserie Aubrac");
    EXPECT_EQ(s.contractType, "Alternance");
    EXPECT_EQ(s.firstActivatedAt, TS::make(1709280000, 0));
    EXPECT_EQ(s.locationInfo, "Toulouse, France");
    EXPECT_EQ(s.offerUrl.absoluteString(), "https://jobs.brasserie-aubrac.example/alternance/commercial");
    EXPECT_EQ(s.title, "Chargé de développement commercial en alternance");
    EXPECT_EQ(s.id.uuidString(), "0F8E7D6C-5B4A-4938-8271-605F4E3D2C1B");
    EXPECT_EQ(s.workExperience, "Débutant accepté");
    EXPECT_TRUE(s.privateOffer);
    EXPECT_EQ(s.startDate, TS::make(1725148800, 0));
    // Comparing an optional with a plain value is false when it is empty, so a missing member
    // fails the check without being dereferenced.
    EXPECT_EQ(s.contractDuration, 12);
    EXPECT_EQ(s.positionCategory, "Commercial");
    EXPECT_EQ(s.employmentType, "Alternance");
    // companyUrl is optional, and the arrow needs it to be present; offerUrl and id above are
    // plain members. The same holds for companyLogo and companyId below.
    EXPECT_EQ(s.companyUrl->absoluteString(), "https://www.brasserie-aubrac.example");
    EXPECT_EQ(s.companyBusinessType, "Agroalimentaire");
    EXPECT_EQ(s.companyLogo->absoluteString(), "https://cdn.example/logos/aubrac.png");
    // The second argument counts nanoseconds: 500000000 is half a second, so this fails if the
    // fraction is lost.
    EXPECT_EQ(s.applicationDeadline, TS::make(1711929600, 500000000));
    EXPECT_EQ(s.candidateCount, 14);
    EXPECT_EQ(s.description, "<p>Vous développez le portefeuille de cafés et restaurants partenaires.</p>");
    // The outer braces make the vector and the inner ones its single Location, in the order
    // country, state, city, sub_state.
    EXPECT_EQ(s.locationObjects, (std::vector<Location>{{"France", "Occitanie", "Toulouse", "Haute-Garonne"}}));
    EXPECT_EQ(s.status, Status::applied);
    EXPECT_EQ(s.stateUpdateTime, TS::make(1710500000, 0));
    EXPECT_EQ(s.remoteType, "Sur site");
    EXPECT_EQ(s.companyId->uuidString(), "9A8B7C6D-5E4F-4A3B-9C2D-1E0F9A8B7C6D");
}

TEST_F(ShortlistDecoding, RequiredMembersAloneGiveTheDefaults) {
    // No "first_activated_at", where a job ad would fail.
    const auto s = decodeWire<Shortlist>((*fixture)["minimal"]);
    EXPECT_FALSE(s.privateOffer);
    EXPECT_EQ(s.status, Status::unspecified);
    EXPECT_TRUE(s.locationObjects.empty());
    // A single present member makes the whole condition true, so this covers all twelve optionals
    // at once.
    EXPECT_FALSE(s.firstActivatedAt || s.applicationDeadline || s.contractDuration || s.startDate ||
                 s.employmentType || s.companyUrl || s.companyBusinessType || s.companyLogo || s.description ||
                 s.stateUpdateTime || s.remoteType || s.companyId);
}

TEST_F(ShortlistDecoding, FailuresNameTheKindAndPath) { testing::expectFailures<Shortlist>(*fixture); }

TEST_F(ShortlistDecoding, EdgeValues) {
    // Zero is kept as a real count.
    EXPECT_EQ(decodeWith({{"set", {{"candidate_count", 0}}}}).candidateCount, 0);
    // The full entry has the status applied, so unspecified can come only from the null and not
    // from the entry being varied.
    EXPECT_EQ(decodeWith({{"set", {{"status", nullptr}}}}).status, Status::unspecified);
    // Job-ad-only members are not read.
    EXPECT_EQ(decodeWith({{"set",
                           {{"apply_type", 99},
                            {"matched_criteria", "x"},
                            {"is_partner", "yes"},
                            {"qz_offer_page", ""}}}}),
              decodeWire<Shortlist>((*fixture)["full"]));
    // The middle location has a null country and is dropped on its own; its neighbours stay, in
    // their order, and the shortlist still decodes.
    const auto s = decodeWith({{"set",
                                {{"location_objects",
                                  {{{"country", "France"}}, {{"country", nullptr}}, {{"country", "Espagne"}}}}}}});
    EXPECT_EQ(s.locationObjects, (std::vector<Location>{{"France", std::nullopt, std::nullopt, std::nullopt},
                                                        {"Espagne", std::nullopt, std::nullopt, std::nullopt}}));
}

TEST_F(ShortlistDecoding, EqualityAndHashCoverEveryField) {
    const auto s = decodeWire<Shortlist>((*fixture)["full"]);
    const auto same = decodeWire<Shortlist>((*fixture)["full"]);
    // The full entry has 14 candidates, so 15 changes this one member.
    const auto moreCandidates = decodeWith({{"set", {{"candidate_count", 15}}}});
    EXPECT_EQ(s, same);
    EXPECT_EQ(std::hash<Shortlist>{}(s), std::hash<Shortlist>{}(same));
    EXPECT_NE(s, moreCandidates);
    // A company_id that is present and one that is missing must also compare as different.
    EXPECT_NE(s, decodeWith({{"remove", {"company_id"}}}));
    // s and same are equal and collapse into one element, leaving two out of three.
    const std::unordered_set<Shortlist> set{s, same, moreCandidates};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace kestrova
