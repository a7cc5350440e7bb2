#pragma once
// What the local platform server keeps between runs, in one SQLite file (state.sqlite) under a
// state folder: accounts with their per-account data (saves, applications, profile, sign-up),
// issued tokens, web sessions, push tokens and uploaded files. Passwords are kept as salted
// PBKDF2 hashes only.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace platformserver {

// The state folder cannot be used: it cannot be created or opened, or its database was written
// by another version of the server. Nothing is reset behind the caller's back.
class StateStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A password as it is stored: "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>".
namespace password {
std::string hash(const std::string& clear);
bool matches(const std::string& stored, const std::string& clear);
}  // namespace password

class StateStore {
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr const char* kFileName = "state.sqlite";

    // Opens the folder's database, creating the folder and the database when they do not exist;
    // with `reset` an existing database is removed first (the server starts from its seeds).
    // Throws StateStoreError.
    StateStore(const std::filesystem::path& folder, bool reset);
    ~StateStore();
    StateStore(const StateStore&) = delete;
    StateStore& operator=(const StateStore&) = delete;

    // True until the seeds have been written once.
    bool seeded() const;
    void markSeeded();

    // The answers given to calls sent with an idempotency key, by the call's name (JSON text).
    std::optional<std::string> keptAnswer(const std::string& call) const;
    void keepAnswer(const std::string& call, const std::string& answer);

    struct StoredAccount {
        std::string id;
        std::string email;
        std::string passwordHash;
        std::string givenName;
        std::string familyName;
        std::optional<std::string> organization;
        std::string state;
        std::string data;  // JSON text
    };
    std::vector<StoredAccount> accounts() const;
    void saveAccount(const StoredAccount& account);
    // Removes the account and its tokens; its sessions become kDeletedSessionKind.
    void removeAccount(const std::string& id);

    struct StoredToken {
        std::string token;
        std::string accountId;
        std::int64_t expiresAt = 0;  // seconds since the epoch; 0 for tokens that do not expire
    };
    // The kind of the sessions of a deleted account, kept so that they are known as such after a restart.
    static constexpr const char* kDeletedSessionKind = "deleted-session";
    std::vector<StoredToken> tokens(const std::string& kind) const;  // "access", "refresh", "session", kDeletedSessionKind
    void saveToken(const std::string& kind, const StoredToken& token);
    void removeTokens(const std::string& kind);
    // Drops the tokens of that kind that expired by then (seconds since the epoch).
    void removeExpiredTokens(const std::string& kind, std::int64_t now);

    std::vector<std::string> pushTokens() const;
    void addPushToken(const std::string& token);

    struct StoredUpload {
        std::string fileName;
        std::string bytes;
    };
    std::map<std::string, StoredUpload> uploads() const;
    void saveUpload(const std::string& key, const StoredUpload& upload);

private:
    void execute(const char* sql);
    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
};

}  // namespace platformserver
