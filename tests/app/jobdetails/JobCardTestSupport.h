/*
 * Builds the fixed records and the fixture that tests of job cards and job descriptions start
 * from. SignedInTest signs the demo student in, then gives the environment English texts and a
 * clock that returns kNow, so an age worked out from a record's date is the same on every run. The
 * job ad's activation date and the completed student's start date are taken from that same kNow.
 * The language sits in two places, the environment's texts and a static locale override, which
 * have to change together.
 */
#pragma once
// The signed-in student in the live test environment, the shipped texts in either language, and
// small job ad and shortlist records to build cards from.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JobService/JobAdModel.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "clients/Localization/Localization.h"
#include "models/SharedModels/Shortlist.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/SignedInScreenFixture.h"

namespace jobcardtest {

inline const foundation::Date kNow = foundation::Date::fromTimeIntervalSince1970(1710496800.0);  // 2024-03-15 10:00 UTC

// Reads the resources the app ships, three levels above the test data directory, so a changed
// wording shows up in the tests. A bundle has to exist there, because the result of atPath is
// dereferenced straight away.
inline std::shared_ptr<kestrova::Localization> shippedTexts(const std::string& language) {
    const auto root = std::filesystem::path(KESTROVA_TEST_DATA_DIR) / ".." / ".." / "..";
    auto bundle = foundation::Bundle::atPath(root / "clients" / "Localization" / "Resources");
    return std::make_shared<kestrova::Localization>(std::vector<std::string>{language}, *bundle);
}

// Starts from the mock and overrides the fields that a card shows. The id has to parse as a UUID;
// pass another one when a test needs two distinct ads.
inline kestrova::JobAdModel jobAd(const std::string& id = "6F1C2D3E-0000-4000-8000-000000000001") {
    auto ad = kestrova::JobAdModel::Mock::build();
    ad.id = *foundation::UUID::fromString(id);
    ad.title = "Data analyst intern";
    ad.companyName = "Norvel";
    ad.contractType = "Internship";
    ad.companyLogo = foundation::URL::fromString("https://static.kestrova.test/companies/norvel.png");
    ad.locationObjects = {kestrova::Location{"France", std::nullopt, "Lyon", std::nullopt}};
    // Three days before kNow: 3 * 86400 = 259200 seconds, which gives 2024-03-12 10:00 UTC.
    ad.firstActivatedAt = kestrova::ProtobufTimestamp(kNow.addingTimeInterval(-3 * 86400));
    return ad;
}

// The values are matched to fields by position alone. Many neighbours are std::nullopt, so a field
// added to or moved within Shortlist can shift values without a compile error. Two locations are
// given, for cards that must deal with more than one place.
inline kestrova::Shortlist shortlist() {
    // Every field in declaration order.
    return kestrova::Shortlist{"Altamir",
                               "Full-time",
                               std::nullopt,
                               "Paris",
                               *foundation::URL::fromString("https://www.kestrova.test/shortlists/1"),
                               "Junior auditor",
                               *foundation::UUID::fromString("5A000000-0000-4000-8000-000000000002"),
                               "",
                               false,
                               std::nullopt,
                               std::nullopt,
                               "Audit",
                               std::nullopt,
                               std::nullopt,
                               std::nullopt,
                               foundation::URL::fromString("https://static.kestrova.test/companies/altamir.png"),
                               std::nullopt,
                               3,
                               std::nullopt,
                               {kestrova::Location{"France", std::nullopt, "Paris", std::nullopt},
                                kestrova::Location{"Belgium", std::nullopt, "Brussels", std::nullopt}},
                               kestrova::Status::unspecified,
                               std::nullopt,
                               std::nullopt,
                               std::nullopt};
}

// The signed-in screen fixture with the demo student signed in, the English texts and locale,
// and the clock stopped at kNow.
class SignedInTest : public testsupport::SignedInScreenTest {
protected:
    SignedInTest() {
        useLanguage("en");
        env().date = [] { return kNow; };
    }
    // The override is static and outlives the fixture; left in place, it would reach later tests
    // in the same process.
    ~SignedInTest() override { foundation::Locale::setCurrentOverride(std::nullopt); }

    // Sets texts and locale together so that words and date formats agree. Any language other than
    // "fr" gets the en_US locale, whatever texts were asked for.
    void useLanguage(const std::string& language) {
        env().localization = shippedTexts(language);
        foundation::Locale::setCurrentOverride(language == "fr" ? "fr_FR" : "en_US");
    }
    // The demo student with complete search criteria (the match count then counts).
    kestrova::UserProfile completeStudent() const {
        // Works on a copy: the fixture's own profile and the signed-in session keep their
        // criteria.
        auto student = profile;
        student.searchCriteria.startAt = kestrova::ProtobufTimestamp(kNow);
        student.searchCriteria.positionCategories = {{foundation::UUID(), "Data"}};
        student.searchCriteria.contractTypes = {{"internship", "internship", "Internship"}};
        student.searchCriteria.locations = {kestrova::GooglePlaceLocation{"place", std::nullopt, "FR", "Lyon", std::nullopt}};
        return student;
    }

    // Initialised before the constructor body runs, so the sign-in comes ahead of the switch to
    // English and to the stopped clock.
    kestrova::UserProfile profile = signInAs(testsupport::kDemoEmail);
};

}  // namespace jobcardtest
