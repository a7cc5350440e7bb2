/*
 * Keeps property-list values by key in a SQLite table, one row per key, and converts them to the
 * type a caller asks for. A factory opens the store, or shares one already open at the same path,
 * and the operations then go through Impl::run, which reopens a closed database and replaces a
 * damaged file before trying once more. The typed getters are built on object(), which queries the
 * table on each call, so writes by other processes are seen. Each store's mutex covers one
 * operation at a time, and a separate mutex guards the registry of open stores.
 */
#include "platform/foundation/UserDefaults.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"

namespace foundation {
namespace fs = std::filesystem;

namespace {

// The low byte of an extended result code is its primary code: SQLITE_CORRUPT_INDEX is 779, and
// 779 & 0xff is 11, SQLITE_CORRUPT.
bool isCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Keeps a statement for the length of one call.
class Statement {
public:
    // When preparing fails, stmt_ stays null and finalizing it does nothing; callers check
    // prepareResult() before they bind or step.
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    int prepareResult() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }
    void bindText(int index, std::string_view text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive this call.
        // Parameter numbers start at 1.
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bindBlob(int index, std::string_view bytes) {
        sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    // The view points into SQLite's own memory and ends with the next step or the finalize, so
    // callers decode or copy it first. A blob of no bytes comes back as a null pointer, read here
    // as an empty view.
    std::string_view columnBytes(int column) const {
        const void* p = sqlite3_column_blob(stmt_, column);
        const int n = sqlite3_column_bytes(stmt_, column);
        return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string_view();
    }
    std::string_view columnText(int column) const {
        // Text is asked for before its size, because the call may convert the value and the size
        // must be that of the converted text.
        const unsigned char* p = sqlite3_column_text(stmt_, column);
        const int n = sqlite3_column_bytes(stmt_, column);
        return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string_view();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

// Reads a number at the front and ignores what follows: " 42abc" gives 42 and "3.9" gives 3.
// from_chars takes neither white space nor "+", so both are skipped first. No digits, or a number
// too large for 64 bits, gives nullopt.
std::optional<std::int64_t> leadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (ec != std::errc()) return std::nullopt;
    return value;
}

std::string lowercase(std::string_view text) {
    std::string out(text);
    // Taking unsigned char matters: tolower is undefined for negative values other than EOF.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string numberText(double value) {
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string();
}

void report(const fs::path& file, const std::string& what) {
    std::fprintf(stderr, "kestrova: user defaults %s: %s\n", file.c_str(), what.c_str());
}

}  // namespace

// One connection and its file. The functions here do not lock; the public methods hold the mutex
// around run(), and a factory calls open() before anyone else can reach the object.
struct UserDefaults::Impl {
    fs::path file;
    sqlite3* db = nullptr;
    mutable std::mutex mutex;

    ~Impl() { close(); }

    void close() {
        if (db) sqlite3_close_v2(db);
        // A null db is what tells run() to open the store again.
        db = nullptr;
    }

    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // Opens the database and checks that it is whole; any other failure leaves db closed.
    int openOnce() {
        close();
        int rc = sqlite3_open_v2(file.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite can hand back a connection even when opening fails, and it still has to be
            // closed.
            close();
            return rc;
        }
        // Waits up to 10 seconds for another connection's lock. Set before the first statement,
        // since changing the journal mode can meet a lock as well.
        sqlite3_busy_timeout(db, 10000);
        rc = exec("PRAGMA journal_mode=WAL");
        // With a write-ahead log, NORMAL does not sync at each commit: a power loss may undo the
        // latest writes but leaves the database consistent.
        if (rc == SQLITE_OK) rc = exec("PRAGMA synchronous=NORMAL");
        if (rc == SQLITE_OK)
            rc = exec("CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL)");
        // The check lives in this block so that its statement is finalized before close() below.
        if (rc == SQLITE_OK) {
            Statement check(db, "PRAGMA quick_check");
            rc = check.prepareResult();
            if (rc == SQLITE_OK) {
                rc = sqlite3_step(check.get());
                // A whole database answers with the single row "ok". Other text describes damage
                // and becomes SQLITE_CORRUPT, which makes open() replace the file.
                if (rc == SQLITE_ROW) rc = check.columnText(0) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
                else if (rc == SQLITE_DONE) rc = SQLITE_OK;
            }
        }
        if (rc != SQLITE_OK) close();
        return rc;
    }

    // The damaged file is kept beside the new one for inspection, replacing any earlier copy.
    void replaceCorruptStore(int rc) {
        // The connection must let go of the file before it is moved.
        close();
        fs::path aside = file;
        aside += ".corrupt";
        report(file, std::string("store is unreadable (") + sqlite3_errstr(rc) + "); moved to " + aside.string() +
                         " and started afresh");
        std::error_code ec;
        fs::rename(file, aside, ec);
        // If the move fails the damaged file is deleted, or the next open would meet the same
        // damage.
        if (ec) fs::remove(file, ec);
        // These side files belong to the old database; left in place, they could be taken for the
        // new one's log. A missing one is no error.
        for (const char* suffix : {"-wal", "-shm"}) {
            fs::path side = file;
            side += suffix;
            fs::remove(side, ec);
        }
    }

    bool open() {
        int rc = openOnce();
        if (isCorruption(rc)) {
            replaceCorruptStore(rc);
            // One replacement only: a second failure is reported and returned, not retried.
            rc = openOnce();
        }
        if (rc != SQLITE_OK) report(file, std::string("cannot open store: ") + sqlite3_errstr(rc));
        return rc == SQLITE_OK;
    }

    // Runs one operation; a store found damaged meanwhile is replaced and the operation run again.
    template <class Op>
    int run(Op&& op) {
        // After a failed open db is null, so each later operation tries to open the store again.
        if (!db && !open()) return SQLITE_CANTOPEN;
        int rc = op();
        if (isCorruption(rc)) {
            replaceCorruptStore(rc);
            if (!open()) return SQLITE_CANTOPEN;
            // The second run works on an empty store: a write lands in it and a read finds
            // nothing. An operation may thus run twice and must clear its results at the start.
            rc = op();
        }
        // The public methods drop the returned code, so a failed write shows only in this line.
        if (rc != SQLITE_OK) report(file, std::string("operation failed: ") + sqlite3_errstr(rc));
        return rc;
    }

    std::optional<PropertyList> decode(std::string_view key, std::string_view bytes) const {
        auto value = PropertyList::deserialize(bytes);
        // Only this entry counts as absent; the rest of the store stays readable, and nothing is
        // deleted here.
        if (!value) report(file, "entry \"" + std::string(key) + "\" is unreadable; read as absent");
        return value;
    }
};

namespace {

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
// Weak pointers let a store close when its last user drops it. The expired slot stays and is
// filled again when the same path is next asked for.
std::unordered_map<std::string, std::weak_ptr<UserDefaults>>& registry() {
    static std::unordered_map<std::string, std::weak_ptr<UserDefaults>> r;
    return r;
}

}  // namespace

UserDefaults::UserDefaults(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
UserDefaults::~UserDefaults() = default;

std::shared_ptr<UserDefaults> UserDefaults::atPath(const fs::path& file) {
    // Makes different spellings of a path share one store: "/a/x/../b" and "/a/b" both become
    // "/a/b". This works on the text alone, so symbolic links are not followed.
    const fs::path absolute = fs::absolute(file).lexically_normal();
    // Held until the new store is registered, so two threads asking for one path cannot both open
    // it.
    std::lock_guard lock(registryMutex());
    auto& slot = registry()[absolute.string()];
    if (auto existing = slot.lock()) return existing;
    std::error_code ec;
    // The error is not looked at, because a missing directory makes the open below fail.
    fs::create_directories(absolute.parent_path(), ec);
    auto impl = std::make_unique<Impl>();
    impl->file = absolute;
    if (!impl->open()) return nullptr;
    std::shared_ptr<UserDefaults> defaults(new UserDefaults(std::move(impl)));
    slot = defaults;
    return defaults;
}

// Not registered, so each call gives a separate, empty store.
std::shared_ptr<UserDefaults> UserDefaults::inMemory() {
    auto impl = std::make_unique<Impl>();
    impl->file = ":memory:";
    if (!impl->open()) return nullptr;
    return std::shared_ptr<UserDefaults>(new UserDefaults(std::move(impl)));
}

std::shared_ptr<UserDefaults> UserDefaults::suite(std::string_view suiteName) {
    // The name becomes part of a file name, so a "/" is refused, as are the two directory names.
    if (suiteName.empty() || suiteName.find('/') != std::string_view::npos || suiteName == "." || suiteName == "..")
        return nullptr;
    const std::string file = std::string(suiteName) + ".defaults.sqlite";
    try {
        if (suiteName.starts_with("group.")) return atPath(appGroupDirectory(suiteName) / "Preferences" / file);
        return atPath(kestrovaHome() / "preferences" / file);
    } catch (const fs::filesystem_error& error) {
        // Path functions such as fs::absolute can throw; callers get a null pointer instead.
        report(fs::path(file), error.what());
        return nullptr;
    }
}

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    auto identifier = Bundle::main().bundleIdentifier();
    // An absent or empty bundle identifier falls back to the executable's name.
    return suite(identifier && !identifier->empty() ? *identifier : Bundle::main().executableName());
}

std::optional<PropertyList> UserDefaults::object(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    std::optional<PropertyList> result;
    impl_->run([&] {
        // Drops what a first run left behind, since run() may call this twice.
        result.reset();
        Statement select(impl_->db, "SELECT value FROM entries WHERE key = ?1");
        if (select.prepareResult() != SQLITE_OK) return select.prepareResult();
        select.bindText(1, key);
        const int rc = sqlite3_step(select.get());
        if (rc == SQLITE_ROW) {
            // Decoded while the statement still lives, because the column's bytes go with it.
            result = impl_->decode(key, select.columnBytes(0));
            return SQLITE_OK;
        }
        // SQLITE_DONE without a row means the key is absent, which is no failure.
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    });
    return result;
}

void UserDefaults::set(const PropertyList& value, std::string_view key) {
    // Serialized before locking, so other threads do not wait for it.
    const std::string bytes = value.serialized();
    std::lock_guard lock(impl_->mutex);
    impl_->run([&] {
        // Insert and update are one statement, so no reader finds the key missing while its value
        // is replaced.
        Statement upsert(impl_->db,
                         "INSERT INTO entries (key, value) VALUES (?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        if (upsert.prepareResult() != SQLITE_OK) return upsert.prepareResult();
        upsert.bindText(1, key);
        upsert.bindBlob(2, bytes);
        const int rc = sqlite3_step(upsert.get());
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    });
}

void UserDefaults::removeObject(std::string_view key) {
    std::lock_guard lock(impl_->mutex);
    impl_->run([&] {
        Statement remove(impl_->db, "DELETE FROM entries WHERE key = ?1");
        if (remove.prepareResult() != SQLITE_OK) return remove.prepareResult();
        remove.bindText(1, key);
        const int rc = sqlite3_step(remove.get());
        // Deleting a key that is not there also ends in SQLITE_DONE and counts as success.
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    });
}

// Reads and deletes an entry in one transaction, so of several threads or processes asking for the
// same key at most one gets the value.
std::optional<PropertyList> UserDefaults::takeObject(std::string_view key) {
    std::lock_guard lock(impl_->mutex);
    std::optional<PropertyList> result;
    impl_->run([&] {
        result.reset();
        // IMMEDIATE takes the write lock before reading, so no other process can take the same entry.
        int rc = impl_->exec("BEGIN IMMEDIATE");
        if (rc != SQLITE_OK) return rc;
        std::optional<std::string> bytes;
        {
            Statement select(impl_->db, "SELECT value FROM entries WHERE key = ?1");
            rc = select.prepareResult();
            if (rc == SQLITE_OK) {
                select.bindText(1, key);
                rc = sqlite3_step(select.get());
                // Copied, because the statement is finalized at the end of this block, while the
                // value is needed after the commit.
                if (rc == SQLITE_ROW) bytes = std::string(select.columnBytes(0));
                rc = (rc == SQLITE_ROW || rc == SQLITE_DONE) ? SQLITE_OK : rc;
            }
        }
        // With no entry found there is nothing to delete, and the empty transaction is simply
        // committed.
        if (rc == SQLITE_OK && bytes) {
            Statement remove(impl_->db, "DELETE FROM entries WHERE key = ?1");
            rc = remove.prepareResult();
            if (rc == SQLITE_OK) {
                remove.bindText(1, key);
                rc = sqlite3_step(remove.get());
                rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
            }
        }
        if (rc == SQLITE_OK) rc = impl_->exec("COMMIT");
        if (rc != SQLITE_OK) {
            // A failed step or commit can leave the transaction open, and the next BEGIN on this
            // connection would then fail. The first error is the one returned.
            impl_->exec("ROLLBACK");
            return rc;
        }
        // Only after the commit, so a value is handed out only once its row is gone. An unreadable
        // entry is removed too and gives nullopt.
        if (bytes) result = impl_->decode(key, *bytes);
        return SQLITE_OK;
    });
    return result;
}

PropertyListDictionary UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(impl_->mutex);
    PropertyListDictionary result;
    impl_->run([&] {
        result.clear();
        Statement select(impl_->db, "SELECT key, value FROM entries");
        if (select.prepareResult() != SQLITE_OK) return select.prepareResult();
        int rc;
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
            const std::string key(select.columnText(0));
            // An entry that cannot be decoded is left out and the others are still returned.
            if (auto value = impl_->decode(key, select.columnBytes(1))) result.insert_or_assign(key, std::move(*value));
        }
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    });
    return result;
}

bool UserDefaults::boolValue(std::string_view key) const {
    auto value = object(key);
    if (!value) return false;
    if (auto b = value->get<bool>()) return *b;
    if (auto i = value->get<std::int64_t>()) return *i != 0;
    if (auto d = value->get<double>()) return *d != 0;
    // Text is true for "yes" or "true" in any letter case, or when it starts with a number other
    // than zero: "YES" and "12abc" are true, "0", "no" and "on" are false.
    if (auto s = value->get<std::string>()) {
        const std::string lower = lowercase(*s);
        if (lower == "yes" || lower == "true") return true;
        auto n = leadingInteger(*s);
        return n && *n != 0;
    }
    return false;
}

std::int64_t UserDefaults::integer(std::string_view key) const {
    auto value = object(key);
    if (!value) return 0;
    if (auto b = value->get<bool>()) return *b ? 1 : 0;
    if (auto i = value->get<std::int64_t>()) return *i;
    if (auto d = value->get<double>()) {
        // Converting a double outside the 64-bit range is undefined, so the limits lie just inside
        // about 9.22e18. Written as a negation, the test also turns NaN into 0.
        if (!(*d > -9.2e18 && *d < 9.2e18)) return 0;
        // Cuts toward zero: 3.9 gives 3 and -3.9 gives -3.
        return static_cast<std::int64_t>(*d);
    }
    if (auto s = value->get<std::string>()) return leadingInteger(*s).value_or(0);
    return 0;
}

double UserDefaults::doubleValue(std::string_view key) const {
    auto value = object(key);
    if (!value) return 0;
    if (auto b = value->get<bool>()) return *b ? 1 : 0;
    if (auto i = value->get<std::int64_t>()) return static_cast<double>(*i);
    if (auto d = value->get<double>()) return *d;
    // Takes the number at the front: "2.5kg" gives 2.5, and text without one gives 0.
    if (auto s = value->get<std::string>()) return std::strtod(s->c_str(), nullptr);
    return 0;
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
    auto value = object(key);
    if (!value) return std::nullopt;
    if (auto s = value->get<std::string>()) return *s;
    // A stored bool reads as "1" or "0", not as a word, which boolValue's text rule would turn
    // back into the same bool.
    if (auto b = value->get<bool>()) return std::string(*b ? "1" : "0");
    if (auto i = value->get<std::int64_t>()) return std::to_string(*i);
    if (auto d = value->get<double>()) return numberText(*d);
    return std::nullopt;
}

std::optional<Data> UserDefaults::data(std::string_view key) const {
    auto value = object(key);
    // No conversion here or in the two getters below: a value of another type reads as absent.
    if (value && value->is<Data>()) return *value->get<Data>();
    return std::nullopt;
}

std::optional<PropertyListArray> UserDefaults::array(std::string_view key) const {
    auto value = object(key);
    if (value && value->is<PropertyListArray>()) return *value->get<PropertyListArray>();
    return std::nullopt;
}

std::optional<PropertyListDictionary> UserDefaults::dictionary(std::string_view key) const {
    auto value = object(key);
    if (value && value->is<PropertyListDictionary>()) return *value->get<PropertyListDictionary>();
    return std::nullopt;
}

// The reference lasts as long as the store; an in-memory store answers ":memory:".
const fs::path& UserDefaults::storePath() const { return impl_->file; }

}  // namespace foundation
