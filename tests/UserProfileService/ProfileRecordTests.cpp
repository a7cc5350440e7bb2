/*
 * Pins how the profile records are read from server answers and written back as JSON. Most tests
 * start from a valid answer, change one thing and check whether decoding fills in a default, drops
 * the member or throws a DecodingError. Others encode a record and read it back, or check what
 * equality and ordering take into account. The tests share no state, as each builds its own
 * answer.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "UserProfileService/AvailableSearchCriteria.h"
#include "UserProfileService/InnoTestsResult.h"
#include "UserProfileService/StudyCountry.h"
#include "UserProfileService/UniversalJourneyStatus.h"
#include "UserProfileService/UserProfileModel.h"
#include "platform/coding/DecodingError.h"
#include "tests/UserProfileService/ProfileTestSupport.h"

using namespace kestrova;
using nlohmann::json;
using profiletest::decodeAnswer;
using profiletest::encodeBody;
using profiletest::profileJson;

// Of the four entries only the first and the last survive. The second is of another type, and the
// third has no valid id; it is skipped without failing the profile.
TEST(UserProfileRecord, DecodesAnAnswerKeepingOnlyProfessionalExperiencesInOrder) {
    json answer = profileJson();
    answer["experiences"] = {profiletest::experience("E0000000-0000-4000-8000-000000000001", "PROFESSIONAL_EXPERIENCE"),
                             profiletest::experience("E0000000-0000-4000-8000-000000000002", "FORMATION"),
                             {{"id", "not a uuid"}},
                             profiletest::experience("E0000000-0000-4000-8000-000000000003", "PROFESSIONAL_EXPERIENCE")};
    const auto profile = decodeAnswer<UserProfile>(answer);
    ASSERT_EQ(profile.experiences.size(), 2u);
    EXPECT_EQ(profile.experiences[0].title, "Title of E0000000-0000-4000-8000-000000000001");
    EXPECT_EQ(profile.experiences[1].title, "Title of E0000000-0000-4000-8000-000000000003");
    EXPECT_EQ(profile.email, "lea.martin@etu.univ-lyon.test");
    EXPECT_EQ(profile.languages[0].level, SpeakLanguage::Level::nativeOrBilingual);
    EXPECT_EQ(profile.yearOfGraduation, 2026);
    ASSERT_TRUE(profile.resume);
    EXPECT_EQ(profile.resume->fileName, "cv.pdf");
    EXPECT_EQ(profile.searchCriteria.contractTypes[0].searchKey, "INTERNSHIP");
}

// Runs the same check on two answers, the plain one and one with the five flags set to null. The
// flags are joined with ||, so a single true one fails it.
TEST(UserProfileRecord, AbsentOrNullFlagsAreFalse) {
    json nulls = profileJson();
    for (const char* key : {"can_access", "is_shortlist_optin", "is_fully_signed_up", "is_subscribed_job_newsletter",
                            "in_career_center"})
        nulls[key] = nullptr;
    for (const json& answer : {profileJson(), nulls}) {
        const auto p = decodeAnswer<UserProfile>(answer);
        EXPECT_FALSE(p.canAccess || p.isShortlistOptin || p.isFullySignedUp || p.isSubscribedJobNewsletter ||
                     p.inCareerCenter);
    }
}

TEST(UserProfileRecord, UnreadablePictureAndResumeAreDroppedNotFatal) {
    json answer = profileJson();
    answer["picture_uri"] = "not a url with spaces";
    // Only the file name is given, which is not enough for a resume, so the whole member becomes
    // absent.
    answer["resume"] = {{"file_name", "cv.pdf"}};
    const auto profile = decodeAnswer<UserProfile>(answer);
    EXPECT_FALSE(profile.pictureUri);
    EXPECT_FALSE(profile.resume);
    EXPECT_EQ(profile.firstName, "Léa");
}

// The counterpart of the lenient members: each case breaks one thing in a valid answer, and each
// must fail the whole profile. The name kept with a case tells which one did not throw.
TEST(UserProfileRecord, RequiredKeysAndStrictMembersFailTheWholeProfile) {
    std::vector<std::pair<std::string, json>> cases;
    for (const char* key : {"email", "school", "user_id", "student_profile_id", "search_criteria"}) {
        json answer = profileJson();
        answer.erase(key);
        cases.emplace_back(std::string("without ") + key, answer);
    }
    // A level must match its text exactly. "04" is there because reading it as a number would give
    // 4 and accept it.
    for (const char* level : {"5", "", "04"}) {
        json answer = profileJson();
        answer["languages"][1]["level"] = level;
        cases.emplace_back(std::string("level '") + level + "'", answer);
    }
    json numberLevel = profileJson();
    numberLevel["languages"][0]["level"] = 4;
    cases.emplace_back("level as a number", numberLevel);
    json badCourse = profileJson();
    // An incomplete course is fatal, whereas an incomplete experience is merely skipped.
    badCourse["courses"].push_back({{"title", "no id"}});
    cases.emplace_back("course without id", badCourse);
    json badName = profileJson();
    badName["first_name"] = 12;
    cases.emplace_back("first name as a number", badName);
    json noSearchKey = profileJson();
    noSearchKey["search_criteria"]["contract_types"][0].erase("search_key");
    cases.emplace_back("contract type without search key", noSearchKey);
    json experiencesObject = profileJson();
    // Leniency covers the entries of the list, not its shape: an object in its place still throws.
    experiencesObject["experiences"] = json::object();
    cases.emplace_back("experiences not a list", experiencesObject);
    for (const auto& [name, answer] : cases) {
        EXPECT_THROW(decodeAnswer<UserProfile>(answer), coding::DecodingError) << name;
    }
}

TEST(UserProfileRecord, EncodesOptionalsOnlyWhenPresentAndReadsBackEqual) {
    json answer = profileJson();
    // An absent name must leave its key out of the encoded text altogether, not appear as null,
    // which the search for "null" below checks for every member.
    answer.erase("first_name");
    answer["experiences"] = {profiletest::experience("E0000000-0000-4000-8000-000000000001", "PROFESSIONAL_EXPERIENCE")};
    const auto profile = decodeAnswer<UserProfile>(answer);
    const std::string text = encodeBody(profile);
    EXPECT_EQ(text.find("first_name"), std::string::npos);
    EXPECT_NE(text.find("\"courses\":["), std::string::npos);
    EXPECT_EQ(text.find("null"), std::string::npos);
    // The experience added above is of the professional type, so the filter applied on decoding
    // keeps it and the profile comes back equal.
    EXPECT_EQ(Network::sharedDecoder().decode<UserProfile>(text), profile);

    json other = answer;
    other["in_career_center"] = true;
    EXPECT_NE(decodeAnswer<UserProfile>(other), profile);
}

// The contract duration and the start date become absent when they cannot be read. Other members
// are not so forgiving: a wrong type for the abroad flag throws.
TEST(SearchCriteriaRecord, DefaultsAndTheTwoMembersThatAbsorbTheirFailures) {
    const auto empty = decodeAnswer<SearchCriteria>(json::object());
    EXPECT_TRUE(empty.positionCategories.empty() && empty.companyCategories.empty() && empty.contractTypes.empty() &&
                empty.experienceLevels.empty() && empty.locations.empty());
    EXPECT_FALSE(empty.contractDuration || empty.abroadOnly || empty.startAt);
    EXPECT_EQ(empty, SearchCriteria({}, {}, std::nullopt, false, {}, {}, {}, std::nullopt));

    // The duration has only its minimum and the date is a text where an object with seconds is
    // expected. Both are dropped, and the flag beside them is still read.
    const auto partial = decodeAnswer<SearchCriteria>(
        {{"contract_duration", {{"contract_duration_min", 3}}}, {"start_at", "2026-09-01T00:00:00Z"}, {"abroad_only", true}});
    EXPECT_FALSE(partial.contractDuration);
    EXPECT_FALSE(partial.startAt);
    EXPECT_TRUE(partial.abroadOnly);

    // Absent nanos count as zero. Near 1700000000 neighbouring doubles are about 0.00000024 apart,
    // so one nanosecond would vanish in seconds held as a double; the two records differ only if
    // the nanos take part in the comparison themselves.
    const auto noNanos = decodeAnswer<SearchCriteria>({{"start_at", {{"seconds", 1700000000}}}});
    const auto withNanos = decodeAnswer<SearchCriteria>({{"start_at", {{"seconds", 1700000000}, {"nanos", 1}}}});
    EXPECT_EQ(noNanos, SearchCriteria({}, {}, std::nullopt, false, {}, {}, {}, foundation::Date::fromTimeIntervalSince1970(1700000000.0)));
    EXPECT_NE(noNanos, withNanos);
    EXPECT_THROW(decodeAnswer<SearchCriteria>({{"abroad_only", "yes"}}), coding::DecodingError);
}

// The level is a digit in quotes in both directions, "0" for elementary and "1" for limited
// working. The language code is compared with its case, so "it" and "IT" differ.
TEST(SpeakLanguageRecord, LevelsTravelAsDigitTexts) {
    const auto entry = decodeAnswer<SpeakLanguage>({{"code", "de"}, {"level", "0"}});
    EXPECT_EQ(entry.level, SpeakLanguage::Level::elementary);
    const SpeakLanguage limited{"it", SpeakLanguage::Level::limitedWorking};
    EXPECT_EQ(encodeBody(limited), R"({"code":"it","level":"1"})");
    EXPECT_EQ(Network::sharedDecoder().decode<SpeakLanguage>(encodeBody(limited)), limited);
    EXPECT_NE(limited, (SpeakLanguage{"IT", SpeakLanguage::Level::limitedWorking}));
    EXPECT_NE(limited, (SpeakLanguage{"it", SpeakLanguage::Level::elementary}));
}

TEST(InnoTestRecords, ResultAnswersAreStrictAndStatesCompareByCase) {
    // An empty list of values and an unknown key are both accepted, so each failure below comes
    // from the one change made to this answer.
    const json orlenna = {{"result",
                           {{"professional_values_results", json::array()},
                            {"create_time", {{"seconds", 1730370000}}},
                            {"result_uri", "https://tools.kestrova.test/r/1"},
                            {"extra", true}}}};
    const auto decoded = decodeAnswer<GetOrlennaResultResponse>(orlenna);
    EXPECT_TRUE(decoded.result.professionalValuesResults.empty());

    // An unreadable address is fatal here, unlike the picture address of a profile.
    json badUri = orlenna;
    badUri["result"]["result_uri"] = "not a url";
    EXPECT_THROW(decodeAnswer<GetOrlennaResultResponse>(badUri), coding::DecodingError);
    json noSeconds = orlenna;
    // Seconds are required: nanos alone do not make a time.
    noSeconds["result"]["create_time"] = {{"nanos", 5}};
    EXPECT_THROW(decodeAnswer<GetOrlennaResultResponse>(noSeconds), coding::DecodingError);
    // The description is what this Tavin result lacks.
    EXPECT_THROW(decodeAnswer<GetTavinResultResponse>(
                     {{"result", {{"name", "x"}, {"create_time", {{"seconds", 1}}}, {"result_uri", "https://a.test"}}}}),
                 coding::DecodingError);

    // One nanosecond is the only difference, so two result states are equal only when the results
    // they carry are equal too.
    json later = orlenna;
    later["result"]["create_time"]["nanos"] = 1;
    EXPECT_NE(OrlennaState::result(decoded.result),
              OrlennaState::result(decodeAnswer<GetOrlennaResultResponse>(later).result));
    EXPECT_EQ(OrlennaState::disabled(), OrlennaState::disabled());
    EXPECT_NE(OrlennaState::disabled(), OrlennaState::empty());
}

// The category tree is three levels deep, and its two leaves have the child list once absent and
// once null. Both must read as an empty list, while the top-level lists tried at the end may be
// neither absent nor null.
TEST(AvailableSearchCriteriaRecord, ListsAreRequiredAndTreesSurviveTheCacheCoding) {
    const json answer = {
        {"position_categories", json::array()},
        {"company_categories",
         {{{"company_category_id", "B0000000-0000-4000-8000-000000000001"},
           {"name", "Grande entreprise"},
           {"sub_categories",
            {{{"company_category_id", "B0000000-0000-4000-8000-000000000011"},
              {"name", "CAC 40"},
              {"sub_categories",
               {{{"company_category_id", "B0000000-0000-4000-8000-000000000111"}, {"name", "Industrie"}},
                {{"company_category_id", "B0000000-0000-4000-8000-000000000112"},
                 {"name", "Services"},
                 {"sub_categories", nullptr}}}}}}}}}},
        {"company_business_types", json::array()},
        {"contract_types", {{{"key", "internship"}, {"name", "Stage"}}}}};
    const auto criteria = decodeAnswer<AvailableSearchCriteria>(answer);

    coding::JSONEncoder cacheEncoder;
    // Without this strategy the keys would be written in camelCase, and the shared decoder, which
    // reads the server's snake_case, would not find the required lists.
    cacheEncoder.keyEncodingStrategy = coding::KeyEncodingStrategy::convertToSnakeCase();
    const std::string cached = cacheEncoder.encode(criteria).toString();
    // The leaf had no child list in the answer but is written with an explicit empty one.
    EXPECT_NE(cached.find(R"("name":"Industrie","sub_categories":[])"), std::string::npos) << cached;
    const auto reread = Network::sharedDecoder().decode<AvailableSearchCriteria>(cached);
    EXPECT_EQ(reread.companyCategories, criteria.companyCategories);
    EXPECT_EQ(reread.companyCategories[0].subCategories[0].subCategories[1].name, "Services");

    // Swaps the two leaves and nothing else, which shows that the order of children counts in
    // equality.
    auto reordered = criteria.companyCategories[0].subCategories[0];
    std::reverse(reordered.subCategories.begin(), reordered.subCategories.end());
    EXPECT_NE(reordered, criteria.companyCategories[0].subCategories[0]);

    for (const char* key : {"company_business_types", "position_categories"}) {
        json missing = answer;
        missing.erase(key);
        EXPECT_THROW(decodeAnswer<AvailableSearchCriteria>(missing), coding::DecodingError) << key;
        json null = answer;
        null[key] = nullptr;
        EXPECT_THROW(decodeAnswer<AvailableSearchCriteria>(null), coding::DecodingError) << key;
    }
}

// A status is matched as exact text, including its case. An unknown or absent one fails the
// decoding of the response; there is no fallback value.
TEST(UniversalJourneyStatusRecord, RawValuesAreExact) {
    EXPECT_EQ(universalJourneyStatus("UNIVERSAL_JOURNEY_STATUS_KNOW_YOURSELF"), UniversalJourneyStatus::knowYourSelf);
    EXPECT_FALSE(universalJourneyStatus("universal_journey_status_know_yourself"));
    EXPECT_EQ(decodeAnswer<GetUniversalJourneyStatusResponse>({{"status", "UNIVERSAL_JOURNEY_STATUS_EXPLORE_MARKET"}}).status,
              UniversalJourneyStatus::exploreMarket);
    EXPECT_THROW(decodeAnswer<GetUniversalJourneyStatusResponse>({{"status", "UNIVERSAL_JOURNEY_STATUS_OTHER"}}),
                 coding::DecodingError);
    EXPECT_THROW(decodeAnswer<GetUniversalJourneyStatusResponse>(json::object()), coding::DecodingError);
}

TEST(StudyLevelRecords, KeyIsOptionalAndCountriesSortIgnoringAccents) {
    const auto level = decodeAnswer<StudyLevel>({{"id", "5A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C01"}, {"name", "Licence 1"}});
    EXPECT_EQ(level, (StudyLevel{level.id, "Licence 1", std::nullopt}));
    EXPECT_EQ(encodeBody(level), R"({"id":"5A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C01","name":"Licence 1"})");
    EXPECT_THROW(decodeAnswer<ListStudyLevelResponse>(json::object()), coding::DecodingError);
    // The id is too short to be a UUID, and this fails the record.
    EXPECT_THROW(decodeAnswer<StudyLevel>({{"id", "5A1B"}, {"name", "x"}}), coding::DecodingError);

    // "Équateur" compares as "Equateur", and q comes before s, so it leads; "Espagne" precedes
    // "Estonie" because p comes before t. By raw UTF-8 bytes the accented letter would come last,
    // after "autriche".
    std::vector<StudyCountry> countries{{"ee", "Estonie"}, {"es", "Espagne"}, {"ec", "Équateur"}, {"at", "autriche"}};
    std::sort(countries.begin(), countries.end());
    EXPECT_EQ(countries[0].code, "ec");
    EXPECT_EQ(countries[1].code, "es");
    EXPECT_EQ(countries[2].code, "ee");
    EXPECT_EQ(countries[3].code, "at");  // case is not ignored: lower case sorts after
    EXPECT_NE((StudyCountry{"fr", "France", true}), (StudyCountry{"fr", "France", false}));
}

// The model joins a profile with a study level that the profile has no place for. Converting back
// to a profile loses the level, so it must be handed over separately to rebuild an equal model.
TEST(UserProfileModelRecord, StudyLevelTakesPartInEqualityButNotInTheProfile) {
    const auto profile = decodeAnswer<UserProfile>(profileJson());
    const StudyLevel level{*foundation::UUID::fromString("5A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C04"), "Master 1", "BAC_PLUS_4"};
    const UserProfileModel without(profile, std::nullopt);
    const UserProfileModel with(profile, level);
    EXPECT_FALSE(without.studyLevel());
    EXPECT_EQ(without.toUserProfile(), profile);
    EXPECT_NE(without, with);
    EXPECT_EQ(without.toUserProfile(), with.toUserProfile());
    EXPECT_EQ(UserProfileModel(with.toUserProfile(), with.studyLevel()), with);

    json reordered = profileJson();
    // The level is the same as in `with`, so the order of the languages alone makes the two models
    // differ.
    std::swap(reordered["languages"][0], reordered["languages"][1]);
    EXPECT_NE(UserProfileModel(decodeAnswer<UserProfile>(reordered), level), with);
}

// The wrapper requires a profile, and a null one fails just as an absent one does. Unknown keys
// next to it are passed over.
TEST(UserProfileServiceResponseRecord, NeedsAProfileAndIgnoresOtherKeys) {
    const auto wrapped = decodeAnswer<UserProfileServiceResponse>({{"profile", profileJson()}, {"trace_id", "x"}});
    EXPECT_EQ(wrapped.profile.email, "lea.martin@etu.univ-lyon.test");
    EXPECT_THROW(decodeAnswer<UserProfileServiceResponse>(json::object()), coding::DecodingError);
    EXPECT_THROW(decodeAnswer<UserProfileServiceResponse>({{"profile", nullptr}}), coding::DecodingError);
}
