/*
 * Sends each URL to the handler registered for its lower-cased scheme and keeps a list of what was
 * asked for. Methods that run a callback copy it under the mutex and call it after unlocking, so a
 * callback may use the opener again without deadlock. The browser hand-off keeps its state outside
 * the object: a process-wide notice with its own mutex, and a per-thread count of callers that do
 * their own telling.
 */
#include "platform/foundation/URLOpener.h"
#include "platform/foundation/ShownAddress.h"
#include "platform/foundation/Spawn.h"
#include "platform/foundation/TextCase.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>

namespace foundation {

namespace {

// A count rather than a flag, so nested NamedByCaller objects keep the line silent until the
// outermost one is gone.
thread_local int namedByCallers = 0;

std::mutex handOffMutex;
// Read and replaced only with handOffMutex held.
std::function<void(const URL&)>& handOffNotice() {
    static std::function<void(const URL&)> notice;
    return notice;
}

// The first variable that is set and not empty wins, in the order listed; an empty result means no
// browser is configured.
std::string configuredBrowser() {
    for (const char* name : {"KESTROVA_BROWSER", "BROWSER"}) {
        if (const char* value = std::getenv(name); value && *value) {
            // $BROWSER may list several commands separated by ':'; the first is used.
            std::string text(value);
            // "a:b" gives "a"; without a colon, find returns npos and the whole text is kept.
            return text.substr(0, text.find(':'));
        }
    }
    return {};
}

// The URL goes to the browser as one argument, never through a shell; the terminal's line names
// it with its credentials masked (a page opened with a token stays on screen and in logs).
void openInBrowser(const URL& url) {
    const std::string browser = configuredBrowser();
    if (browser.empty()) {
        // Silences both the notice and the default line. A browser that fails to start is still
        // reported below.
        if (namedByCallers != 0) return;
        std::function<void(const URL&)> notice;
        {
            std::lock_guard lock(handOffMutex);
            // Copied so that it runs unlocked; a notice may then replace itself.
            notice = handOffNotice();
        }
        if (notice) notice(url);
        else std::fprintf(stderr, "kestrova: open %s\n", shownAddress(url).c_str());
        return;
    }
    if (!spawnDetached(browser, url.absoluteString())) {
        std::fprintf(stderr, "kestrova: cannot start %s; open %s\n", browser.c_str(), shownAddress(url).c_str());
    }
}

}  // namespace

void URLOpener::setBrowserHandOffNotice(std::function<void(const URL&)> notice) {
    std::lock_guard lock(handOffMutex);
    handOffNotice() = std::move(notice);
}

URLOpener::NamedByCaller::NamedByCaller() { ++namedByCallers; }
URLOpener::NamedByCaller::~NamedByCaller() { --namedByCallers; }

URLOpener& URLOpener::shared() {
    static URLOpener opener;
    return opener;
}

URLOpener::URLOpener() { installBuiltInHandlers(); }

// The browser notice and the per-thread count are not part of the object and stay as they are.
void URLOpener::reset() {
    std::lock_guard lock(mutex_);
    // Must come before the built-in handlers go in: emplace keeps an existing entry, so a replaced
    // "http" handler would otherwise survive.
    handlers_.clear();
    installBuiltInHandlers();
    appHandler_ = nullptr;
    opened_.clear();
    resignFirstResponder_ = nullptr;
    registerForRemoteNotifications_ = nullptr;
    registrations_ = 0;
}

// Under the lock, or in the constructor.
void URLOpener::installBuiltInHandlers() {
    handlers_.emplace("http", [](const URL& url) { openInBrowser(url); });
    handlers_.emplace("https", [](const URL& url) { openInBrowser(url); });
    // Does nothing, yet its presence makes canOpen and open answer true for the settings URL.
    handlers_.emplace("app-settings", [](const URL&) {});
    // Looks up appHandler_ on each call, so a handler set later takes effect at once. It locks
    // mutex_ itself, which works only because open() has released it by then.
    handlers_.emplace(std::string(appScheme), [this](const URL& url) {
        Handler app;
        {
            std::lock_guard lock(mutex_);
            app = appHandler_;
        }
        if (app) app(url);
    });
}

void URLOpener::registerHandler(std::string_view scheme, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[lowercased(scheme)] = std::move(handler);
}

void URLOpener::unregisterHandler(std::string_view scheme) {
    std::lock_guard lock(mutex_);
    handlers_.erase(lowercased(scheme));
}

void URLOpener::setAppURLHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    appHandler_ = std::move(handler);
}

bool URLOpener::canOpen(const URL& url) const {
    auto scheme = url.scheme();
    // A relative reference has no scheme, so no handler can match it.
    if (!scheme) return false;
    std::lock_guard lock(mutex_);
    return handlers_.count(lowercased(*scheme)) > 0;
}

bool URLOpener::open(const URL& url) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the look-up, so a URL that nothing takes is in the list too.
        opened_.push_back(url);
        if (auto scheme = url.scheme()) {
            // A copy, so the handler may unregister or replace itself while it runs.
            if (auto it = handlers_.find(lowercased(*scheme)); it != handlers_.end()) handler = it->second;
        }
    }
    if (!handler) return false;
    handler(url);
    return true;
}

std::vector<URL> URLOpener::openedURLs() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

void URLOpener::clearOpenedURLs() {
    std::lock_guard lock(mutex_);
    opened_.clear();
}

void URLOpener::setResignFirstResponderHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    resignFirstResponder_ = std::move(handler);
}

void URLOpener::resignFirstResponder() {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        handler = resignFirstResponder_;
    }
    if (handler) handler();
}

void URLOpener::setRemoteNotificationRegistrationHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    registerForRemoteNotifications_ = std::move(handler);
}

void URLOpener::registerForRemoteNotifications() {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        // Counted even when no handler is set.
        ++registrations_;
        handler = registerForRemoteNotifications_;
    }
    if (handler) handler();
}

int URLOpener::remoteNotificationRegistrationCount() const {
    std::lock_guard lock(mutex_);
    return registrations_;
}

}  // namespace foundation
