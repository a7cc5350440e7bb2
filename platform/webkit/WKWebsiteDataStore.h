#pragma once
// Website data of web views: their cookies. The default store is persistent and shared by every
// web view of the programs (a cookie file under KESTROVA_HOME, apart from the app group's store,
// from which screens copy the cookies they want pages to see); a non-persistent store keeps its
// cookies for its own life only, for private browsing.
#include <functional>
#include <memory>
#include <vector>

#include "platform/http/Cookie.h"
#include "platform/http/CookieStore.h"

namespace webkit {

class WKHTTPCookieStore {
public:
    explicit WKHTTPCookieStore(std::shared_ptr<http::CookieStore> store) : store_(std::move(store)) {}

    // Applied at once; the completion, when given, runs later on the main queue.
    void setCookie(const http::Cookie& cookie, std::function<void()> completion = nullptr);
    void deleteCookie(const http::Cookie& cookie, std::function<void()> completion = nullptr);
    // Every unexpired cookie, handed over on the main queue.
    void getAllCookies(std::function<void(std::vector<http::Cookie>)> completion) const;

    // The HTTP layer's store the web view's requests read and write.
    const std::shared_ptr<http::CookieStore>& store() const { return store_; }

private:
    std::shared_ptr<http::CookieStore> store_;
};

class WKWebsiteDataStore {
public:
    // The persistent store of the current KESTROVA_HOME; the same object for the same folder.
    static std::shared_ptr<WKWebsiteDataStore> defaultDataStore();
    // A new private store; its cookie file is removed when the store goes away.
    static std::shared_ptr<WKWebsiteDataStore> nonPersistentDataStore();

    ~WKWebsiteDataStore();
    WKWebsiteDataStore(const WKWebsiteDataStore&) = delete;
    WKWebsiteDataStore& operator=(const WKWebsiteDataStore&) = delete;

    bool isPersistent() const { return persistent_; }
    WKHTTPCookieStore& httpCookieStore() { return cookies_; }
    const WKHTTPCookieStore& httpCookieStore() const { return cookies_; }

private:
    WKWebsiteDataStore(std::shared_ptr<http::CookieStore> store, bool persistent);

    WKHTTPCookieStore cookies_;
    bool persistent_;
};

}  // namespace webkit
