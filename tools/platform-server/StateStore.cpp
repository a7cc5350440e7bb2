/*
 * Keeps the server's state in one SQLite file: accounts, tokens, push tokens, uploads, and the
 * answers kept for repeated calls. Opening the store creates the folder and, in an empty file, the
 * tables; a file with another schema version is refused. After that each method prepares its own
 * statement, binds values, steps it and lets it finalize at the end of the scope, with failures
 * thrown as StateStoreError. The password functions stand apart from the database: they make and
 * check the self-describing text that is meant for an account's password hash.
 */
#include "tools/platform-server/StateStore.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <system_error>

namespace platformserver {

namespace {

// Iterations of PBKDF2-HMAC-SHA256: a sign-in checks one hash, a fresh state folder hashes the
// few seeded accounts once.
constexpr int kIterations = 100000;
// Applies to new hashes only; matches takes the salt at whatever length the stored text gives it.
constexpr std::size_t kSaltBytes = 16;
// Also the length matches demands of a stored key, so changing it makes existing hashes fail to
// match.
constexpr std::size_t kKeyBytes = 32;

std::string toHex(const unsigned char* bytes, std::size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0xf]);
    }
    return out;
}

// Reads back what toHex writes: "4f" becomes 4 * 16 + 15 = 79. Upper-case digits and an odd length
// give nothing, while an empty text gives an empty string, which is not the same as nothing.
std::optional<std::string> fromHex(const std::string& text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
    }
    return out;
}

// Salt and result are raw bytes held in strings and may contain zero bytes, so they are passed on
// with their sizes and never as C strings.
std::string derive(const std::string& clear, const std::string& salt, int iterations) {
    unsigned char key[kKeyBytes];
    if (PKCS5_PBKDF2_HMAC(clear.data(), static_cast<int>(clear.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), sizeof key, key) != 1) {
        throw StateStoreError("cannot hash a password (PBKDF2 failed)");
    }
    return std::string(reinterpret_cast<const char*>(key), sizeof key);
}

// Owns one prepared statement for the length of a scope; the database handle is borrowed and must
// outlive it. Parameters are numbered from 1 and columns from 0, as in SQLite itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // If this throws, the destructor does not run, but nothing leaks: SQLite leaves the
        // statement null when preparing fails.
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
            throw StateStoreError(std::string("state database: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a temporary such as "answer " +
        // call may be bound. An empty string is stored as empty text, not as NULL, and so
        // satisfies the NOT NULL columns.
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindBlob(int index, const std::string& bytes) {
        sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, std::int64_t value) {
        sqlite3_bind_int64(statement_, index, value);
        return *this;
    }
    Statement& bindNull(int index) {
        sqlite3_bind_null(statement_, index);
        return *this;
    }
    // True while there is a row.
    bool step() {
        // A writing statement has no rows, so it does its whole work in one step and gives false;
        // callers ignore that because failure arrives as an exception.
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StateStoreError(std::string("state database: ") + sqlite3_errmsg(db_));
    }
    std::string text(int column) const {
        // Reading as a blob with an explicit size keeps embedded zero bytes, so this serves text
        // and blob columns alike. NULL and empty values both give an empty string; use isNull
        // where the difference matters.
        const auto* bytes = sqlite3_column_blob(statement_, column);
        const int size = sqlite3_column_bytes(statement_, column);
        return bytes ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size)) : std::string();
    }
    bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

namespace password {

// The result has four parts parted by "$": the scheme name, the iteration count, the salt and the
// key, the last two in hex. With 16 and 32 bytes that is 13 + 1 + 6 + 1 + 32 + 1 + 64 = 118
// characters. The salt is drawn anew, so hashing one password twice gives two different texts.
std::string hash(const std::string& clear) {
    unsigned char salt[kSaltBytes];
    if (RAND_bytes(salt, sizeof salt) != 1) throw StateStoreError("cannot draw a salt for a password");
    const std::string saltText(reinterpret_cast<const char*>(salt), sizeof salt);
    const std::string key = derive(clear, saltText, kIterations);
    return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + toHex(salt, sizeof salt) + "$" +
           toHex(reinterpret_cast<const unsigned char*>(key.data()), key.size());
}

// Uses the count and salt found in the stored text, so hashes made with another kIterations still
// check. Text that does not parse counts as no match; only a failing PBKDF2 throws.
bool matches(const std::string& stored, const std::string& clear) {
    const auto first = stored.find('$');
    // A search that found nothing hands npos on, so testing the third position covers all three.
    // In a hash made above they are 13, 20 and 53.
    const auto second = first == std::string::npos ? first : stored.find('$', first + 1);
    const auto third = second == std::string::npos ? second : stored.find('$', second + 1);
    if (third == std::string::npos || stored.substr(0, first) != "pbkdf2-sha256") return false;
    int iterations = 0;
    try {
        iterations = std::stoi(stored.substr(first + 1, second - first - 1));
    } catch (const std::exception&) {
        return false;
    }
    const auto salt = fromHex(stored.substr(second + 1, third - second - 1));
    const auto key = fromHex(stored.substr(third + 1));
    if (iterations <= 0 || !salt || !key || key->size() != kKeyBytes) return false;
    const std::string given = derive(clear, *salt, iterations);
    // Compares in constant time, so the duration does not tell how many leading bytes agree. The
    // size check above guarantees that both sides hold kKeyBytes.
    return CRYPTO_memcmp(given.data(), key->data(), kKeyBytes) == 0;
}

}  // namespace password

