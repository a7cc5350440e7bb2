#pragma once
// The extension's principal view controller, which the system creates for each share request: a
// navigation controller holding the one upload screen. Its class name is the plain
// "CvdropContainer", as the extension's manifest names it.
#include <string>

#include "platform/ui/UINavigationController.h"

namespace kestrova::cvdrop {

class CvdropContainer : public ui::UINavigationController {
public:
    using ui::UINavigationController::UINavigationController;

    std::string className() const override { return "CvdropContainer"; }
    // Registers the class with the runtime under its plain name, for the extension's entry.
    static void registerClass();

    // Styles every navigation bar of the process, then builds the screen for the request. Without
    // a request (not started as an extension) the process stops: nothing could be shared or ended.
    void viewDidLoad() override;
};

}  // namespace kestrova::cvdrop
