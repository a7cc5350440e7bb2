#pragma once
// The cookie store of an app group, shared by the programs that use the group: persisted as
// one file in the group's folder. Every change locks the file, reloads it, applies the change
// and replaces the file atomically, so two programs writing at once lose nothing; every read
// reloads the file first when another program has replaced it.
//
// Session cookies (no Expires or Max-Age) are persisted too: the web session must be shared
// by both programs. Expired cookies are dropped on the next write.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/Cookie.h"
#include "platform/http/HTTPHeaders.h"

namespace http {

class CookieStore {
public:
    explicit CookieStore(std::filesystem::path file);

    // The store of the app group (KESTROVA_HOME's folder of that group); the same object for
    // the same file during the life of the process.
    static std::shared_ptr<CookieStore> sharedForGroup(std::string_view groupIdentifier);

    // Stores the cookies of an answer's Set-Cookie headers received from the URL.
    void storeCookies(const HTTPHeaders& responseHeaders, const foundation::URL& url);
    void setCookie(const Cookie& cookie);
    void deleteCookie(const Cookie& cookie);  // by name, domain and path
    void deleteAll();

    // Unexpired cookies for a request to the URL, longer paths first.
    std::vector<Cookie> cookies(const foundation::URL& url);
    std::vector<Cookie> allCookies();
    // The Cookie header value for the URL, or nothing when no cookie matches.
    std::optional<std::string> cookieHeader(const foundation::URL& url);

    const std::filesystem::path& file() const { return file_; }

private:
    template <class Mutation>
    void modify(Mutation&& mutation);
    void reloadIfChanged();  // expects mutex_ held
    void writeFile();        // expects mutex_ and the file lock held

    std::filesystem::path file_;
    std::mutex mutex_;
    std::vector<Cookie> cookies_;
    std::string content_;  // the file as last read or written
    bool loaded_ = false;
};

}  // namespace http
