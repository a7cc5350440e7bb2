/*
 * Starts the share screen: registration gives the runtime a factory for the container, and once
 * its view loads, the container styles the bars, takes the share request, and hands it through a
 * context to the view model that the hosted view uses.
 */
#include "share-extension/CvdropContainer.h"

#include <cstdlib>
#include <iostream>

#include "platform/extension/NSExtensionContext.h"
#include "platform/extension/NSExtensionMain.h"
#include "platform/lumaform/Design.h"
#include "platform/views/HostingController.h"
#include "share-extension/CvdropView.h"
#include "share-extension/CvdropViewModel.h"
#include "share-extension/ExtensionContext.h"

namespace kestrova::cvdrop {

void CvdropContainer::registerClass() {
    extension::registerPrincipalClass("CvdropContainer", [] { return std::make_shared<CvdropContainer>(); });
}

void CvdropContainer::viewDidLoad() {
    UINavigationController::viewDidLoad();

    const auto appearance = lumaform::createNavigationBarAppearance();
    auto& proxy = ui::UINavigationBar::appearance();
    // One appearance serves all three bar states, so the bar keeps its look when content scrolls
    // beneath it or its height is compact.
    proxy.scrollEdgeAppearance = appearance;
    proxy.compactAppearance = appearance;
    proxy.standardAppearance = appearance;
    proxy.backgroundColor = lumaform::uiColor(13);
    proxy.tintColor = lumaform::uiColor(0);

    // Checked before the model is built, because the request is moved into the context below and
    // is not usable here afterwards.
    auto request = extension::extensionContext(*this);
    if (!request) {
        std::cerr << "Fatal error: Unable to start share extension without extensionContext" << std::endl;
        std::abort();
    }
    auto model = std::make_shared<CvdropViewModel>(ExtensionContext::make(std::move(request)));
    // The view is created without arguments and finds its model through the environment, so
    // leaving out environmentObject would leave it with none.
    auto screen = views::UIHostingController::make(views::Node(CvdropView{}).environmentObject(model));
    setViewControllers({screen}, false);
}

}  // namespace kestrova::cvdrop
