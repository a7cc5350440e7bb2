#pragma once
// The request that started an app extension: the items another app shared, and the one way to
// end it. The principal view controller of the extension reaches it through extensionContext().
#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/extension/NSItemProvider.h"
#include "platform/foundation/NSError.h"

namespace ui {
class UIViewController;
}

namespace extension {

// One shared item: a title and its attachments, in the order the sharing app gave them.
class NSExtensionItem {
public:
    std::optional<std::string> attributedTitle;
    std::optional<std::string> attributedContentText;
    std::optional<std::vector<std::shared_ptr<NSItemProvider>>> attachments;
};

class NSExtensionContext {
public:
    enum class Ending { completed, cancelled };
    // What the host does when the request ends (the system dismisses the extension).
    using EndHandler = std::function<void(Ending ending, const std::optional<foundation::NSError>& error)>;

    // Input items are objects of any class; an NSExtensionItem is held as
    // std::shared_ptr<NSExtensionItem>.
    explicit NSExtensionContext(std::vector<std::any> inputItems, EndHandler onEnd = nullptr);

    const std::vector<std::any>& inputItems() const { return inputItems_; }

    // Ends the request, returning the items to the host app; the completion hears whether the
    // extension had expired (never here). Only the first ending counts; later calls do nothing.
    void completeRequestReturningItems(std::vector<std::any> items, std::function<void(bool expired)> completionHandler);
    void cancelRequestWithError(const foundation::NSError& error);

    bool isEnded() const;
    std::optional<Ending> ending() const;
    // What completeRequestReturningItems handed back.
    std::vector<std::any> returnedItems() const;

private:
    bool end(Ending ending, std::optional<foundation::NSError> error, std::vector<std::any> items);

    std::vector<std::any> inputItems_;
    EndHandler onEnd_;
    mutable std::mutex mutex_;
    std::optional<Ending> ending_;
    std::vector<std::any> returnedItems_;
};

// The item at the index when it is an NSExtensionItem, null otherwise.
std::shared_ptr<NSExtensionItem> extensionItem(const std::any& inputItem);

// The request a view controller serves: the one whose principal controller is the controller or
// one of its ancestors; null for a controller outside any extension request.
std::shared_ptr<NSExtensionContext> extensionContext(const ui::UIViewController& controller);
// Makes the controller the principal controller of the request (the host does it before the
// controller's view loads). The controller holds the request for as long as it lives.
void attachExtensionContext(const std::shared_ptr<ui::UIViewController>& principal,
                            std::shared_ptr<NSExtensionContext> context);
void detachExtensionContext(const ui::UIViewController& principal);

}  // namespace extension
