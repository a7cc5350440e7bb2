#pragma once
// One attachment of a share request: the representations another app registered under type
// identifiers, loaded on demand. Loading calls back on a global queue, never on the caller's
// thread, as the system's provider does: whoever loads hops to the queue it needs.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/URL.h"

namespace extension {

// What a representation delivers: an address (a file's, usually), raw bytes, or a text.
using NSSecureCoding = std::variant<foundation::URL, foundation::Data, std::string>;

inline constexpr const char* NSItemProviderErrorDomain = "NSItemProviderErrorDomain";
// The provider has no representation that conforms to the identifier asked for.
inline constexpr std::int64_t NSItemProviderUnavailableCoercionError = -1000;
// The representation could not be produced (a file that went away meanwhile).
inline constexpr std::int64_t NSItemProviderItemUnavailableError = -1000 + 1;

class NSItemProvider {
public:
    // Produces the item, or throws foundation::NSError; runs on the loading queue.
    using Loader = std::function<NSSecureCoding()>;
    using CompletionHandler =
        std::function<void(std::optional<NSSecureCoding> item, std::optional<foundation::NSError> error)>;

    NSItemProvider() = default;
    // A file offered as another app offers it: under the type of its extension, delivering the file's
    // address, and under the file-URL type, delivering the same address.
    static std::shared_ptr<NSItemProvider> contentsOfURL(const foundation::URL& fileURL);

    // Later registrations come after earlier ones; the first that conforms is the one loaded.
    void registerItem(std::string typeIdentifier, Loader loader);
    void registerItem(std::string typeIdentifier, NSSecureCoding item);

    std::vector<std::string> registeredTypeIdentifiers() const;
    // True when a registered type is the identifier or conforms to it.
    bool hasItemConformingToTypeIdentifier(std::string_view typeIdentifier) const;

    // Loads the first representation that conforms to the identifier and calls back on a global
    // queue with the item or an error (NSItemProviderErrorDomain). No options are understood.
    void loadItem(const std::string& typeIdentifier, const std::map<std::string, std::string>& options,
                  CompletionHandler completionHandler) const;

    // Loads of every provider of the process that have not yet called back: a host that shows the
    // extension to a person waits for them before taking commands.
    static int pendingLoadCount();

private:
    struct Registration {
        std::string typeIdentifier;
        Loader loader;
    };
    mutable std::mutex mutex_;
    std::vector<Registration> registrations_;
};

}  // namespace extension
