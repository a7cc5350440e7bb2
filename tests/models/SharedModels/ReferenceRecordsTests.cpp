/*
 * Checks how small reference records are decoded, encoded, compared, hashed and ordered. Most
 * tests take a named section of one JSON document loaded for the whole suite, decode its "full" or
 * "minimal" entry with decodeWire and compare the result with a record built by hand. encodeWire's
 * text is then compared literally, so member order and the omission of absent members count as
 * part of the wire format. The InnoTest checks at the end need no fixture and work on values made
 * in code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "models/SharedModels/CompanyBusinessType.h"
#include "models/SharedModels/ContractType.h"
#include "models/SharedModels/Course.h"
#include "models/SharedModels/InnoTest.h"
#include "models/SharedModels/Location.h"
#include "models/SharedModels/PositionCategory.h"
#include "tests/models/WireCoding.h"

namespace kestrova {
namespace {

using testing::decodeWire;
using testing::encodeWire;
using testing::expectFailures;
using testing::loadFixture;

// The parse result is dereferenced without a check, so the argument has to be a well-formed UUID;
// the callers pass literals.
foundation::UUID uuid(const char* text) { return *foundation::UUID::fromString(text); }

// The parsed document belongs to the suite, not to a test: tests read it through const references
// and must leave it unchanged for those that run after them.
class ReferenceRecords : public ::testing::Test {
protected:
    // GoogleTest calls this once before the suite's first test, so the file is read and parsed a
    // single time.
    static void SetUpTestSuite() { fixtures = new nlohmann::json(loadFixture("fixtures/reference.json")); }
    static void TearDownTestSuite() { delete fixtures; }
    // at() throws on an unknown section name, whereas operator[] on a non-const document would
    // insert a null and hide the misspelling.
    static const nlohmann::json& fixture(const char* name) { return fixtures->at(name); }
    static nlohmann::json* fixtures;
};
nlohmann::json* ReferenceRecords::fixtures = nullptr;

// Each record gets a block of its own because SCOPED_TRACE lasts until its scope ends; a failure
// is then labelled with one record's name and not with those checked before it.
TEST_F(ReferenceRecords, FailuresNameTheKindAndPath) {
    {
        SCOPED_TRACE("Location");
        expectFailures<Location>(fixture("location"));
    }
    {
        SCOPED_TRACE("Course");
        expectFailures<Course>(fixture("course"));
    }
    {
        SCOPED_TRACE("ContractType");
        expectFailures<ContractType>(fixture("contractType"));
    }
    {
        SCOPED_TRACE("CompanyBusinessType");
        expectFailures<CompanyBusinessType>(fixture("companyBusinessType"));
    }
    {
        SCOPED_TRACE("PositionCategory");
        expectFailures<PositionCategory>(fixture("positionCategory"));
    }
}

TEST_F(ReferenceRecords, LocationWithOnlyACountry) {
    const auto location = decodeWire<Location>(fixture("location")["minimal"]);
    EXPECT_EQ(location, (Location{"France", std::nullopt, std::nullopt, std::nullopt}));
    // Absent members are left out of the text, not written as null.
    EXPECT_EQ(encodeWire(location), R"({"country":"France"})");
}

TEST_F(ReferenceRecords, LocationRoundTripsEveryMember) {
    const auto location = decodeWire<Location>(fixture("location")["full"]);
    // The values go by position: country, state, city, sub_state. The region therefore comes
    // before the city, as in the encoded text below.
    EXPECT_EQ(location, (Location{"France", "Auvergne-Rhône-Alpes", "Lyon", "Rhône"}));
    EXPECT_EQ(encodeWire(location),
              R"({"country":"France","state":"Auvergne-Rhône-Alpes","city":"Lyon","sub_state":"Rhône"})");
    // null members read as absent, like missing ones.
    EXPECT_EQ(decodeWire<Location>(R"({"country":"France","state":null,"city":null,"sub_state":null})"),
              decodeWire<Location>(fixture("location")["minimal"]));
}

TEST_F(ReferenceRecords, EmptySubStateDiffersFromAbsentOne) {
    const Location empty{"France", std::nullopt, "Lyon", ""};
    const Location absent{"France", std::nullopt, "Lyon", std::nullopt};
    EXPECT_EQ(decodeWire<Location>(R"({"country":"France","city":"Lyon","sub_state":""})"), empty);
    EXPECT_NE(empty, absent);
    // Unequal values may in general share a hash. This asks for more: an empty sub_state and a
    // missing one must feed the hash differently.
    EXPECT_NE(std::hash<Location>{}(empty), std::hash<Location>{}(absent));
    // Three values go in, but the second copy of empty is a duplicate, which leaves two.
    const std::unordered_set<Location> set{empty, absent, empty};
    EXPECT_EQ(set.size(), 2u);
}

TEST_F(ReferenceRecords, PositionCategoryTreeDecodesAndRoundTrips) {
    const auto tree = decodeWire<PositionCategory>(fixture("positionCategory")["full"]);
    // Three levels: the root has two children, and the first of these has one child of its own.
    // Leaves carry an empty list.
    const PositionCategory expected{
        uuid("10000000-0000-4000-8000-000000000001"),
        "Ingénierie",
        {
            {uuid("10000000-0000-4000-8000-000000000002"),
             "Logiciel",
             {{uuid("10000000-0000-4000-8000-000000000003"), "Mobile", {}}}},
            {uuid("10000000-0000-4000-8000-000000000004"), "Électronique", {}},
        },
    };
    EXPECT_EQ(tree, expected);
    EXPECT_EQ(std::hash<PositionCategory>{}(tree), std::hash<PositionCategory>{}(expected));
    // Empty lists are written, and UUIDs in upper case.
    EXPECT_EQ(encodeWire(expected.subCategories[1]),
              R"({"position_category_id":"10000000-0000-4000-8000-000000000004","name":"Électronique","sub_categories":[]})");
    EXPECT_EQ(decodeWire<PositionCategory>(encodeWire(tree)), tree);

    // Changes nothing but a name two levels below the root, so the inequality shows that
    // comparison descends into nested lists.
    auto deeper = expected;
    deeper.subCategories[0].subCategories[0].name = "Embarqué";
    EXPECT_NE(deeper, expected);
}

TEST_F(ReferenceRecords, CourseCodingAndOrder) {
    const auto course = decodeWire<Course>(fixture("course")["full"]);
    EXPECT_EQ(course, (Course{uuid("8d7c6b5a-4e3f-4a2b-9c1d-0e9f8a7b6c5d"), "Master Management"}));
    // The id was given in lower case and comes out in upper case, so the text of a UUID need not
    // survive a round trip even though its value does.
    EXPECT_EQ(encodeWire(course), R"({"id":"8D7C6B5A-4E3F-4A2B-9C1D-0E9F8A7B6C5D","title":"Master Management"})");

    // Plain byte order of the title: upper case before lower case; the id plays no part.
    const Course zoologie{foundation::UUID::random(), "Zoologie"};
    // 'Z' is 0x5A and 'b' is 0x62, so "Zoologie" sorts before "biologie", the reverse of a
    // dictionary. Random ids keep the outcome from resting on a lucky choice of id.
    const Course biologie{foundation::UUID::random(), "biologie"};
    EXPECT_TRUE(zoologie < biologie);
    // Starts in the wrong order, so the sort has to move something.
    std::vector<Course> courses{biologie, zoologie};
    std::sort(courses.begin(), courses.end());
    EXPECT_EQ(courses.front().title, "Zoologie");
    // Same title, different id: neither is less than the other, yet they are not equal. A std::set
    // ordered by < would thus keep just one of the two, and code that needs identity must use ==.
    const Course twin{foundation::UUID::random(), "Zoologie"};
    EXPECT_FALSE(twin < zoologie);
    EXPECT_FALSE(zoologie < twin);
    EXPECT_TRUE(twin <= zoologie && twin >= zoologie);
    EXPECT_NE(twin, zoologie);
}

TEST_F(ReferenceRecords, ContractAndBusinessTypesCompareEveryMember) {
    const auto contract = decodeWire<ContractType>(fixture("contractType")["full"]);
    EXPECT_EQ(contract, (ContractType{"INTERNSHIP", "Stage"}));
    // The key is the same and the name differs, so the key alone does not decide equality.
    EXPECT_NE(contract, (ContractType{"INTERNSHIP", "Internship"}));
    EXPECT_EQ(encodeWire(contract), R"({"key":"INTERNSHIP","name":"Stage"})");
    EXPECT_EQ(std::hash<ContractType>{}(contract), std::hash<ContractType>{}(ContractType{"INTERNSHIP", "Stage"}));

    const auto business = decodeWire<CompanyBusinessType>(fixture("companyBusinessType")["full"]);
    EXPECT_EQ(business, (CompanyBusinessType{"startup", "Start-up"}));
    EXPECT_EQ(encodeWire(business), R"({"key":"startup","name":"Start-up"})");
}

TEST(InnoTest, NamesTestAndDestination) {
    using D = InnoTest::Destination;
    // The same factory and destination give equal values; the next two lines vary the destination
    // alone and then the factory alone, and either is enough to make them unequal.
    EXPECT_EQ(InnoTest::orlenna(D::test), InnoTest::orlenna(D::test));
    EXPECT_NE(InnoTest::orlenna(D::test), InnoTest::orlenna(D::result));
    EXPECT_NE(InnoTest::orlenna(D::test), InnoTest::tavin(D::test));
    EXPECT_EQ(redirectionPath(D::test), "/account");
    EXPECT_EQ(redirectionPath(D::result), "/last-results");
    EXPECT_EQ(InnoTest::tavin(D::result).kind(), InnoTest::Kind::tavin);
    EXPECT_EQ(InnoTest::tavin(D::result).destination(), D::result);
}

}  // namespace
}  // namespace kestrova
