// The texts of a job card, for a job ad, a shortlist offer and the applied list, in English and French.
#include "app/jobs/JobViewModel.h"

#include <gtest/gtest.h>

#include "app/jobs/JobAdData.h"
#include "models/DateHelpers/DateFormatters.h"
#include "tests/app/jobdetails/JobCardTestSupport.h"

using kestrova::JobAdData;
using kestrova::JobViewModel;
using Visibility = JobViewModel::OfferVisibility;
using ApplyType = kestrova::JobAd::ApplyType;
using Wrapper = kestrova::AppliedJobsList::JobWrapper;

namespace {

// The fixture adds nothing of its own. The language switch, the signed-in profile, the environment
// and the log probe that the tests use are inherited from the shared base.
class JobViewModelTest : public jobcardtest::SignedInTest {};

// The matched count is handed in ready made, so this test pins the wording alone. How the count is
// reached is checked in the last test of the suite.
TEST_F(JobViewModelTest, JobAdFooterTextsInBothLanguages) {
    struct Case {
        const char* language;
        std::int64_t matched;
        ApplyType applyType;
        bool isPartner;
        std::optional<std::string> matching, applyTag, partnerTag;
    };
    // A count of 0 gives no matching text, and exactly 4 gives the "all" wording. The row with 5
    // shows that "all" is not a "4 or more" rule: it goes back to naming the number. Only the two
    // quick ways of applying have a tag; external and unspecified have none.
    const std::vector<Case> cases = {
        {"en", 0, ApplyType::external, false, std::nullopt, std::nullopt, std::nullopt},
        {"en", 1, ApplyType::twoClicksApply, false, "Matches 1 of your criteria", "Apply in 2 clicks", std::nullopt},
        {"en", 3, ApplyType::fastApply, true, "Matches 3 of your criteria", "Quick apply", "School partner"},
        {"en", 4, ApplyType::unspecified, false, "Matches all your criteria", std::nullopt, std::nullopt},
        {"en", 5, ApplyType::external, false, "Matches 5 of your criteria", std::nullopt, std::nullopt},
        {"fr", 2, ApplyType::twoClicksApply, true, "Correspond à 2 de tes critères", "Candidature en 2 clics",
         "Partenaire de l'école"},
        {"fr", 4, ApplyType::fastApply, false, "Correspond à tous tes critères", "Candidature simplifiée", std::nullopt},
    };
    for (const auto& c : cases) {
        useLanguage(c.language);
        // A fresh ad for each row keeps the apply type and partner flag of one row out of the
        // next.
        auto ad = jobcardtest::jobAd();
        ad.applyType = c.applyType;
        ad.isPartner = c.isPartner;
        const auto card = JobViewModel::make(ad, JobAdData{true, c.matched});
        // Names the failing row by language and count, for example "fr 4"; the pair is unique in
        // the table.
        const auto label = std::string(c.language) + " " + std::to_string(c.matched);
        EXPECT_EQ(card.matchingCriteria, c.matching) << label;
        EXPECT_EQ(card.applyTag, c.applyTag) << label;
        EXPECT_EQ(card.partnerTag, c.partnerTag) << label;
        // This holds even for the first row, whose footer texts are all empty. Cards from the
        // applied list differ, as their separator depends on what there is to show.
        EXPECT_TRUE(card.isSperatorVisible) << "a job ad card always draws its separator: " << label;
        EXPECT_FALSE(card.applicationDate) << label;
    }
}

// The expected words repeat the sample ad of the support header, so a change to that ad has to be
// made here too.
TEST_F(JobViewModelTest, JobAdCarriesItsOwnFieldsAndTheOnePlaceLine) {
    const auto ad = jobcardtest::jobAd();
    const auto card = JobViewModel::make(ad, JobAdData{});
    EXPECT_EQ(card.companyLogoUrl, ad.companyLogo);
    EXPECT_EQ(card.title, "Data analyst intern");
    EXPECT_EQ(card.companyName, "Norvel");
    EXPECT_EQ(card.contractType, "Internship");
    EXPECT_EQ(card.locations, "Lyon, France");
    EXPECT_EQ(card.placeholderImageName, "company_placeholder");
    EXPECT_EQ(card.offerVisibility, Visibility::publicOffer());
    // The card holds a publication phrase relative to the current time, so equality can be
    // expected only when both cards see the same moment.
    EXPECT_EQ(card, JobViewModel::make(ad, JobAdData{}))
        << "two cards of the same ad built at the same moment are equal";
}

// Ages are given in seconds. 21 * 86400 is 21 days and reads as 3 weeks, while 2 * 86400 is still
// told in days: the phrase takes the largest unit that fits.
TEST_F(JobViewModelTest, PublicationPhraseStatesTheDistanceInWordsInTheCurrentLanguage) {
    struct Case {
        const char* language;
        double ago;
        const char* phrase;
    };
    const std::vector<Case> cases = {
        {"en", 60, "1 minute ago"},
        {"en", 21 * 86400, "3 weeks ago"},
        {"en", 5 * 3600, "5 hours ago"},
        {"fr", 2 * 86400, "il y a 2 jours"},
        {"fr", 21 * 86400, "il y a 3 semaines"},
    };
    for (const auto& c : cases) {
        useLanguage(c.language);
        auto ad = jobcardtest::jobAd();
        // The minus sign puts the activation before kNow. The phrases come out right only while
        // the environment's clock stands at kNow, since the distance is measured from there.
        ad.firstActivatedAt = kestrova::ProtobufTimestamp(jobcardtest::kNow.addingTimeInterval(-c.ago));
        EXPECT_EQ(JobViewModel::make(ad, JobAdData{}).publicationDate, c.phrase) << c.language << " " << c.ago;
    }
}

// One private ad is shown to two students and then to nobody. The card is rebuilt after each
// change of session, because the school logo is taken from whoever is signed in when make runs.
TEST_F(JobViewModelTest, PrivateOfferShowsTheSchoolLogoOfTheSignedInStudentOnly) {
    auto student = profile;
    student.school.logoUrl = foundation::URL::fromString("https://static.kestrova.test/schools/logo.png");
    signIn(student);
    auto ad = jobcardtest::jobAd();
    ad.privateOffer = true;
    EXPECT_EQ(JobViewModel::make(ad, JobAdData{}).offerVisibility,
              Visibility::privateOffer(student.school.logoUrl, "Exclusive offer for your school"));

    // Only the logo differs between the two students, so a logo kept over from the first one would
    // show up here.
    auto other = student;
    other.school.logoUrl = foundation::URL::fromString("https://static.kestrova.test/schools/other.png");
    signIn(other);
    const auto before = JobViewModel::make(ad, JobAdData{});
    EXPECT_EQ(before.offerVisibility.carrerCenterLogoURL(), other.school.logoUrl);

    // Without a student the offer stays private and keeps its label; it loses the logo but does
    // not turn into a public offer.
    signOut();
    const auto signedOut = JobViewModel::make(ad, JobAdData{});
    EXPECT_EQ(signedOut.offerVisibility, Visibility::privateOffer(std::nullopt, "Exclusive offer for your school"));
    // Takes the card built while signed in and swaps in the signed-out visibility. If the two
    // cards are then equal, no other compared field depends on the session.
    auto onlyVisibility = before;
    onlyVisibility.offerVisibility = signedOut.offerVisibility;
    EXPECT_EQ(onlyVisibility, signedOut) << "a change of school changes nothing but the visibility";

    // Nobody is signed in at this point, so the flag on the shortlist alone is enough to make its
    // card private.
    auto shortlist = jobcardtest::shortlist();
    shortlist.privateOffer = true;
    EXPECT_TRUE(JobViewModel::make(shortlist).offerVisibility.isPrivate());
}

TEST_F(JobViewModelTest, ShortlistCardHasNoFooterText) {
    const auto card = JobViewModel::make(jobcardtest::shortlist());
    EXPECT_EQ(card.title, "Junior auditor");
    EXPECT_EQ(card.locations, "Several locations");
    EXPECT_EQ(card.offerVisibility, Visibility::publicOffer());
    // One check covers five optionals: a value in any of them makes the expression true. A failure
    // therefore does not tell which one was set.
    EXPECT_FALSE(card.publicationDate || card.matchingCriteria || card.applyTag || card.partnerTag || card.applicationDate);
    EXPECT_FALSE(card.isSperatorVisible);

    // With no location the card gets an empty string, not a missing value, and a message is
    // logged. The check reads the newest message, so make has to run first and log nothing after
    // it.
    auto nowhere = jobcardtest::shortlist();
    nowhere.locationObjects.clear();
    EXPECT_EQ(JobViewModel::make(nowhere).locations, "");
    EXPECT_EQ(probe.logs->messages().back(), "location array is empty");
}

// Entries of the applied list go through the wrapper overload of make, which takes no JobAdData;
// that is why neither a publication phrase nor a matching text is expected.
TEST_F(JobViewModelTest, AppliedEntriesShowTheirTagsAndApplicationDate) {
    const auto applied = kestrova::ProtobufTimestamp(jobcardtest::kNow.addingTimeInterval(-10 * 86400));
    // The expected day goes through the formatter instead of being written out, so the test does
    // not fix the order of day and month.
    const auto day = kestrova::dayMonthFullYearSlashSeparationFormatter().string(applied.date());
    // Stops the test early if the formatter yields no usable day, because the expected date texts
    // below are built from it.
    ASSERT_NE(day.find("2024"), std::string::npos) << day;

    // An undated entry leaves the update time as the sample ad has it, and the rows below count on
    // that being empty.
    auto ad = [&](ApplyType type, bool partner, bool dated) {
        auto value = jobcardtest::jobAd();
        value.applyType = type;
        value.isPartner = partner;
        if (dated) value.stateUpdateTime = applied;
        return Wrapper::jobAd(value);
    };
    auto shortlist = jobcardtest::shortlist();
    shortlist.stateUpdateTime = applied;
    struct Case {
        const char* name;
        Wrapper entry;
        std::optional<std::string> applyTag, partnerTag, date;
        bool separator;
    };
    // The separator follows the apply tag or the date. "two clicks" has only a tag and gets one,
    // "external, dated" has only a date and gets one, but "partner only" gets none although its
    // partner tag is shown. A dated ad reads "Applied on", a dated shortlist "Answered on".
    const std::vector<Case> cases = {
        {"external, no date", ad(ApplyType::external, false, false), std::nullopt, std::nullopt, std::nullopt, false},
        {"external, dated", ad(ApplyType::external, false, true), std::nullopt, std::nullopt, "Applied on " + day, true},
        {"partner only", ad(ApplyType::unspecified, true, false), std::nullopt, "School partner", std::nullopt, false},
        {"two clicks", ad(ApplyType::twoClicksApply, false, false), "Apply in 2 clicks", std::nullopt, std::nullopt, true},
        {"shortlist, dated", Wrapper::shortlist(shortlist), std::nullopt, std::nullopt, "Answered on " + day, true},
        {"shortlist, no date", Wrapper::shortlist(jobcardtest::shortlist()), std::nullopt, std::nullopt, std::nullopt,
         false},
    };
    for (const auto& c : cases) {
        const auto card = JobViewModel::make(c.entry);
        EXPECT_EQ(card.applyTag, c.applyTag) << c.name;
        EXPECT_EQ(card.partnerTag, c.partnerTag) << c.name;
        EXPECT_EQ(card.applicationDate, c.date) << c.name;
        EXPECT_EQ(card.isSperatorVisible, c.separator) << c.name;
        EXPECT_FALSE(card.publicationDate || card.matchingCriteria) << c.name;
    }
    // The switch comes after the table because its texts are English. The day was formatted before
    // the switch and is reused, so the formatter's output must not vary with the language.
    useLanguage("fr");
    EXPECT_EQ(JobViewModel::make(ad(ApplyType::fastApply, false, true)).applicationDate, "Candidature envoyée le " + day);
}

TEST_F(JobViewModelTest, JobAdDataCountsTheStudentsCriteriaAndTheFirstTwoDays) {
    using Criterion = kestrova::JobAd::MatchedCriteria;
    const auto complete = completeStudent();
    struct Case {
        std::vector<Criterion> criteria;
        std::int64_t expected;
    };
    // Languages and unspecified do not count, so the first row gives 2 out of 3 and the second 0.
    // Duplicates are not merged: locations listed twice counts as 2.
    const std::vector<Case> cases = {
        {{Criterion::positionCategories, Criterion::languages, Criterion::locations}, 2},
        {{Criterion::unspecified, Criterion::languages}, 0},
        {{Criterion::positionCategories, Criterion::locations, Criterion::contractTypes, Criterion::startDate}, 4},
        {{Criterion::locations, Criterion::locations}, 2},
    };
    for (const auto& c : cases) {
        auto ad = jobcardtest::jobAd();
        ad.matchedCriteria = c.criteria;
        EXPECT_EQ(JobAdData::make(ad, complete).matchedCriteriaCount, c.expected) << c.criteria.size();
    }

    // Row 2 of the table holds the four criteria that count, so a complete student scores 4 with
    // this ad. Reordering the table would change what the checks below mean.
    auto ad = jobcardtest::jobAd();
    ad.matchedCriteria = cases[2].criteria;
    // Dropping only the start date takes the count from 4 to 0, not to 3: the student's search
    // criteria count as a whole or not at all.
    auto incomplete = complete;
    incomplete.searchCriteria.startAt.reset();
    EXPECT_EQ(JobAdData::make(ad, incomplete).matchedCriteriaCount, 0) << "incomplete criteria count nothing";
    auto noResume = complete;
    noResume.resume.reset();
    noResume.languages.clear();
    EXPECT_EQ(JobAdData::make(ad, noResume).matchedCriteriaCount, 4) << "other missing data does not matter";

    const auto published = jobcardtest::kNow;
    ad.firstActivatedAt = kestrova::ProtobufTimestamp(published);
    // The limit lies between 48 h 59 min and 49 h, as if the age were cut to whole hours and 48
    // were still accepted. An ad published an hour in the future (-3600) also counts as early.
    const std::vector<std::pair<double, bool>> ages = {
        {48 * 3600 + 59 * 60, true}, {49 * 3600, false}, {-3600, true}, {0, true}};
    for (const auto& [age, early] : ages) {
        // Here the ad stays put and the clock moves. Both values are copied into the function
        // because the environment keeps it after this pass of the loop has ended.
        env().date = [published, age] { return published.addingTimeInterval(age); };
        EXPECT_EQ(JobAdData::make(ad, complete).isEarlyApplicant, early) << age;
    }
}

}  // namespace