StateStore::StateStore(const std::filesystem::path& folder, bool reset) : file_(folder / kFileName) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw StateStoreError("cannot create the state folder " + folder.string() + ": " + error.message());
    if (reset) {
        // The side files go with the database, since a leftover log would belong to the removed
        // one. Removing a file that does not exist is no error.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            auto side = file_;
            side += suffix;
            std::filesystem::remove(side, error);
            if (error) throw StateStoreError("cannot remove " + side.string() + ": " + error.message());
        }
    }
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails. It holds the reason, so the text
        // is copied before the handle is closed.
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw StateStoreError("cannot open the state database " + file_.string() + ": " + why);
    }
    // Waits up to five seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    try {
        // A file that is not a database fails here, on its first read.
        std::int64_t found = 0;
        bool empty = false;
        {
            // The inner braces finalize both statements, ending their reads before the tables are
            // made and the journal mode is switched.
            Statement version(db_, "PRAGMA user_version");
            version.step();
            found = version.integer(0);
            Statement tables(db_, "SELECT count(*) FROM sqlite_master");
            tables.step();
            empty = tables.integer(0) == 0;
        }
        // Nothing is migrated: tables with any other version stop the start. A new file reports
        // version 0 but has no tables, so it passes on to the creation below.
        if (!empty && found != kSchemaVersion) {
            throw StateStoreError("the state database " + file_.string() + " has schema version " +
                                  std::to_string(found) + ", this server reads version " +
                                  std::to_string(kSchemaVersion) + " (start it with --reset to begin again from the seeds)");
        }
        if (empty) {
            // Tables and version number are committed together. If the process stops halfway, the
            // file still counts as empty and the next start creates everything again.
            execute("BEGIN");
            execute("CREATE TABLE meta (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)");
            execute("CREATE TABLE accounts (id TEXT PRIMARY KEY NOT NULL, email TEXT NOT NULL, password_hash TEXT NOT NULL,"
                    " given_name TEXT NOT NULL, family_name TEXT NOT NULL, organization TEXT, state TEXT NOT NULL,"
                    " data TEXT NOT NULL)");
            execute("CREATE TABLE tokens (kind TEXT NOT NULL, token TEXT NOT NULL, account_id TEXT NOT NULL,"
                    " expires_at INTEGER NOT NULL, PRIMARY KEY (kind, token))");
            execute("CREATE TABLE push_tokens (position INTEGER PRIMARY KEY AUTOINCREMENT, token TEXT NOT NULL)");
            execute("CREATE TABLE uploads (key TEXT PRIMARY KEY NOT NULL, file_name TEXT NOT NULL, bytes BLOB NOT NULL)");
            execute(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
            execute("COMMIT");
        }
        // Stands after the commit because SQLite does not switch to write-ahead logging inside a
        // transaction.
        execute("PRAGMA journal_mode=WAL");
    } catch (const StateStoreError& e) {
        // The destructor does not run for a constructor that throws, so the handle is closed here;
        // closing also rolls back an unfinished transaction.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        const std::string why = e.what();
        // Errors from execute and the version check already name the file and pass unchanged;
        // those from Statement do not, so the path is added.
        if (why.find(file_.string()) != std::string::npos) throw;
        throw StateStoreError("cannot use the state database " + file_.string() + ": " + why);
    }
}

StateStore::~StateStore() {
    if (db_) sqlite3_close_v2(db_);
}

void StateStore::execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message belongs to SQLite's allocator, so it is copied first and then released with
        // sqlite3_free, which accepts null.
        const std::string why = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw StateStoreError("state database " + file_.string() + ": " + why);
    }
}

// The presence of the row is the mark; its value is not looked at.
bool StateStore::seeded() const {
    Statement s(db_, "SELECT value FROM meta WHERE key = 'seeded'");
    return s.step();
}

void StateStore::markSeeded() { execute("INSERT OR REPLACE INTO meta (key, value) VALUES ('seeded', '1')"); }

