/*
 * Carries an extension request to a single ending and records which view controller serves it.
 * Completing and cancelling share one path, where the first caller to take the mutex fixes the
 * outcome and the returned items, then runs the host's handler. A separate process-wide registry,
 * under its own mutex, maps controllers to contexts, and a lookup climbs the parent chain from the
 * given controller.
 */
#include "platform/extension/NSExtensionContext.h"

#include <map>

#include "platform/ui/UIViewController.h"

namespace extension {

NSExtensionContext::NSExtensionContext(std::vector<std::any> inputItems, EndHandler onEnd)
    : inputItems_(std::move(inputItems)), onEnd_(std::move(onEnd)) {}

bool NSExtensionContext::end(Ending ending, std::optional<foundation::NSError> error, std::vector<std::any> items) {
    {
        std::lock_guard lock(mutex_);
        if (ending_) return false;
        ending_ = ending;
        returnedItems_ = std::move(items);
    }
    // Called with the mutex released, so the handler can query this context without deadlocking
    // and sees the ending already set.
    if (onEnd_) onEnd_(ending, error);
    return true;
}

void NSExtensionContext::completeRequestReturningItems(std::vector<std::any> items,
                                                       std::function<void(bool expired)> completionHandler) {
    // The host's handler has returned before completionHandler runs; if the request had already
    // ended, completionHandler is not called at all.
    if (end(Ending::completed, std::nullopt, std::move(items)) && completionHandler) completionHandler(false);
}

void NSExtensionContext::cancelRequestWithError(const foundation::NSError& error) { end(Ending::cancelled, error, {}); }

bool NSExtensionContext::isEnded() const {
    std::lock_guard lock(mutex_);
    return ending_.has_value();
}

std::optional<NSExtensionContext::Ending> NSExtensionContext::ending() const {
    std::lock_guard lock(mutex_);
    return ending_;
}

std::vector<std::any> NSExtensionContext::returnedItems() const {
    std::lock_guard lock(mutex_);
    return returnedItems_;
}

std::shared_ptr<NSExtensionItem> extensionItem(const std::any& inputItem) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing. The stored
    // type must match exactly: a shared_ptr to another class does not count.
    const auto* item = std::any_cast<std::shared_ptr<NSExtensionItem>>(&inputItem);
    return item ? *item : nullptr;
}

namespace {
struct Attachment {
    // Weak, so registration does not keep the controller alive; the context is held strongly until
    // its entry is erased or replaced.
    std::weak_ptr<ui::UIViewController> principal;
    std::shared_ptr<NSExtensionContext> context;
};
std::mutex registryMutex;
std::map<const ui::UIViewController*, Attachment>& registry() {
    static std::map<const ui::UIViewController*, Attachment> attached;
    return attached;
}
}  // namespace

void attachExtensionContext(const std::shared_ptr<ui::UIViewController>& principal,
                            std::shared_ptr<NSExtensionContext> context) {
    std::lock_guard lock(registryMutex);
    auto& attached = registry();
    // Entries of controllers that are gone would otherwise answer for a new one at the same address.
    for (auto it = attached.begin(); it != attached.end();) {
        it = it->second.principal.expired() ? attached.erase(it) : std::next(it);
    }
    attached[principal.get()] = {principal, std::move(context)};
}

void detachExtensionContext(const ui::UIViewController& principal) {
    std::lock_guard lock(registryMutex);
    registry().erase(&principal);
}

std::shared_ptr<NSExtensionContext> extensionContext(const ui::UIViewController& controller) {
    std::lock_guard lock(registryMutex);
    const auto& attached = registry();
    const ui::UIViewController* current = &controller;
    std::shared_ptr<ui::UIViewController> holder;  // keeps each ancestor alive while it is looked at
    // The nearest attachment wins: a child with its own request hides the one attached to its
    // ancestor.
    while (current) {
        if (auto it = attached.find(current); it != attached.end() && !it->second.principal.expired())
            return it->second.context;
        holder = current->parent();
        current = holder.get();
    }
    return nullptr;
}

}  // namespace extension
