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
#include "app/core/SessionManager.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/HostingController.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"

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

// The live environment with the demo student signed in, analytics recorded, and a window with a
// driver for the screens.
class SignedInTest : public testsupport::AppEnvironmentTest {
protected:
    SignedInTest() { env().analytics = tracking; }

    void signIn(const kestrova::UserProfile& student) {
        env().sessionManager->sessionSubject.send(
            kestrova::Session{kestrova::Session::State::updated(student), kestrova::Session::Event::profileUpdated});
    }
    void signOut() {
        env().sessionManager->sessionSubject.send(
            kestrova::Session{kestrova::Session::State::loggedOut(), kestrova::Session::Event::logout});
    }
    // The demo student with every job-search criterion given.
    kestrova::UserProfile completeStudent() const {
        auto student = profile;
        student.searchCriteria.startAt = kestrova::ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(1735689600));
        student.searchCriteria.positionCategories = {{foundation::UUID(), "Data"}};
        student.searchCriteria.contractTypes = {{"internship", "internship", "Internship"}};
        student.searchCriteria.locations = {kestrova::GooglePlaceLocation{"place", std::nullopt, "FR", "Lyon", std::nullopt}};
        return student;
    }
    std::vector<std::string> screenViews() const {
        std::vector<std::string> names;
        for (const auto& event : tracking->named("screen_viewed")) names.push_back(std::get<std::string>(event.data.at("screen_name")));
        return names;
    }

    void show(views::Node root) {
        auto hosting = views::UIHostingController::make(std::move(root));
        nav->setViewControllers({hosting}, false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
    }

    std::shared_ptr<shelltest::TrackingRecorder> tracking = std::make_shared<shelltest::TrackingRecorder>();
    kestrova::UserProfile profile = shelltest::signInDemoStudent(env(), platform, mainQueue);
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    views::Driver driver{window};
};

}  // namespace myjobstest
