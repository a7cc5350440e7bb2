#pragma once
// The entry of an app extension. The system starts the extension's process for one request: it
// creates the request's context with the shared items, creates the principal view controller,
// makes the context that controller's extensionContext before its view loads, and shows it in a
// window of its own. The request ends when the extension completes or cancels it; the host hears
// of it through `requestDidEnd` (a program ends its process there, as the system dismisses the
// extension).
#include <any>
#include <functional>
#include <memory>
#include <vector>

#include "platform/extension/NSExtensionContext.h"

namespace ui {
class UIViewController;
}

namespace extension {

struct NSExtensionMainArguments {
    // The extension's principal class.
    std::function<std::shared_ptr<ui::UIViewController>()> makePrincipal;
    // The request's input items (std::shared_ptr<NSExtensionItem> for an extension item).
    std::vector<std::any> inputItems;
    // As for UIApplicationMain: by default the main queue's run loop until stopped.
    std::function<void()> runLoop;
    NSExtensionContext::EndHandler requestDidEnd;
};

// Runs the request, then returns 0 when the run loop returns.
int NSExtensionMain(int argc, char** argv, NSExtensionMainArguments arguments);

}  // namespace extension
