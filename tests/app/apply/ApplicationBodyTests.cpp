/*
 * Sends every kind of application to ads of four sorts through the job service and checks two
 * views of the outcome: what the caller gets back and the status the local server recorded. The
 * ads are seeded first, then one table pairs each call with whether it should be accepted. A
 * refusal counts only if it came from the server, so a call stopped in the app would fail the test
 * as well.
 */
#include <gtest/gtest.h>

#include "JobService/FastApply.h"
#include "tests/app/apply/ApplyTestSupport.h"

namespace {
class ApplicationBodyTest : public applytest::ApplyTest {};
}  // namespace

// The local platform takes only the application that fits the ad's way of applying, as the
// platform's gateway does: an app that sent the wrong one would be told, not silently applied.
TEST_F(ApplicationBodyTest, EachAdTakesOnlyItsOwnKindOfApplication) {
    using kestrova::FastApplyFormat;
    using kestrova::JobAd;
    const auto twoClicks = seededAd(JobAd::ApplyType::twoClicksApply);
    const auto text = seededAd(JobAd::ApplyType::fastApply, JobAd::ApplyFormat::text);
    const auto letter = seededAd(JobAd::ApplyType::fastApply, JobAd::ApplyFormat::coverLetter);
    const auto external = seededAd(JobAd::ApplyType::external);
    auto& jobs = env().services->jobs;
    struct Case {
        const char* name;
        reactive::AnyPublisher<reactive::Unit, kestrova::JobServiceError> call;
        bool accepted;
    };
    // Building the table sends nothing: a publisher makes its request when it is awaited in the
    // loop, which is why requests can be counted call by call. Wrong content is refused as well as
    // the wrong kind, as with an empty message or a letter whose content is not Base64.
    const std::vector<Case> cases = {
        {"two clicks", jobs.twoClicksApply(twoClicks.id), true},
        {"a message to a two-click ad", jobs.fastApply(twoClicks.id, FastApplyFormat::text("Hello")), false},
        {"a message", jobs.fastApply(text.id, FastApplyFormat::text("Hello, I am interested.")), true},
        {"an empty message", jobs.fastApply(text.id, FastApplyFormat::text("")), false},
        {"a cover letter to a message ad", jobs.fastApply(text.id, FastApplyFormat::coverLetter("l.pdf", "JVBERi0=")), false},
        {"two clicks to a message ad", jobs.twoClicksApply(text.id), false},
        {"a cover letter", jobs.fastApply(letter.id, FastApplyFormat::coverLetter("letter.pdf", "JVBERi0xLjQ=")), true},
        {"a cover letter that is not Base64", jobs.fastApply(letter.id, FastApplyFormat::coverLetter("l.pdf", "%PDF!")), false},
        {"a message to a cover-letter ad", jobs.fastApply(letter.id, FastApplyFormat::text("Hello")), false},
        {"two clicks to an external ad", jobs.twoClicksApply(external.id), false},
    };
    for (const auto& c : cases) {
        // Counted just before the call, so that exactly one more request proves this case reached
        // the server and that `back()` is its own, not the previous one's.
        const auto answered = platform.server().requests("/kestrova.mobile.v2/MobileService/FastApply").size();
        EXPECT_EQ(shelltest::awaitOnMainQueue(c.call, mainQueue).has_value(), c.accepted) << c.name;
        const auto requests = platform.server().requests("/kestrova.mobile.v2/MobileService/FastApply");
        ASSERT_EQ(requests.size(), answered + 1) << c.name;
        EXPECT_EQ(requests.back().status, c.accepted ? 200 : 400) << c.name;
    }
}