// Kept beside the seeding mark, so that a folder written before keeps its schema.
std::optional<std::string> StateStore::keptAnswer(const std::string& call) const {
    Statement s(db_, "SELECT value FROM meta WHERE key = ?1");
    // The prefix keeps calls apart from the other keys of the table: a call named "seeded" is
    // stored under "answer seeded" and cannot pass for the seeding mark.
    s.bind(1, "answer " + call);
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

void StateStore::keepAnswer(const std::string& call, const std::string& answer) {
    Statement s(db_, "INSERT OR REPLACE INTO meta (key, value) VALUES (?1, ?2)");
    s.bind(1, "answer " + call).bind(2, answer);
    s.step();
}

std::vector<StateStore::StoredAccount> StateStore::accounts() const {
    Statement s(db_,
                "SELECT id, email, password_hash, given_name, family_name, organization, state, data FROM accounts"
                " ORDER BY rowid");
    std::vector<StoredAccount> out;
    while (s.step()) {
        StoredAccount a{s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), std::nullopt, s.text(6), s.text(7)};
        // Tells an account without an organisation from one whose organisation is an empty text,
        // which text() alone cannot do.
        if (!s.isNull(5)) a.organization = s.text(5);
        out.push_back(std::move(a));
    }
    return out;
}

// Updates in place on a known id, so the row keeps its rowid and accounts() its order. INSERT OR
// REPLACE would delete the row and add it again at the end.
void StateStore::saveAccount(const StoredAccount& a) {
    Statement s(db_,
                "INSERT INTO accounts (id, email, password_hash, given_name, family_name, organization, state, data)"
                " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT (id) DO UPDATE SET email = ?2,"
                " password_hash = ?3, given_name = ?4, family_name = ?5, organization = ?6, state = ?7, data = ?8");
    s.bind(1, a.id).bind(2, a.email).bind(3, a.passwordHash).bind(4, a.givenName).bind(5, a.familyName);
    if (a.organization) s.bind(6, *a.organization);
    else s.bindNull(6);
    s.bind(7, a.state).bind(8, a.data);
    s.step();
}

// The account's sessions are kept under kDeletedSessionKind, and its other tokens are deleted. The
// renaming must come before the deletion, which would otherwise take the sessions too. An unknown
// id with no tokens changes nothing.
void StateStore::removeAccount(const std::string& id) {
    Statement s(db_, "DELETE FROM accounts WHERE id = ?1");
    s.bind(1, id);
    s.step();
    Statement ended(db_, "UPDATE tokens SET kind = ?2 WHERE account_id = ?1 AND kind = 'session'");
    ended.bind(1, id).bind(2, kDeletedSessionKind);
    ended.step();
    Statement tokens(db_, "DELETE FROM tokens WHERE account_id = ?1 AND kind <> ?2");
    tokens.bind(1, id).bind(2, kDeletedSessionKind);
    tokens.step();
}

// Gives expired tokens as well; removeExpiredTokens is what drops them.
std::vector<StateStore::StoredToken> StateStore::tokens(const std::string& kind) const {
    Statement s(db_, "SELECT token, account_id, expires_at FROM tokens WHERE kind = ?1 ORDER BY rowid");
    s.bind(1, kind);
    std::vector<StoredToken> out;
    while (s.step()) out.push_back({s.text(0), s.text(1), s.integer(2)});
    return out;
}

// The kind and the token form the key, so one token text may exist under two kinds. Saving a pair
// again replaces its account and expiry.
void StateStore::saveToken(const std::string& kind, const StoredToken& token) {
    Statement s(db_, "INSERT OR REPLACE INTO tokens (kind, token, account_id, expires_at) VALUES (?1, ?2, ?3, ?4)");
    s.bind(1, kind).bind(2, token.token).bind(3, token.accountId).bind(4, token.expiresAt);
    s.step();
}

void StateStore::removeTokens(const std::string& kind) {
    Statement s(db_, "DELETE FROM tokens WHERE kind = ?1");
    s.bind(1, kind);
    s.step();
}

void StateStore::removeExpiredTokens(const std::string& kind, std::int64_t now) {
    // An expiry of 0 or less means that this clean-up never removes the token. With now = 1000, a
    // token expiring at 1000 goes and one at 1001 stays.
    Statement s(db_, "DELETE FROM tokens WHERE kind = ?1 AND expires_at > 0 AND expires_at <= ?2");
    s.bind(1, kind).bind(2, now);
    s.step();
}

std::vector<std::string> StateStore::pushTokens() const {
    Statement s(db_, "SELECT token FROM push_tokens ORDER BY position");
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

// Duplicates are not checked: adding a token twice stores two rows, and pushTokens gives both in
// the order they were added.
void StateStore::addPushToken(const std::string& token) {
    Statement s(db_, "INSERT INTO push_tokens (token) VALUES (?1)");
    s.bind(1, token);
    s.step();
}

// Loads the contents of every upload into memory at once; the map orders them by key.
std::map<std::string, StateStore::StoredUpload> StateStore::uploads() const {
    Statement s(db_, "SELECT key, file_name, bytes FROM uploads");
    std::map<std::string, StoredUpload> out;
    while (s.step()) out[s.text(0)] = {s.text(1), s.text(2)};
    return out;
}

// Replaces both name and contents when the key is already there.
void StateStore::saveUpload(const std::string& key, const StoredUpload& upload) {
    Statement s(db_, "INSERT OR REPLACE INTO uploads (key, file_name, bytes) VALUES (?1, ?2, ?3)");
    s.bind(1, key).bind(2, upload.fileName).bindBlob(3, upload.bytes);
    s.step();
}

}  // namespace platformserver
