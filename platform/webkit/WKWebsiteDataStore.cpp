/*
 * Keeps the cookies of web views in files inside one folder under the Kestrova home. The default
 * store is cached by file path for the rest of the process, while each private store gets a file
 * with a random name that its destructor deletes. Cookie reads and writes go to the HTTP layer's
 * store before the call returns, and only the completions wait for the main queue.
 */
#include "platform/webkit/WKWebsiteDataStore.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <system_error>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UUID.h"

namespace webkit {

namespace {

// Owner-only: the folder holds session cookies.
std::filesystem::path webKitDirectory() {
    auto dir = foundation::kestrovaHome() / "WebKit";
    std::error_code ec;
    // A folder that already exists is no error, and the mode is set again on each call, so one
    // created earlier with wider rights is narrowed too.
    std::filesystem::create_directories(dir, ec);
    ::chmod(dir.c_str(), 0700);
    return dir;
}

void deliverOnMain(std::function<void()> work) {
    // An empty function is dropped here, which lets setCookie and deleteCookie pass their default
    // null completion straight on.
    if (work) dispatch::DispatchQueue::main().async(std::move(work));
}

}  // namespace

void WKHTTPCookieStore::setCookie(const http::Cookie& cookie, std::function<void()> completion) {
    store_->setCookie(cookie);
    deliverOnMain(std::move(completion));
}

void WKHTTPCookieStore::deleteCookie(const http::Cookie& cookie, std::function<void()> completion) {
    store_->deleteCookie(cookie);
    deliverOnMain(std::move(completion));
}

void WKHTTPCookieStore::getAllCookies(std::function<void(std::vector<http::Cookie>)> completion) const {
    if (!completion) return;
    // The cookies are read now and kept in the closure, so a change made before the main queue
    // gets to it does not show in the result.
    deliverOnMain([all = store_->allCookies(), completion = std::move(completion)] { completion(all); });
}

WKWebsiteDataStore::WKWebsiteDataStore(std::shared_ptr<http::CookieStore> store, bool persistent)
    : cookies_(std::move(store)), persistent_(persistent) {}

WKWebsiteDataStore::~WKWebsiteDataStore() {
    if (persistent_) return;
    std::error_code ec;
    // The member cookies_ is destroyed only after this body, so its path can still be read for
    // both removals.
    const auto& file = cookies_.store()->file();
    std::filesystem::remove(file, ec);
    std::filesystem::remove(file.string() + ".lock", ec);
}

std::shared_ptr<WKWebsiteDataStore> WKWebsiteDataStore::defaultDataStore() {
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::shared_ptr<WKWebsiteDataStore>> stores;
    const auto file = webKitDirectory() / "Cookies.store";
    std::lock_guard lock(mutex);
    // A new path yields a null entry, filled below under the same lock, so two threads asking at
    // once get the same object.
    auto& store = stores[file];
    // The constructor is private, so std::make_shared could not call it.
    if (!store) store.reset(new WKWebsiteDataStore(std::make_shared<http::CookieStore>(file), true));
    return store;
}

std::shared_ptr<WKWebsiteDataStore> WKWebsiteDataStore::nonPersistentDataStore() {
    const auto file = webKitDirectory() / ("Private-" + foundation::UUID::random().uuidString() + ".store");
    return std::shared_ptr<WKWebsiteDataStore>(new WKWebsiteDataStore(std::make_shared<http::CookieStore>(file), false));
}

}  // namespace webkit
