/*
 * Checks the reading and writing of an experience, including the organization, place, timestamps
 * and contract type nested in it. Records from a shared fixture are decoded, compared with
 * hand-built values, and encoded to exact JSON text. Two behaviours shape the checks: unknown
 * kinds collapse to other, and equality ignores the place id. The id is therefore checked
 * separately, either on the field or in the encoded text.
 */
#include "models/SharedModels/Experience.h"

#include <gtest/gtest.h>

#include "tests/models/ProtobufTimestampTestAccess.h"
#include "tests/models/WireCoding.h"

namespace kestrova {
namespace {

using testing::decodeWire;
using testing::encodeWire;
using testing::loadFixture;
using testing::variantOf;
using TS = ProtobufTimestampTestAccess;
using Type = Experience::ExperienceType;

class ExperienceCoding : public ::testing::Test {
protected:
    // The document is parsed once for the suite and released in TearDownTestSuite, so tests may
    // use the pointer only between those two calls.
    static void SetUpTestSuite() { fixture = new nlohmann::json(loadFixture("fixtures/experience.json")); }
    static void TearDownTestSuite() { delete fixture; }
    static Experience decodeWith(const nlohmann::json& change) {
        return decodeWire<Experience>(variantOf(*fixture, change));
    }
    static nlohmann::json* fixture;
};
nlohmann::json* ExperienceCoding::fixture = nullptr;

TEST_F(ExperienceCoding, ReadsEveryMember) {
    // Positional values in the order Experience takes them. The logo is passed as the
    // undereferenced parse result, because logoUri is itself optional.
    const Experience expected{
        *foundation::UUID::fromString("e1d2c3b4-a5f6-4e7d-8c9b-0a1b2c3d4e5f"),
        Type::professionalExperience,
        "Stagiaire contrôle de gestion",
        Organization{"Ferrovia", foundation::URL::fromString("https://cdn.example/logos/ferrovia.png")},
        GooglePlaceLocation{"ChIJl4foalHq9EcR8CG75CqrCAQ", "Auvergne-Rhône-Alpes", "France", "Lyon", "Rhône"},
        TS::make(1693526400, 0),
        TS::make(1709251200, 0),
        ContractType{"INTERNSHIP", "Stage"},
    };
    const auto experience = decodeWire<Experience>((*fixture)["full"]);
    EXPECT_EQ(experience, expected);
    // Equality would accept a different place id, so the line above cannot prove that the id was
    // read.
    EXPECT_EQ(experience.location.locationGooglePlaceId, "ChIJl4foalHq9EcR8CG75CqrCAQ");
}

TEST_F(ExperienceCoding, FailuresNameTheKindAndPath) { testing::expectFailures<Experience>(*fixture); }

TEST_F(ExperienceCoding, UnknownKindsReadAsOtherAndAreWrittenBackAsOther) {
    // Matching is case-sensitive: professional_experience and Formation are not recognised,
    // although their uppercase forms are. INTERNSHIP is a contract type key elsewhere in the
    // fixture, not a kind.
    for (const char* raw : {"INTERNSHIP", "", "professional_experience", "Formation"}) {
        SCOPED_TRACE(raw);
        const auto experience = decodeWith({{"base", "minimal"}, {"set", {{"type", raw}}}});
        EXPECT_EQ(experience.type, Type::other);
        // The original raw text is not kept, so decoding and encoding an unknown kind changes it
        // on the wire.
        EXPECT_NE(encodeWire(experience).find(R"("type":"OTHER")"), std::string::npos);
    }
}

TEST_F(ExperienceCoding, RawValuesMapBothWays) {
    // One table drives both directions, so each kind must convert to its raw value and back. A new
    // kind needs a row here.
    const std::pair<const char*, Type> cases[] = {
        {"PROFESSIONAL_EXPERIENCE", Type::professionalExperience},
        {"FORMATION", Type::formation},
        {"ASSOCIATIVE_EXPERIENCE", Type::associativeExperience},
        {"SPORT_EXPERIENCE", Type::sportExperience},
        {"OTHER", Type::other},
    };
    for (const auto& [raw, type] : cases) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(Experience::experienceType(raw), type);
        EXPECT_EQ(coding::rawValueOf(Experience::kExperienceTypeCases, type), raw);
    }
}

TEST_F(ExperienceCoding, OptionalMembersAbsentOrNull) {
    const auto minimal = decodeWire<Experience>((*fixture)["minimal"]);
    EXPECT_FALSE(minimal.endTime);
    EXPECT_FALSE(minimal.contractTypeObject);
    EXPECT_FALSE(minimal.organization.logoUri);
    // The set organization replaces the one in the minimal record, so its name is repeated to keep
    // the two equal. The null logo then has to read as absent.
    EXPECT_EQ(decodeWith({{"base", "minimal"},
                          {"set",
                           {{"end_time", nullptr},
                            {"contract_type_object", nullptr},
                            {"organization", {{"name", "Université Lumière"}, {"logo_uri", nullptr}}}}}}),
              minimal);
}

TEST_F(ExperienceCoding, EncodesOnlyPresentMembers) {
    const auto minimal = decodeWire<Experience>((*fixture)["minimal"]);
    // The comparison is on exact text, so it also fixes the key order and the uppercase id. Absent
    // members are left out entirely, not written as null, while a zero nanos is still written.
    EXPECT_EQ(encodeWire(minimal),
              R"({"id":"E1D2C3B4-A5F6-4E7D-8C9B-0A1B2C3D4E5F","type":"FORMATION","title":"Master Finance",)"
              R"("organization":{"name":"Université Lumière"},)"
              R"("location":{"location_google_place_id":"ChIJl4foalHq9EcR8CG75CqrCAQ","country":"France"},)"
              R"("start_time":{"seconds":1693526400,"nanos":0}})");
    EXPECT_EQ(encodeWire(Organization{"Ferrovia", std::nullopt}), R"({"name":"Ferrovia"})");
}

TEST_F(ExperienceCoding, RoundTripsThroughTheWire) {
    const auto experience = decodeWire<Experience>((*fixture)["full"]);
    const auto text = encodeWire(experience);
    // Checking the text before decoding it again matters: an error made the same way in both
    // directions would survive a round trip. It also covers the place id, which the final equality
    // ignores. Accented letters and slashes are expected unescaped.
    EXPECT_EQ(text,
              R"({"id":"E1D2C3B4-A5F6-4E7D-8C9B-0A1B2C3D4E5F","type":"PROFESSIONAL_EXPERIENCE",)"
              R"("title":"Stagiaire contrôle de gestion",)"
              R"("organization":{"name":"Ferrovia","logo_uri":"https://cdn.example/logos/ferrovia.png"},)"
              R"("location":{"location_google_place_id":"ChIJl4foalHq9EcR8CG75CqrCAQ","state":"Auvergne-Rhône-Alpes",)"
              R"("country":"France","city":"Lyon","sub_state":"Rhône"},)"
              R"("start_time":{"seconds":1693526400,"nanos":0},"end_time":{"seconds":1709251200,"nanos":0},)"
              R"("contract_type_object":{"key":"INTERNSHIP","name":"Stage"}})");
    EXPECT_EQ(decodeWire<Experience>(text), experience);
}

TEST_F(ExperienceCoding, EqualityComparesPlacesByName) {
    const auto experience = decodeWire<Experience>((*fixture)["full"]);
    // Works on a copy so that only the place id differs from the original.
    auto otherPlaceId = experience;
    otherPlaceId.location.locationGooglePlaceId = "another-id";
    EXPECT_EQ(experience, otherPlaceId);
    auto ended = experience;
    // Clearing the optional makes an ended experience an open one, which must count as a
    // difference.
    ended.endTime.reset();
    EXPECT_NE(experience, ended);
}

}  // namespace
}  // namespace kestrova
