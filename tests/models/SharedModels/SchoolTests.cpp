/*
 * Checks how SchoolAutoComplete is read from and written to JSON, including its nested career
 * center and configuration. Tests decode the "full" or "minimal" entry of a document shared by the
 * suite, or a variation of one made through decodeWith, and compare records or encoded text.
 * Together they fix three different treatments: absent optional members are omitted, flags and the
 * domain list are written even at their defaults, and a malformed school_conf is dropped without
 * failing the school.
 */
#include "models/SharedModels/SchoolAutoComplete.h"

#include <gtest/gtest.h>

#include "tests/models/WireCoding.h"

namespace kestrova {
namespace {

using testing::decodeWire;
using testing::encodeWire;
using testing::loadFixture;
using testing::variantOf;

class SchoolCoding : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixture = new nlohmann::json(loadFixture("fixtures/school.json")); }
    static void TearDownTestSuite() { delete fixture; }
    // Builds a changed copy of an entry and decodes it. "set" gives the members to replace and
    // "base" names the entry to start from; tests that leave "base" out rely on the values of the
    // full one.
    static SchoolAutoComplete decodeWith(const nlohmann::json& change) {
        return decodeWire<SchoolAutoComplete>(variantOf(*fixture, change));
    }
    static nlohmann::json* fixture;
};
nlohmann::json* SchoolCoding::fixture = nullptr;

TEST_F(SchoolCoding, ReadsEveryMember) {
    // Entry names must match the file exactly: operator[] on a non-const document adds a null for
    // an unknown key instead of reporting it.
    const auto school = decodeWire<SchoolAutoComplete>((*fixture)["full"]);
    // Values are given by position, so a member inserted or moved in SchoolAutoComplete shifts
    // those that follow here.
    const SchoolAutoComplete expected{
        "4821",
        "École Supérieure de Commerce de Lyon",
        *foundation::UUID::fromString("C3D2E1F0-A9B8-4C7D-8E6F-5A4B3C2D1E0F"),
        "ESC Lyon",
        foundation::URL::fromString("https://cdn.example/schools/esc-lyon.png"),
        true,
        true,
        true,
        true,
        {"esc-lyon.example", "alumni.esc-lyon.example"},
        "https://www.esc-lyon.example/cgu",
        "esc-lyon",
        "#1A2B3C",
        SchoolAutoComplete::MainCareerCenter{*foundation::UUID::fromString("d4e3f2a1-b0c9-4d8e-9f7a-6b5c4d3e2f1a"),
                                             "977"},
        SchoolAutoComplete::SchoolConf{{true, false, true}},
        true,
        "FR",
    };
    EXPECT_EQ(school, expected);
}

TEST_F(SchoolCoding, MinimalSchoolDecodesWithDefaultsAndEncodesThemExplicitly) {
    const auto school = decodeWire<SchoolAutoComplete>((*fixture)["minimal"]);
    // One set flag is enough to fail the combined check, though the message will not say which.
    EXPECT_FALSE(school.allowMultipleCurriculums || school.intranet || school.hasSso || school.hasCourses ||
                 school.qzConnectHasSso);
    EXPECT_TRUE(school.validEmailDomains.empty());
    EXPECT_FALSE(school.shortName || school.logoUrl || school.termsAndConditions || school.entityColor ||
                 school.mainCareerCenter || school.schoolConf || school.country);
    // The five flags and the empty domain list appear explicitly, while the absent optionals leave
    // no trace.
    EXPECT_EQ(encodeWire(school),
              R"({"id":"4821","name":"École Supérieure de Commerce de Lyon","uuid":"C3D2E1F0-A9B8-4C7D-8E6F-5A4B3C2D1E0F",)"
              R"("allow_multiple_curriculums":false,"intranet":false,"has_sso":false,"has_courses":false,)"
              R"("valid_email_domains":[],"organization_domain":"esc-lyon","qz_connect_has_sso":false})");
}

