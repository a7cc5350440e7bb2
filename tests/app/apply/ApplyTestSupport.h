#pragma once
// The applying tests' fixture: the live environment on the local platform with the demo student
// signed in, analytics and attribution recorded, and the seeded job ads of each apply kind.
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "JobService/JobService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "app/jobs/ApplicationData.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Unit.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/HostingController.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/SignedInScreenFixture.h"

namespace applytest {

inline constexpr const char* kFastApplyPath = "/kestrova.mobile.v2/MobileService/FastApply";
// What she is told where she is when no try of an application, or of her resume's upload, was
// answered.
inline constexpr const char* kMaybeNotSent =
    "The connection was lost before your application was confirmed, and it could not be checked: it may not have been "
    "sent. Check Applied in My jobs.";
// The same, once a read of the ad answered without showing it.
inline constexpr const char* kMaybeNotSentAfterRead =
    "The connection was lost before your application was confirmed, and it does not show yet: it may not have been "
    "sent. Check Applied in My jobs in a moment.";
// What she hears of an upload no try of which was answered, once her profile read back did not show it.
inline constexpr const char* kResumeMaybeNotSaved =
    "The connection was lost before your change to your profile was confirmed, and it does not show yet: it may not "
    "have been saved. Check your profile in a moment.";

class ApplyTest : public testsupport::SignedInScreenTest {
protected:
    ApplyTest() {
        env().attributionClient->trackEvent = [this](kestrova::AttributionClient::Event event) { attribution.push_back(event); };
    }

    // The first seeded ad of the demo student's feed that matches.
    kestrova::JobAdModel seededAd(const std::function<bool(const kestrova::JobAdModel&)>& matches) {
        std::optional<std::string> token;
        for (int page = 0; page < 8; ++page) {
            const auto feed = shelltest::awaitOnMainQueue(env().services->jobs.getFeed(token), mainQueue);
            if (!feed) break;
            for (const auto& ad : feed->jobAds)
                if (matches(ad)) return ad;
            if (!feed->nextPageToken) break;
            token = feed->nextPageToken;
        }
        throw std::runtime_error("no seeded job ad of that kind");
    }
    kestrova::JobAdModel seededAd(kestrova::JobAd::ApplyType type,
                                  kestrova::JobAd::ApplyFormat format = kestrova::JobAd::ApplyFormat::unspecified) {
        return seededAd([&](const kestrova::JobAdModel& ad) {
            return ad.applyType == type && (type != kestrova::JobAd::ApplyType::fastApply || ad.applyFormat == format);
        });
    }

    // The analytics data value of a key, as text.
    static std::string dataText(const kestrova::TrackingEvent& event, const std::string& key) {
        const auto it = event.data.find(key);
        if (it == event.data.end()) return "<none>";
        if (const auto* text = std::get_if<std::string>(&it->second)) return *text;
        return kestrova::describe(it->second);
    }

    // Removes the demo student's resume on the server and signs the profile without it in.
    void withoutResume() {
        const auto updated = shelltest::awaitOnMainQueue(env().services->userProfile.deleteResume(), mainQueue);
        ASSERT_TRUE(updated && !updated->resume);
        env().sessionManager->sessionSubject.send(
            kestrova::Session{kestrova::Session::State::updated(*updated), kestrova::Session::Event::profileUpdated});
    }

    // A PDF of exactly `size` bytes in the test's folder.
    foundation::URL pdfFile(const std::string& name, std::size_t size) {
        const auto path = files / name;
        std::string bytes = "%PDF-1.4\n";
        bytes.resize(size, 'x');
        std::ofstream(path, std::ios::binary) << bytes;
        return foundation::URL::fileURLWithPath(path.string());
    }

    // The system picker shown in the sheet on top; fails the test when there is none.
    std::shared_ptr<ui::UIDocumentPickerViewController> picker() {
        auto shown = driver.documentPicker();
        if (!shown) ADD_FAILURE() << "no document picker on screen:\n" << driver.dump();
        return shown;
    }
    // The student picks the files in the system picker, or closes it, as a person would.
    void pick(const std::vector<foundation::URL>& urls) {
        if (picker()) driver.pickDocuments(urls);
    }
    void cancelPicker() {
        if (picker()) driver.cancelDocumentPicker();
    }

    // Records an apply screen's finish and the did-apply notification for jobId in steps, each
    // marked when its button was still loading. The fixture outlives the model it reads.
    template <class Model>
    void recordApplicationSteps(Model& model, const foundation::UUID& jobId, std::vector<std::string>& steps,
                                reactive::SubscriptionBag& bag) {
        auto step = [&model, &steps](const char* name) {
            steps.push_back(std::string(name) + (model.isLoading.get() ? " while loading" : ""));
        };
        model.didFinish.sink([step](reactive::Unit) { step("finished"); }).store(bag);
        foundation::NotificationCenter::defaultCenter()
            .publisher(kestrova::kDidApplyJobNotification)
            .sink([step, jobId](const foundation::Notification& n) {
                if (kestrova::appliedJobId(n) == jobId) step("notified");
            })
            .store(bag);
    }

    // The phone's own files, in this test's home: a home of their own would move KESTROVA_HOME
    // while the live environment's threads read it.
    const std::filesystem::path files = [this] {
        auto folder = platform.home() / "phone-files";
        std::filesystem::create_directories(folder);
        return folder;
    }();
    std::vector<kestrova::AttributionClient::Event> attribution;
    kestrova::UserProfile profile = signInAs(testsupport::kDemoEmail);
};

}  // namespace applytest
