/*
 * Keeps cookies in memory and in a text file that several programs may share. Each change goes
 * through modify, which takes the mutex and then the file lock, rereads the file, applies the
 * change and writes everything back. Lookups take the mutex and reread the file, without the file
 * lock, relying on writes that replace the file atomically. The bytes last read or written are
 * remembered, so an unchanged file is not parsed again. The reload and write helpers expect their
 * caller to hold the mutex.
 */
#include "platform/http/CookieStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/FileLock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"

namespace http {

namespace {

// Must be the file's first line; a file that starts otherwise loads as empty, and the next change
// overwrites it.
constexpr const char* kHeader = "kestrova-cookies 1";

// Fractions of a second are dropped, so cookies created within one second compare as equally old
// once reloaded.
std::int64_t toSeconds(CookieClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

CookieClock::time_point fromSeconds(std::int64_t s) { return CookieClock::time_point(std::chrono::seconds(s)); }

// One line of ten tab-separated fields, in the order deserialise expects; flags are written as 1
// or 0, and "-" stands for a session cookie's missing expiry.
std::string serialise(const Cookie& c) {
    std::ostringstream out;
    out << c.name << '\t' << c.value << '\t' << c.domain << '\t' << c.path << '\t'
        << (c.expires ? std::to_string(toSeconds(*c.expires)) : "-") << '\t' << c.hostOnly << '\t' << c.secure << '\t'
        << c.httpOnly << '\t' << c.sameSite << '\t' << toSeconds(c.created);
    return out.str();
}

std::optional<Cookie> deserialise(const std::string& line) {
    std::vector<std::string> f;
    std::size_t pos = 0;
    while (true) {
        const auto tab = line.find('\t', pos);
        // Empty fields are kept, so a cookie without a SameSite value still counts ten.
        f.push_back(line.substr(pos, tab == std::string::npos ? std::string::npos : tab - pos));
        if (tab == std::string::npos) break;
        pos = tab + 1;
    }
    if (f.size() != 10) return std::nullopt;
    try {
        Cookie c;
        c.name = f[0];
        c.value = f[1];
        c.domain = f[2];
        c.path = f[3];
        if (f[4] != "-") c.expires = fromSeconds(std::stoll(f[4]));
        c.hostOnly = f[5] == "1";
        c.secure = f[6] == "1";
        c.httpOnly = f[7] == "1";
        c.sameSite = f[8];
        c.created = fromSeconds(std::stoll(f[9]));
        return c;
    } catch (const std::exception&) {
        // A number that cannot be read costs this one line, not the whole file.
        return std::nullopt;
    }
}

// The key under which one cookie replaces another. The host-only flag is not part of it, so a
// host-only cookie and a domain cookie with the same three fields displace each other.
bool sameIdentity(const Cookie& a, const Cookie& b) {
    return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

}  // namespace

CookieStore::CookieStore(std::filesystem::path file) : file_(std::move(file)) {
    std::lock_guard lock(mutex_);
    // A program that ended while it wrote its cookies left the session cookie in a temporary file.
    if (std::filesystem::exists(file_.parent_path())) {
        foundation::FileLock fileLock(file_.string() + ".lock");
        // Done only under the lock, since the temporary file might otherwise belong to another
        // program's write in progress.
        if (fileLock.held()) foundation::removeInterruptedWrites(file_);
    }
    reloadIfChanged();
}

std::shared_ptr<CookieStore> CookieStore::sharedForGroup(std::string_view groupIdentifier) {
    static std::mutex registryMutex;
    static std::map<std::filesystem::path, std::weak_ptr<CookieStore>> registry;
    const auto file = foundation::appGroupDirectory(groupIdentifier) / "Cookies.store";
    std::lock_guard lock(registryMutex);
    // Kept alive for the process once handed out, as the platform's shared storage is.
    static std::vector<std::shared_ptr<CookieStore>> keep;
    // One instance per file, so callers within the process share its mutex and its list.
    if (auto existing = registry[file].lock()) return existing;
    auto store = std::make_shared<CookieStore>(file);
    registry[file] = store;
    keep.push_back(store);
    return store;
}

void CookieStore::reloadIfChanged() {
    // The file is small: comparing its bytes is cheaper than trusting coarse timestamps and
    // recycled inode numbers to tell another program's write apart.
    std::string content;
    if (int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
    }
    // The loaded flag makes the first call parse even when the content is empty. A missing or
    // unreadable file also reads as empty and so clears the list.
    if (loaded_ && content == content_) return;
    std::vector<Cookie> loaded;
    std::istringstream in(content);
    std::string line;
    if (std::getline(in, line) && line == kHeader) {
        while (std::getline(in, line)) {
            if (auto c = deserialise(line)) loaded.push_back(std::move(*c));
        }
    }
    cookies_ = std::move(loaded);
    content_ = std::move(content);
    loaded_ = true;
}

void CookieStore::writeFile() {
    // Answers store cookies on the session's queues: a folder that cannot be made (removed under
    // the program, a full disk) is a failed write like any other, never an exception there.
    std::error_code ignored;
    std::filesystem::create_directories(file_.parent_path(), ignored);
    std::string content = std::string(kHeader) + "\n";
    const auto now = CookieClock::now();
    for (const auto& c : cookies_) {
        // Expired cookies are left out of the file but may stay in memory, which is why the
        // lookups check expiry themselves.
        if (!c.isExpired(now)) content += serialise(c) + "\n";
    }
    try {
        foundation::writeFileAtomically(file_, content);
    } catch (const foundation::FileError&) {
        // The change is still in memory at this point; the forced reload at the next access
        // replaces it with what the file holds.
        loaded_ = false;  // reread what is really there next time
        return;
    }
    content_ = std::move(content);
}

template <class Mutation>
void CookieStore::modify(Mutation&& mutation) {
    std::lock_guard lock(mutex_);
    std::error_code ignored;
    // The lock file lies in the same folder, so the folder has to exist before the lock is taken.
    std::filesystem::create_directories(file_.parent_path(), ignored);
    foundation::FileLock fileLock(file_.string() + ".lock");
    // Another program of the group that ended mid-write may have left one since this one started.
    if (fileLock.held()) foundation::removeInterruptedWrites(file_);
    // Rereading under the lock brings in what other programs stored; without it, writing the whole
    // list back would undo their changes.
    reloadIfChanged();
    mutation(cookies_);
    writeFile();
}

void CookieStore::storeCookies(const HTTPHeaders& responseHeaders, const foundation::URL& url) {
    const auto now = CookieClock::now();
    std::vector<Cookie> parsed;
    for (const auto& header : responseHeaders.values("Set-Cookie")) {
        if (auto c = Cookie::parse(header, url, now)) parsed.push_back(std::move(*c));
    }
    // Answers that set no usable cookie cost neither a lock nor a write.
    if (parsed.empty()) return;
    // All cookies of one answer go into a single write, and when two share an identity the later
    // one wins.
    modify([&](std::vector<Cookie>& cookies) {
        for (auto& c : parsed) {
            auto it = std::find_if(cookies.begin(), cookies.end(), [&](const Cookie& e) { return sameIdentity(e, c); });
            if (it != cookies.end()) {
                c.created = it->created;  // a replaced cookie keeps its place in the order
                *it = c;
            } else {
                cookies.push_back(c);
            }
        }
        // Runs after the replacement, so a cookie sent with Max-Age=0 first takes the place of the
        // stored one and is then removed with it.
        cookies.erase(std::remove_if(cookies.begin(), cookies.end(), [&](const Cookie& e) { return e.isExpired(now); }),
                      cookies.end());
    });
}

// Stores the cookie as given: unlike storeCookies, a replacement brings its own creation time and
// may therefore move in the sending order.
void CookieStore::setCookie(const Cookie& cookie) {
    modify([&](std::vector<Cookie>& cookies) {
        auto it = std::find_if(cookies.begin(), cookies.end(), [&](const Cookie& e) { return sameIdentity(e, cookie); });
        if (it != cookies.end()) *it = cookie;
        else cookies.push_back(cookie);
    });
}

void CookieStore::deleteCookie(const Cookie& cookie) {
    modify([&](std::vector<Cookie>& cookies) {
        // Name, domain and path decide; the value and the other attributes of the given cookie are
        // ignored.
        cookies.erase(std::remove_if(cookies.begin(), cookies.end(), [&](const Cookie& e) { return sameIdentity(e, cookie); }),
                      cookies.end());
    });
}

void CookieStore::deleteAll() {
    modify([](std::vector<Cookie>& cookies) { cookies.clear(); });
}

std::vector<Cookie> CookieStore::cookies(const foundation::URL& url) {
    std::vector<Cookie> out;
    const auto now = CookieClock::now();
    {
        std::lock_guard lock(mutex_);
        reloadIfChanged();
        for (const auto& c : cookies_) {
            if (!c.isExpired(now) && c.matches(url)) out.push_back(c);
        }
    }
    // Longer paths go first, so a cookie for "/docs" precedes one for "/"; among equal lengths the
    // older goes first, and full ties keep their stored order. The sort works on copies, so the
    // mutex is already released.
    std::stable_sort(out.begin(), out.end(), [](const Cookie& a, const Cookie& b) {
        if (a.path.size() != b.path.size()) return a.path.size() > b.path.size();
        return a.created < b.created;
    });
    return out;
}

// Returns the unexpired cookies of all hosts in stored order, without the sorting done for a
// request.
std::vector<Cookie> CookieStore::allCookies() {
    std::lock_guard lock(mutex_);
    reloadIfChanged();
    std::vector<Cookie> out;
    const auto now = CookieClock::now();
    for (const auto& c : cookies_) {
        if (!c.isExpired(now)) out.push_back(c);
    }
    return out;
}

// Joins the matches as "a=1; b=2". No match gives nothing rather than an empty text, so the caller
// can leave the header out.
std::optional<std::string> CookieStore::cookieHeader(const foundation::URL& url) {
    const auto matching = cookies(url);
    if (matching.empty()) return std::nullopt;
    std::string header;
    for (const auto& c : matching) {
        if (!header.empty()) header += "; ";
        header += c.name + "=" + c.value;
    }
    return header;
}

}  // namespace http
