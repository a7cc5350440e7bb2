/*
 * Turns the system's share request into two closures: one ends it, the other looks up the shared
 * attachment afresh at each call.
 */
#include "share-extension/ExtensionContext.h"

namespace kestrova::cvdrop {

ExtensionContext ExtensionContext::make(std::shared_ptr<extension::NSExtensionContext> context) {
    ExtensionContext value;
    value.completeRequest = [context] { context->completeRequestReturningItems({}, nullptr); };
    value.retreiveItem = [context]() -> std::shared_ptr<extension::NSItemProvider> {
        const auto& items = context->inputItems();
        if (items.empty()) return nullptr;
        const auto item = extension::extensionItem(items.front());
        // The order matters: front() needs attachments that exist and are not empty.
        if (!item || !item->attachments || item->attachments->empty()) return nullptr;
        return item->attachments->front();
    };
    return value;
}

}  // namespace kestrova::cvdrop