TEST_F(SchoolCoding, FullSchoolRoundTrips) {
    const auto school = decodeWire<SchoolAutoComplete>((*fixture)["full"]);
    const auto text = encodeWire(school);
    // The career center's UUID, built from lower case in ReadsEveryMember, is written in upper
    // case. The three configuration flags sit one level deeper, under inno_school_conf.
    EXPECT_EQ(text,
              R"({"id":"4821","name":"École Supérieure de Commerce de Lyon","uuid":"C3D2E1F0-A9B8-4C7D-8E6F-5A4B3C2D1E0F",)"
              R"("short_name":"ESC Lyon","logo_url":"https://cdn.example/schools/esc-lyon.png",)"
              R"("allow_multiple_curriculums":true,"intranet":true,"has_sso":true,"has_courses":true,)"
              R"("valid_email_domains":["esc-lyon.example","alumni.esc-lyon.example"],)"
              R"("terms_and_conditions":"https://www.esc-lyon.example/cgu","organization_domain":"esc-lyon",)"
              R"("entity_color":"#1A2B3C","main_career_center":{"uuid":"D4E3F2A1-B0C9-4D8E-9F7A-6B5C4D3E2F1A","id":"977"},)"
              R"("school_conf":{"inno_school_conf":{"is_tavin_accepted":true,"is_orlenna_accepted":false,"is_quelm_accepted":true}},)"
              R"("qz_connect_has_sso":true,"country":"FR"})");
    EXPECT_EQ(decodeWire<SchoolAutoComplete>(text), school);
}

// This file describes one record, so the whole document is passed and not a section of it.
TEST_F(SchoolCoding, FailuresNameTheKindAndPath) { testing::expectFailures<SchoolAutoComplete>(*fixture); }

TEST_F(SchoolCoding, NullMembersReadAsAbsent) {
    // Starts as a JSON null and becomes an object at the first keyed assignment. The id, name,
    // uuid and organization_domain are not in the list, since even the minimal school has them.
    nlohmann::json nulls;
    for (const char* key : {"short_name", "logo_url", "allow_multiple_curriculums", "intranet", "has_sso", "has_courses",
                            "valid_email_domains", "terms_and_conditions", "entity_color", "main_career_center",
                            "school_conf", "qz_connect_has_sso", "country"})
        nulls[key] = nullptr;
    EXPECT_EQ(decodeWith({{"base", "minimal"}, {"set", nulls}}), decodeWire<SchoolAutoComplete>((*fixture)["minimal"]));
}

TEST_F(SchoolCoding, AMalformedConfigurationIsDroppedAndNotWrittenBack) {
    for (const auto& conf : (*fixture)["absorbedSchoolConfs"]) {
        SCOPED_TRACE(conf.dump());
        // The rest of the school stays as in the full entry, which is why the country can be
        // checked afterwards.
        const auto school = decodeWith({{"set", {{"school_conf", conf}}}});
        EXPECT_FALSE(school.schoolConf);
        EXPECT_EQ(school.country, "FR");  // decoding went on after the configuration
        // The search also catches inno_school_conf, which contains the same characters.
        EXPECT_EQ(encodeWire(school).find("school_conf"), std::string::npos);
    }
}

TEST_F(SchoolCoding, ConfigurationFlagsDefaultToFalse) {
    using Conf = SchoolAutoComplete::SchoolConf;
    // An empty inner object is a valid configuration: the result is present with three false
    // flags, unlike the absent one that malformed input gives.
    EXPECT_EQ(decodeWith({{"set", {{"school_conf", {{"inno_school_conf", nlohmann::json::object()}}}}}}).schoolConf,
              (Conf{{false, false, false}}));
    EXPECT_EQ(
        decodeWith({{"set", {{"school_conf", {{"inno_school_conf", {{"is_tavin_accepted", true}}}}}}}}).schoolConf,
        (Conf{{true, false, false}}));
}

TEST_F(SchoolCoding, EmailDomainOrderCounts) {
    // auto makes a copy, so the reordering does not reach the document the other tests share.
    auto reordered = (*fixture)["full"];
    // Two plain strings in braces become an array; nlohmann would make an object only if each
    // element were itself a key and value pair.
    reordered["valid_email_domains"] = {"alumni.esc-lyon.example", "esc-lyon.example"};
    EXPECT_NE(decodeWire<SchoolAutoComplete>(reordered), decodeWire<SchoolAutoComplete>((*fixture)["full"]));
}

}  // namespace
}  // namespace kestrova
