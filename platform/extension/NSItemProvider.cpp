/*
 * Keeps an ordered list of typed loaders and runs the first one that fits a request on a global
 * dispatch queue. A ready item is stored as a loader that returns it, so loadItem has a single
 * path for both kinds. The list is guarded by the provider's mutex, while the count of loads under
 * way is shared by the whole process.
 */
#include "platform/extension/NSItemProvider.h"

#include <atomic>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/extension/UTType.h"
#include "platform/foundation/FileType.h"

namespace extension {

namespace {
// Atomic because callers' threads raise it while queue threads lower it.
std::atomic<int> pendingLoads{0};
}  // namespace

int NSItemProvider::pendingLoadCount() { return pendingLoads.load(); }

std::shared_ptr<NSItemProvider> NSItemProvider::contentsOfURL(const foundation::URL& fileURL) {
    auto provider = std::make_shared<NSItemProvider>();
    // For a file of type PDF, a request for public.data matches both entries and takes this one,
    // being first; a request for public.url matches only the file-URL entry.
    provider->registerItem(UTTypeForFilenameExtension(foundation::fileTypeExtension(fileURL)), NSSecureCoding(fileURL));
    provider->registerItem(kUTTypeFileURL, NSSecureCoding(fileURL));
    return provider;
}

void NSItemProvider::registerItem(std::string typeIdentifier, Loader loader) {
    std::lock_guard lock(mutex_);
    registrations_.push_back({std::move(typeIdentifier), std::move(loader)});
}

void NSItemProvider::registerItem(std::string typeIdentifier, NSSecureCoding item) {
    // The closure returns a copy of the item, so the same registration can be loaded repeatedly.
    registerItem(std::move(typeIdentifier), Loader([item = std::move(item)] { return item; }));
}

std::vector<std::string> NSItemProvider::registeredTypeIdentifiers() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> identifiers;
    for (const auto& registration : registrations_) identifiers.push_back(registration.typeIdentifier);
    return identifiers;
}

bool NSItemProvider::hasItemConformingToTypeIdentifier(std::string_view typeIdentifier) const {
    std::lock_guard lock(mutex_);
    for (const auto& registration : registrations_) {
        // The registered type comes first: a PNG answers a request for public.image, but an entry
        // registered as public.image does not answer one for public.png.
        if (UTTypeConformsTo(registration.typeIdentifier, typeIdentifier)) return true;
    }
    return false;
}

void NSItemProvider::loadItem(const std::string& typeIdentifier, const std::map<std::string, std::string>& /*options*/,
                              CompletionHandler completionHandler) const {
    // Copied out under the lock so that the loader runs without it. The queued block does not
    // capture the provider, which may therefore be destroyed before the load runs.
    Loader loader;
    {
        std::lock_guard lock(mutex_);
        for (const auto& registration : registrations_) {
            if (UTTypeConformsTo(registration.typeIdentifier, typeIdentifier)) {
                loader = registration.loader;
                break;
            }
        }
    }
    // Raised before the block is queued; otherwise pendingLoadCount could read zero while a load
    // waits to start.
    ++pendingLoads;
    dispatch::DispatchQueue::global(dispatch::QoS::userInitiated)
        .async([loader = std::move(loader), typeIdentifier, completionHandler = std::move(completionHandler)] {
            // Counted down once the handler has returned: whatever it hands on is on its way then.
            struct Done {
                ~Done() { --pendingLoads; }
            } done;
            // Without a handler the loader is not run at all, yet the count still drops as the
            // block ends.
            if (!completionHandler) return;
            if (!loader) {
                completionHandler(std::nullopt,
                                  foundation::NSError(NSItemProviderErrorDomain, NSItemProviderUnavailableCoercionError,
                                                      {{foundation::NSError::debugDescriptionKey,
                                                        "No item conforms to " + typeIdentifier}}));
                return;
            }
            try {
                completionHandler(loader(), std::nullopt);
            } catch (const foundation::NSError& error) {
                // An NSError is passed on with its own domain and code; other standard exceptions
                // are wrapped below and keep only their message.
                completionHandler(std::nullopt, error);
            } catch (const std::exception& error) {
                completionHandler(std::nullopt, foundation::NSError(NSItemProviderErrorDomain,
                                                                    NSItemProviderItemUnavailableError,
                                                                    {{foundation::NSError::debugDescriptionKey,
                                                                      std::string(error.what())}}));
            }
        });
}

}  // namespace extension
