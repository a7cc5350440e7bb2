/*
 * Builds the server's state in memory at start, from a store that was filled before or else from
 * the seed files, and then answers look-ups and changes from memory alone. Tokens, sessions,
 * uploads and removals go to the store as they happen, while accounts and push tokens wait for
 * persistChanges, which compares them with what was last written. Authorization codes stay in
 * memory and end with the process. The methods take no lock themselves, so a caller holds mutex()
 * across a look-up and the use of the pointer it returns.
 */
#include "tools/platform-server/PlatformState.h"

#include <fstream>

#include "tools/platform-server/StateStore.h"
#include <random>
#include <stdexcept>

namespace platformserver {

namespace {

// Throws when the file cannot be opened, and the parser throws on malformed JSON, so a bad seed
// stops the constructor.
nlohmann::json readSeed(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read seed file " + file.string());
    return nlohmann::json::parse(in);
}

}  // namespace

bool Account::passwordMatches(const std::string& clear) const {
    // The hash decides as soon as there is one; the clear password counts only before the account
    // is first stored. An account with neither matches nothing, not even an empty password.
    return passwordHash.empty() ? !password.empty() && password == clear : password::matches(passwordHash, clear);
}

namespace {

// Drops the fraction of a second: 1700.9 s becomes 1700.
std::int64_t epochSeconds(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// An account as the store keeps it; its password is hashed here the first time it is stored.
StateStore::StoredAccount stored(Account& a) {
    // Changes the caller's account as well as the copy returned: from here on passwordMatches goes
    // by the hash.
    if (a.passwordHash.empty() && !a.password.empty()) a.passwordHash = password::hash(a.password);
    a.password.clear();
    return {a.id, a.email, a.passwordHash, a.givenName, a.familyName, a.organization, a.state, a.data.dump()};
}

// All the fields of an account as one text, so that a change to any of them shows as a different
// string. The has_value flag keeps a missing organization apart from an empty one, as both give ""
// through value_or.
std::string fingerprint(const Account& a) {
    return nlohmann::json{a.id, a.email, a.password, a.passwordHash, a.givenName, a.familyName,
                          a.organization.value_or(""), a.organization.has_value(), a.state, a.data}
        .dump();
}

}  // namespace

// Defined here because the header only declares StateStore, and unique_ptr needs the full type to
// delete it.
PlatformState::~PlatformState() = default;

PlatformState::PlatformState(const std::filesystem::path& seedDirectory, std::chrono::seconds accessTokenLifetime,
                             std::unique_ptr<StateStore> store)
    : accessTokenLifetime_(accessTokenLifetime), store_(std::move(store)) {
    // The seed files are read even when the store is already filled: organizations, config and
    // OAuth clients come from them at each start, and only the accounts in them are then ignored.
    const auto accounts = readSeed(seedDirectory / "accounts.json");
    organizations_ = accounts.value("organizations", nlohmann::json::array());
    config_ = readSeed(seedDirectory / "config.json");
    for (const auto& c : config_.at("oauth_clients")) {
        clients_.push_back({c.at("client_id").get<std::string>(), c.at("client_secret").get<std::string>()});
    }
    if (store_ && store_->seeded()) {
        for (auto& a : store_->accounts()) {
            Account account;
            account.id = a.id;
            account.email = a.email;
            account.passwordHash = a.passwordHash;
            account.givenName = a.givenName;
            account.familyName = a.familyName;
            account.organization = a.organization;
            account.state = a.state;
            // Parsed without exceptions, so that the error thrown below can name the account.
            account.data = nlohmann::json::parse(a.data, nullptr, false);
            if (account.data.is_discarded()) throw StateStoreError("the stored data of account " + a.id + " is not JSON");
            // Recorded as already stored; otherwise the first persistChanges would write each
            // loaded account back.
            storedAccounts_[account.id] = fingerprint(account);
            accounts_.push_back(std::move(account));
        }
        // Access tokens that expired while the server was away are gone for good.
        const auto nowSeconds = epochSeconds(Clock::now());
        store_->removeExpiredTokens("access", nowSeconds);
        for (auto& t : store_->tokens("access")) {
            // A token expiring in this very second is left out, the same boundary
            // accountForAccessToken uses.
            if (t.expiresAt > nowSeconds) accessTokens_[t.token] = {t.accountId, Clock::time_point(std::chrono::seconds(t.expiresAt))};
        }
        // Refresh tokens and sessions are saved with an expiry of 0, which means nothing here:
        // they are loaded without a check of the time.
        for (auto& t : store_->tokens("refresh")) refreshTokens_[t.token] = t.accountId;
        for (auto& t : store_->tokens("session")) sessions_[t.token] = t.accountId;
        for (auto& t : store_->tokens(StateStore::kDeletedSessionKind)) deletedSessions_.insert(t.token);
        pushTokens_ = store_->pushTokens();
        // These are in the store already, so persistChanges starts after them.
        storedPushTokens_ = pushTokens_.size();
        for (auto& [key, upload] : store_->uploads()) uploads_[key] = {upload.fileName, upload.bytes};
        return;
    }
    for (const auto& a : accounts.at("accounts")) {
        Account account;
        account.id = a.at("id").get<std::string>();
        account.email = a.at("email").get<std::string>();
        account.password = a.at("password").get<std::string>();
        account.givenName = a.at("given_name").get<std::string>();
        account.familyName = a.at("family_name").get<std::string>();
        if (a.contains("organization")) account.organization = a.at("organization").get<std::string>();
        account.state = a.value("state", "active");
        account.data = a.value("data", nlohmann::json::object());
        if (accountByEmail(account.email)) {
            throw std::runtime_error("seed file " + (seedDirectory / "accounts.json").string() +
                                     " holds two accounts for one address: " + account.email);
        }
        accounts_.push_back(std::move(account));
    }
    if (store_) {
        // The accounts are written before the store is marked. If a write throws, the mark is not
        // set and the next start goes through the seeds again.
        persistChanges();
        store_->markSeeded();
    }
}

void PlatformState::persistChanges() {
    if (!store_) return;
    for (auto& account : accounts_) {
        // An account not stored yet gets an empty entry here, which no fingerprint equals, so it
        // is saved.
        auto& known = storedAccounts_[account.id];
        const auto now = fingerprint(account);
        if (known == now) continue;
        store_->saveAccount(stored(account));
        // Taken again because stored() may have replaced the clear password by its hash. Keeping
        // the earlier text would make the next call save the account once more. If saveAccount
        // throws, the old text stays and the next call tries again.
        known = fingerprint(account);
    }
    // Relies on pushTokens_ only growing at its end: the counter is the index of the first token
    // not yet written, and it moves on only after a write has succeeded.
    for (; storedPushTokens_ < pushTokens_.size(); ++storedPushTokens_) store_->addPushToken(pushTokens_[storedPushTokens_]);
}

void PlatformState::addUpload(const std::string& key, Upload upload) {
    // Saved before the move below, which takes the strings out of upload.
    if (store_) store_->saveUpload(key, {upload.fileName, upload.bytes});
    uploads_[key] = std::move(upload);
}

// The pointer leads into the map: adding other uploads leaves it valid, but a new upload under the
// same key changes what it shows.
const Upload* PlatformState::upload(const std::string& key) const {
    auto it = uploads_.find(key);
    return it == uploads_.end() ? nullptr : &it->second;
}

std::string addressKey(const std::string& email) {
    std::string key = email;
    for (char& c : key) {
        // Compares the range by hand rather than with tolower, so the result does not depend on
        // the locale.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

Account* PlatformState::accountByEmail(const std::string& email) {
    // Two accounts differ only in case when a state folder kept them from a server that compared
    // addresses exactly: each is still reached by its own address, any other case the earliest.
    Account* folded = nullptr;
    const std::string key = addressKey(email);
    for (auto& a : accounts_) {
        if (a.email == email) return &a;
        if (!folded && addressKey(a.email) == key) folded = &a;
    }
    return folded;
}

// The pointer leads into the accounts_ vector, so adding or removing an account ends its use.
Account* PlatformState::accountById(const std::string& id) {
    for (auto& a : accounts_) {
        if (a.id == id) return &a;
    }
    return nullptr;
}

bool PlatformState::isClient(const std::string& id, const std::string& secret) const {
    for (const auto& c : clients_) {
        if (c.id == id && c.secret == secret) return true;
    }
    return false;
}

// Checks neither id nor address for duplicates; that is left to the caller. The account reaches
// the store with the next persistChanges, and the reference lasts only until accounts_ changes
// again.
Account& PlatformState::addAccount(Account account) {
    accounts_.push_back(std::move(account));
    return accounts_.back();
}

// The id is still read after the account is erased, so pass a copy of it, not a reference to the
// account's own field.
void PlatformState::removeAccount(const std::string& id) {
    std::erase_if(accounts_, [&](const Account& a) { return a.id == id; });
    // Without this, an account made again with the same id and the same fields would look already
    // stored and would not be saved.
    storedAccounts_.erase(id);
    std::erase_if(codes_, [&](const auto& code) { return code.second == id; });
    std::erase_if(accessTokens_, [&](const auto& token) { return token.second.accountId == id; });
    std::erase_if(refreshTokens_, [&](const auto& token) { return token.second == id; });
    // A loop of its own, since each session id has to be copied to deletedSessions_ before its
    // entry goes; erase hands back the next iterator.
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (it->second != id) {
            ++it;
            continue;
        }
        deletedSessions_.insert(it->first);
        it = sessions_.erase(it);
    }
    if (store_) store_->removeAccount(id);
}

std::string PlatformState::issueCode(const std::string& accountId) {
    std::string code = randomToken(16);
    codes_[code] = accountId;
    return code;
}

std::optional<std::string> PlatformState::redeemCode(const std::string& code) {
    auto it = codes_.find(code);
    if (it == codes_.end()) return std::nullopt;
    // Copied out before the erase destroys it. The erase is what makes a code work once: a second
    // try finds nothing.
    std::string account = it->second;
    codes_.erase(it);
    return account;
}

PlatformState::Tokens PlatformState::issueTokens(const std::string& accountId) {
    Tokens t;
    t.accessToken = randomToken(24);
    t.refreshToken = randomToken(24);
    t.expiresIn = accessTokenLifetime_.count();
    // The expiry uses now(), so it follows advanceClock; the store gets the same moment in whole
    // seconds.
    accessTokens_[t.accessToken] = {accountId, now() + accessTokenLifetime_};
    refreshTokens_[t.refreshToken] = accountId;
    if (store_) {
        store_->saveToken("access", {t.accessToken, accountId, epochSeconds(now() + accessTokenLifetime_)});
        store_->saveToken("refresh", {t.refreshToken, accountId, 0});
    }
    return t;
}

// Sets expiresIn only when the refresh token is known; otherwise the caller's value stays as it
// was.
std::optional<std::string> PlatformState::accessTokenForRefresh(const std::string& refreshToken,
                                                                std::int64_t& expiresIn) {
    auto it = refreshTokens_.find(refreshToken);
    if (it == refreshTokens_.end()) return std::nullopt;
    // Refresh tokens are kept: the client stores the old one beside each new access token.
    std::string token = randomToken(24);
    accessTokens_[token] = {it->second, now() + accessTokenLifetime_};
    if (store_) store_->saveToken("access", {token, it->second, epochSeconds(now() + accessTokenLifetime_)});
    expiresIn = accessTokenLifetime_.count();
    return token;
}

std::optional<std::string> PlatformState::accountForAccessToken(const std::string& token) const {
    auto it = accessTokens_.find(token);
    // A token is dead from the exact moment of its expiry: issued at 100 s for 60 s, it works at
    // 159 s and no longer at 160 s.
    if (it == accessTokens_.end() || it->second.expiresAt <= now()) return std::nullopt;
    return it->second.accountId;
}

// A session has no end of its own; it lasts until expireSessions or the removal of its account.
std::string PlatformState::openSession(const std::string& accountId) {
    std::string id = randomToken(24);
    sessions_[id] = accountId;
    if (store_) store_->saveToken("session", {id, accountId, 0});
    return id;
}

std::optional<std::string> PlatformState::accountForSession(const std::string& sessionId) const {
    auto it = sessions_.find(sessionId);
    if (it == sessions_.end()) return std::nullopt;
    return it->second;
}

bool PlatformState::isSessionOfDeletedAccount(const std::string& sessionId) const {
    return deletedSessions_.contains(sessionId);
}

void PlatformState::expireSessions() {
    // A deleted account's sessions expire with the others: a call with one is then answered as
    // any expired session's.
    sessions_.clear();
    deletedSessions_.clear();
    if (store_) {
        store_->removeTokens("session");
        store_->removeTokens(StateStore::kDeletedSessionKind);
    }
}

std::string PlatformState::randomToken(std::size_t bytes) {
    thread_local std::mt19937_64 engine{std::random_device{}()};
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (std::size_t i = 0; i < bytes; ++i) {
        auto b = static_cast<unsigned>(engine() & 0xff);
        // Two hex digits for each byte, high half first: 0xa7 gives "a7", so 24 bytes make 48
        // characters.
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xf]);
    }
    return out;
}

std::optional<nlohmann::json> PlatformState::keptAnswer(const std::string& call) const {
    if (store_) {
        const auto text = store_->keptAnswer(call);
        if (!text) return std::nullopt;
        auto answer = nlohmann::json::parse(*text, nullptr, false);
        // A kept text that is not JSON counts as no answer at all, the same as a call never seen.
        if (answer.is_discarded()) return std::nullopt;
        return answer;
    }
    const auto found = keptAnswers_.find(call);
    if (found == keptAnswers_.end()) return std::nullopt;
    return found->second;
}

// Goes to one place only, the store or the map, the same one keptAnswer reads.
void PlatformState::keepAnswer(const std::string& call, const nlohmann::json& answer) {
    if (store_) {
        store_->keepAnswer(call, answer.dump());
    } else {
        keptAnswers_[call] = answer;
    }
}

}  // namespace platformserver
