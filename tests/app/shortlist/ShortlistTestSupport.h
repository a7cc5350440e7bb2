#pragma once
// The demo student signed in against the local platform, with the pending and accepted offers the
// platform seeds for them, and the answer notifications the app posts recorded.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "JobService/FeedRecords.h"
#include "JobService/JobListRecords.h"
#include "JobService/JobService.h"
#include "app/shortlist/ShorlistAnswerViewModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "services/Services/Services.h"
#include "tests/support/SignedInScreenFixture.h"

namespace shortlisttest {

constexpr const char* kAccept = "/kestrova.mobile.v1/MobileService/AcceptShortlist";
constexpr const char* kReject = "/kestrova.mobile.v1/MobileService/RejectShortlist";

class ShortlistTest : public testsupport::SignedInScreenTest {
protected:
    ShortlistTest() {
        auto& center = foundation::NotificationCenter::defaultCenter();
        for (const char* name : {kestrova::ShorlistAnswerViewModel::didAcceptShortlist, kestrova::ShorlistAnswerViewModel::didRejectShortlist}) {
            observers.push_back(center.publisher(std::string(name)).sink([this](const foundation::Notification& note) {
                posted.push_back(note);
            }));
        }
    }

    // The offers of the student's feed that wait for an answer.
    std::vector<kestrova::Shortlist> pendingShortlists() {
        const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
        if (!feed) throw std::runtime_error("the feed did not load");
        return feed->shortlists;
    }
    // The offers of the applied list.
    std::vector<kestrova::Shortlist> appliedShortlists() {
        const auto applied = testsupport::awaitOnMainQueue(env().services->jobs.listAppliedJobs(std::nullopt), mainQueue);
        if (!applied) throw std::runtime_error("the applied list did not load");
        std::vector<kestrova::Shortlist> found;
        for (const auto& entry : applied->jobs)
            if (const auto shortlist = entry.shortlist()) found.push_back(*shortlist);
        return found;
    }
    std::size_t requests(const char* path) { return platform.server().requests(path).size(); }

    kestrova::UserProfile profile = signInAs(testsupport::kDemoEmail);
    std::vector<foundation::Notification> posted;
    std::vector<reactive::AnyCancellable> observers;
};

inline bool contains(const std::vector<kestrova::Shortlist>& list, const foundation::UUID& id) {
    for (const auto& s : list)
        if (s.id == id) return true;
    return false;
}

}  // namespace shortlisttest
