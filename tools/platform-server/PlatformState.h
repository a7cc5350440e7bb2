#pragma once
// The server's data: accounts and OAuth clients from the seed, and what the calls create
// (authorization codes, tokens, web sessions, push tokens). One lock guards it all.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platformserver {

using Clock = std::chrono::system_clock;

// An account of the account service, with the state of its profile on the web site.
struct Account {
    std::string id;
    std::string email;
    // The clear password lives only in memory, as the seeds or a sign-up give it, and only until
    // the account is written to a state folder; what is kept there is its salted hash.
    std::string password;
    std::string passwordHash;
    std::string givenName;
    std::string familyName;
    std::optional<std::string> organization;
    // "active", "unconfirmed" (e-mail not confirmed yet), "none" (no profile on the web site),
    // "locked" (the account service refuses it)
    std::string state = "active";
    nlohmann::json data = nlohmann::json::object();  // per-account data the route groups keep

    bool passwordMatches(const std::string& clear) const;
};

// What an address is compared by: the whole address with its ASCII letters in lower case, as
// account services match a sign-in, while the account keeps the address as it was typed. Bytes
// outside ASCII are compared as they are: folding them would need Unicode rules that mail servers
// do not share, and could join two mailboxes a server keeps apart.
std::string addressKey(const std::string& email);

class StateStore;

// A file uploaded through the profile (a resume), by its link's key.
struct Upload {
    std::string fileName;
    std::string bytes;
};

struct OAuthClient {
    std::string id;
    std::string secret;
};

struct IssuedToken {
    std::string accountId;
    Clock::time_point expiresAt;
};

class PlatformState {
public:
    // With a store, what it holds is the state (the seeds fill a fresh one) and every change is
    // written to it; without one the state starts from the seeds and lives in memory.
    PlatformState(const std::filesystem::path& seedDirectory, std::chrono::seconds accessTokenLifetime,
                  std::unique_ptr<StateStore> store = nullptr);
    ~PlatformState();

    std::mutex& mutex() { return mutex_; }

    // All below expect mutex() held by the caller.
    Clock::time_point now() const { return Clock::now() + clockOffset_; }
    void advanceClock(std::chrono::seconds seconds) { clockOffset_ += seconds; }
    void setAccessTokenLifetime(std::chrono::seconds lifetime) { accessTokenLifetime_ = lifetime; }
    std::chrono::seconds accessTokenLifetime() const { return accessTokenLifetime_; }

    // The account an address names, in whatever case it is typed (addressKey): the account with
    // exactly this address first, else the earliest made whose address differs only in case. Every
    // look-up of an account by its address goes through here, so that none compares it otherwise.
    Account* accountByEmail(const std::string& email);
    Account* accountById(const std::string& id);
    bool isClient(const std::string& id, const std::string& secret) const;
    // A new account (sign-up); pointers from the look-ups above do not survive it.
    Account& addAccount(Account account);
    // Removes the account and ends what it was signed in with: its codes, tokens and sessions. Its
    // sessions are remembered as those of a deleted account, so a call made with one learns that the
    // account is gone; an account made again with the same address, which gets the same id, is
    // reached by none of them.
    void removeAccount(const std::string& id);

    std::string issueCode(const std::string& accountId);
    std::optional<std::string> redeemCode(const std::string& code);  // account id, once

    struct Tokens {
        std::string accessToken;
        std::string refreshToken;
        std::int64_t expiresIn = 0;
    };
    Tokens issueTokens(const std::string& accountId);
    std::optional<std::string> accessTokenForRefresh(const std::string& refreshToken, std::int64_t& expiresIn);
    // The account of a live access token.
    std::optional<std::string> accountForAccessToken(const std::string& token) const;

    std::string openSession(const std::string& accountId);
    std::optional<std::string> accountForSession(const std::string& sessionId) const;
    bool isSessionOfDeletedAccount(const std::string& sessionId) const;
    void expireSessions();

    std::vector<std::string>& pushTokens() { return pushTokens_; }
    void addUpload(const std::string& key, Upload upload);
    const Upload* upload(const std::string& key) const;

    // The answer kept for a call sent with an idempotency key (IdempotentCalls names it), in the store
    // when there is one, so that a repeat after a restart is answered as the first send was.
    std::optional<nlohmann::json> keptAnswer(const std::string& call) const;
    void keepAnswer(const std::string& call, const nlohmann::json& answer);

    // Writes what the last calls changed (accounts and their data, push tokens) to the store;
    // nothing without one. Called once a request has been handled, before its answer leaves.
    void persistChanges();
    const nlohmann::json& config() const { return config_; }
    const nlohmann::json& organizations() const { return organizations_; }

    static std::string randomToken(std::size_t bytes);

private:
    std::mutex mutex_;
    std::chrono::seconds clockOffset_{0};
    std::chrono::seconds accessTokenLifetime_;
    std::vector<Account> accounts_;
    std::vector<OAuthClient> clients_;
    std::map<std::string, std::string> codes_;
    std::map<std::string, IssuedToken> accessTokens_;
    std::map<std::string, std::string> refreshTokens_;  // refresh token -> account id
    std::map<std::string, std::string> sessions_;       // session id -> account id
    std::set<std::string> deletedSessions_;             // sessions of deleted accounts
    std::vector<std::string> pushTokens_;
    std::map<std::string, Upload> uploads_;
    std::map<std::string, nlohmann::json> keptAnswers_;  // without a store
    std::unique_ptr<StateStore> store_;
    std::map<std::string, std::string> storedAccounts_;  // account id -> what the store holds, as text
    std::size_t storedPushTokens_ = 0;
    nlohmann::json config_;
    nlohmann::json organizations_;
};

}  // namespace platformserver
