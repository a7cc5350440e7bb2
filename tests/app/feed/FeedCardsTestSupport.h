#pragma once
// The live environment against the local platform, a window with a driver, and the tracked
// events, for the feed's cards and the jobs tab container.
#include <memory>
#include <string>
#include <vector>

#include "Analytics/TrackingEvent.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/SignedInScreenFixture.h"

namespace feedtest {

// A tracked value as text: strings as they are, the rest as the analytics layer prints them.
inline std::string text(const kestrova::TrackingValue& value) {
    if (const auto* string = std::get_if<std::string>(&value)) return *string;
    return kestrova::describe(value);
}

// The value of one field of a tracked event, "<none>" when absent.
inline std::string field(const kestrova::TrackingEvent& event, const std::string& key) {
    const auto found = event.data.find(key);
    return found == event.data.end() ? "<none>" : text(found->second);
}

// The signed-in screen fixture; nobody is signed in until a test says so.
class FeedScreenTest : public testsupport::SignedInScreenTest {
protected:
    // Puts the view on screen as the only screen of the window's navigation controller, hosted
    // as the app hosts its screens (the design's background painted on appearance).
    void show(views::Node root) { showScreen(lumaform::HostingScreenController::make(std::move(root))); }
    // Replaces the screen by an empty one, so showing a view again is a new appearance.
    void hide() {
        nav->setViewControllers({lumaform::HostingScreenController::make(views::Node())}, false);
        driver.settle();
    }

    // The "card_type" of each tracked event of that name, in order.
    std::vector<std::string> cardTypes(const std::string& eventName) const {
        std::vector<std::string> types;
        for (const auto& event : tracking->named(eventName)) types.push_back(field(event, "card_type"));
        return types;
    }
    std::vector<std::string> screenViews() const {
        std::vector<std::string> names;
        for (const auto& event : tracking->named("screen_viewed")) names.push_back(field(event, "screen_name"));
        return names;
    }
};

}  // namespace feedtest
