#pragma once
// Helpers of the saved and applied list tests: numbered job ads, and a stand-in for a paged
// service call whose requests the test answers one by one, in any order.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JobService/JobAdModel.h"
#include "JobService/JobService.h"
#include "JobService/JobServiceError.h"
#include "app/core/SessionManager.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/HostingController.h"
#include "services/Services/Services.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/SignedInScreenFixture.h"

namespace myjobstest {

inline foundation::UUID numberedId(int number) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", number);
    return *foundation::UUID::fromString(text);
}

inline kestrova::JobAdModel numberedAd(int number, bool isSaved = false) {
    auto ad = kestrova::JobAdModel::Mock::build("Company " + std::to_string(number), "Internship");
    ad.id = numberedId(number);
    ad.title = "Job " + std::to_string(number);
    ad.isSaved = isSaved;
    return ad;
}

inline std::vector<kestrova::JobAdModel> numberedAds(int first, int count, bool isSaved = false) {
    std::vector<kestrova::JobAdModel> ads;
    for (int i = 0; i < count; ++i) ads.push_back(numberedAd(first + i, isSaved));
    return ads;
}

// Each call is one request: its token, the subject the test answers it on, and whether the
// caller cancelled it.
template <class Page>
class PagedCalls {
public:
    struct Call {
        std::optional<std::string> token;
        reactive::PassthroughSubject<Page, kestrova::JobServiceError> answer;
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);

        void succeed(const Page& page) const {
            answer.send(page);
            answer.send(reactive::Completion<kestrova::JobServiceError>::finished());
        }
        void fail() const { answer.send(reactive::Completion<kestrova::JobServiceError>::failure(kestrova::JobServiceError::unknown())); }
    };

    auto closure() {
        return [this](const std::optional<std::string>& token) -> reactive::AnyPublisher<Page, kestrova::JobServiceError> {
            Call call{token, {}};
            calls.push_back(call);
            reactive::EventHandlers<Page, kestrova::JobServiceError> events;
            events.receiveCancel = [flag = call.cancelled] { *flag = true; };
            return call.answer.handleEvents(std::move(events));
        };
    }

    std::vector<Call> calls;
};

// The signed-in screen fixture with the demo student signed in.
class SignedInTest : public testsupport::SignedInScreenTest {
protected:
    // The demo student with every job-search criterion given.
    kestrova::UserProfile completeStudent() const {
        auto student = profile;
        student.searchCriteria.startAt = kestrova::ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(1735689600));
        student.searchCriteria.positionCategories = {{foundation::UUID(), "Data"}};
        student.searchCriteria.contractTypes = {{"internship", "internship", "Internship"}};
        student.searchCriteria.locations = {kestrova::GooglePlaceLocation{"place", std::nullopt, "FR", "Lyon", std::nullopt}};
        return student;
    }
    std::vector<std::string> screenViews() const { return eventNames("screen_viewed", "screen_name"); }
    // Whether the server holds the ad saved, read through its own call; none when the read failed.
    std::optional<bool> serverHoldsSaved(const foundation::UUID& id) {
        const auto read = testsupport::awaitOnMainQueue(env().services->jobs.jobDetails(id), mainQueue);
        if (!read) return std::nullopt;
        return read->status == kestrova::Status::saved;
    }

    kestrova::UserProfile profile = signInAs(testsupport::kDemoEmail);
};

}  // namespace myjobstest
