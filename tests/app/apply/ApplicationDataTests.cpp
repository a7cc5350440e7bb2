/*
 * Checks the small values the apply screens exchange: the notification that a job was applied to,
 * the data taken from an ad, the names of the fast-apply contexts and the identity of a sheet. The
 * conversions are tried in both directions where they have two, and input that does not fit must
 * give an empty optional, not a default.
 */
#include <gtest/gtest.h>

#include "JobService/JobAdModel.h"
#include "app/apply/ApplicationSheet.h"
#include "app/jobs/ApplicationData.h"
#include "platform/foundation/NotificationCenter.h"

using kestrova::ApplicationSheet;
using kestrova::FastApplyScreenContext;

namespace {
const auto kJobId = *foundation::UUID::fromString("5C0FFEE0-0000-4000-8000-000000000001");
const auto kCompanyId = *foundation::UUID::fromString("5C0FFEE0-0000-4000-8000-0000000000C0");
}  // namespace

// The id has to be stored as a UUID under "job_id", since `appliedJobId` reads that entry by type.
// The notification has no sender object, so a listener learns the job from the user info alone.
TEST(ApplicationDataTest, TheDidApplyNotificationCarriesTheJobIdAsAUuid) {
    const auto notification = kestrova::didApplyJob(kJobId);
    EXPECT_EQ(notification.name, "kestrova.notifications.did.apply.job");
    EXPECT_EQ(notification.object, nullptr);
    ASSERT_NE(notification.value<foundation::UUID>("job_id"), nullptr);
    EXPECT_EQ(kestrova::appliedJobId(notification), kJobId);

    std::vector<foundation::UUID> heard;
    auto subscription = foundation::NotificationCenter::defaultCenter()
                            .publisher(kestrova::kDidApplyJobNotification)
                            .sink([&](const foundation::Notification& n) { heard.push_back(*kestrova::appliedJobId(n)); });
    // The post runs the sink before it returns, so `heard` can be read on the next line without
    // turning a queue.
    kestrova::postDidApplyJob(kJobId);
    EXPECT_EQ(heard, std::vector{kJobId}) << "delivered inside the post";
}

// Covers an empty user info, a misspelt key, and the right key with a string or an integer. Even
// the id's own text form is ignored: there is no parsing from a string.
TEST(ApplicationDataTest, AnAppliedJobIdIsReadOnlyFromAUuidEntry) {
    const std::vector<foundation::NotificationUserInfo> ignored = {
        {},
        {{"jobId", kJobId}},
        {{"job_id", kJobId.uuidString()}},
        {{"job_id", std::int64_t{7}}},
    };
    for (const auto& info : ignored) {
        EXPECT_EQ(kestrova::appliedJobId(foundation::Notification{kestrova::kDidApplyJobNotification, nullptr, info}), std::nullopt);
    }
}

// The last field is the opposite of `privateOffer`: a private offer gives false. The company stays
// empty until the ad has one, so the first check relies on the mock being built without a company.
TEST(ApplicationDataTest, ApplicationDataFollowsTheJobAd) {
    auto ad = kestrova::JobAdModel::Mock::build();
    ad.id = kJobId;
    ad.privateOffer = true;
    EXPECT_EQ(kestrova::ApplicationData::make(ad), (kestrova::ApplicationData{kJobId, std::nullopt, false}));
    ad.companyId = kCompanyId;
    ad.privateOffer = false;
    EXPECT_EQ(kestrova::ApplicationData::make(ad), (kestrova::ApplicationData{kJobId, kCompanyId, true}));
}

// The two flags give four contexts, the resume first and the cover letter second: true and false
// give "cv_filled_cover_letter_empty". Each row is checked from flags to context, from context to
// name and back from name to context.
TEST(ApplicationDataTest, FastApplyScreenContextRawValues) {
    struct Case {
        bool resume;
        bool second;
        FastApplyScreenContext context;
        const char* raw;
    };
    for (const auto& c : std::vector<Case>{{true, true, FastApplyScreenContext::allFilled, "all_filled"},
                                           {false, false, FastApplyScreenContext::allEmpty, "all_empty"},
                                           {true, false, FastApplyScreenContext::cvFilledCoverLetterEmpty, "cv_filled_cover_letter_empty"},
                                           {false, true, FastApplyScreenContext::cvEmptyCoverLetterFilled, "cv_empty_cover_letter_filled"}}) {
        EXPECT_EQ(kestrova::fastApplyScreenContext(c.resume, c.second), c.context) << c.raw;
        EXPECT_EQ(kestrova::rawValue(c.context), c.raw);
        EXPECT_EQ(kestrova::fastApplyScreenContext(std::string_view(c.raw)), c.context);
    }
    // Names are matched exactly, so a capital letter is enough for no result, and the empty string
    // is no context either.
    EXPECT_EQ(kestrova::fastApplyScreenContext(std::string_view("All_filled")), std::nullopt);
    EXPECT_EQ(kestrova::fastApplyScreenContext(std::string_view("")), std::nullopt);
}

// Two sheets made separately around one picker have the same id, while a sheet around another
// picker has a different one. What counts is the payload object, not the sheet value or its kind.
// Asking a picker sheet for its preview gives null.
TEST(ApplicationDataTest, ASheetIsIdentifiedByItsPayloadObject) {
    auto picker = std::make_shared<kestrova::PDFDocumentPickerViewModel>(foundation::UUID(), std::vector<std::string>{}, nullptr);
    auto other = std::make_shared<kestrova::PDFDocumentPickerViewModel>(foundation::UUID(), std::vector<std::string>{}, nullptr);
    EXPECT_EQ(ApplicationSheet::documentPicker(picker).id(), ApplicationSheet::documentPicker(picker).id());
    EXPECT_NE(ApplicationSheet::documentPicker(picker).id(), ApplicationSheet::documentPicker(other).id());
    EXPECT_EQ(ApplicationSheet::documentPicker(picker).kind(), ApplicationSheet::Kind::documentPicker);
    EXPECT_EQ(ApplicationSheet::documentPicker(picker).preview(), nullptr);
}
