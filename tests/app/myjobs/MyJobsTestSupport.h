#pragma once
// Helpers of the saved and applied list tests: numbered job ads, and a stand-in for a paged
// service call whose requests the test answers one by one, in any order.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JobService/JobAdModel.h"
#include "JobService/JobServiceError.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/PassthroughSubject.h"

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

}  // namespace myjobstest
