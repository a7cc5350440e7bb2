#pragma once
// What the extension needs of the system's share request: the shared item, and the way to end the
// request. Both closures hold the request itself.
#include <functional>
#include <memory>

#include "platform/extension/NSExtensionContext.h"
#include "platform/extension/NSItemProvider.h"

namespace kestrova::cvdrop {

struct ExtensionContext {
    // Ends the request without returning items; the system then dismisses the extension.
    std::function<void()> completeRequest;
    // The first attachment of the first input item, or nothing (no input item, a first input
    // item of another class, no attachment). Further items and attachments are ignored.
    std::function<std::shared_ptr<extension::NSItemProvider>()> retreiveItem;

    static ExtensionContext make(std::shared_ptr<extension::NSExtensionContext> context);
};

}  // namespace kestrova::cvdrop
