/*
 * Gives each test derived from it its own window, navigation controller and driver, all on a main
 * queue in virtual time. A test calls show with a view and then works through the driver.
 */
#pragma once
#include <gtest/gtest.h>

#include "platform/ui/Keyboard.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/HostingController.h"
#include "tests/support/VirtualMainQueue.h"

// A window on screen with a navigation controller, and a driver on it.
class ScreenTest : public ::testing::Test {
protected:
    // Declared first so that it is destroyed last: the queue is reset after the driver, controller
    // and window are gone.
    dispatch::VirtualMainQueue mainQueue;
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    views::Driver driver{window};

    std::shared_ptr<views::UIHostingController> show(views::Node root) {
        auto hosting = views::UIHostingController::make(std::move(root));
        nav->setViewControllers({hosting}, false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Settled before returning, so the test can use the driver at once.
        driver.settle();
        return hosting;
    }
    void TearDown() override { ui::Keyboard::shared().reset(); }
};
