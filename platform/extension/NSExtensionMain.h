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
#include <string>
#include <vector>

#include "platform/extension/NSExtensionContext.h"

namespace ui {
class UIViewController;
}

namespace extension {

using PrincipalClass = std::function<std::shared_ptr<ui::UIViewController>()>;

// The runtime's view controller classes by their plain name, as an extension's manifest names its
// principal class. A later registration under the same name replaces the earlier one.
void registerPrincipalClass(const std::string& name, PrincipalClass make);
// Null when no class of that name was registered.
PrincipalClass principalClassNamed(const std::string& name);

struct NSExtensionMainArguments {
    // The extension's principal class; when empty, the class registered under the name that the
    // main bundle's Info.json gives as "NSExtension" / "NSExtensionPrincipalClass".
    PrincipalClass makePrincipal;
    // The request's input items (std::shared_ptr<NSExtensionItem> for an extension item).
    std::vector<std::any> inputItems;
    // As for UIApplicationMain: by default the main queue's run loop until stopped.
    std::function<void()> runLoop;
    NSExtensionContext::EndHandler requestDidEnd;
};

// Runs the request, then returns 0 when the run loop returns; 1, with a message on standard error,
// when there is no principal class to start.
int NSExtensionMain(int argc, char** argv, NSExtensionMainArguments arguments);

}  // namespace extension
