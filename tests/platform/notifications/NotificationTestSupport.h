#pragma once
// A fresh KESTROVA_HOME, the main queue in virtual time, an active application and a key window
// to prompt on, for one test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "tests/support/VirtualMainQueue.h"
#include "tests/support/TempFolder.h"

namespace notificationtests {

class HomeFixture : public ::testing::Test {
protected:
    HomeFixture() {
        home = homeFolder.path();
        if (const char* previous = std::getenv("KESTROVA_HOME")) previousHome = previous;
        ::setenv("KESTROVA_HOME", home.c_str(), 1);
        window = ui::UIWindow::make();
        window->setRootViewController(std::make_shared<ui::UIViewController>());
        window->makeKeyAndVisible();
        ui::UIApplication::shared().becomeActive();
    }
    ~HomeFixture() override {
        ui::UIApplication::shared().reset();
        if (previousHome.empty()) ::unsetenv("KESTROVA_HOME");
        else ::setenv("KESTROVA_HOME", previousHome.c_str(), 1);
        std::filesystem::remove_all(home);
    }

    // Waits far longer than any plausible load for an answer from another queue.
    template <class T>
    static T await(std::future<T>& future) {
        if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << "no answer within the deadline";
            return T{};
        }
        return future.get();
    }

    dispatch::VirtualMainQueue mainQueue;
    testsupport::TempFolder homeFolder{"kestrova-notifications"};
    std::filesystem::path home;
    std::string previousHome;
    std::shared_ptr<ui::UIWindow> window;
};

}  // namespace notificationtests
