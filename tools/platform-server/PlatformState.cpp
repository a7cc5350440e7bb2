#include "tools/platform-server/PlatformState.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace platformserver {

namespace {

nlohmann::json readSeed(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read seed file " + file.string());
    return nlohmann::json::parse(in);
}

}  // namespace

PlatformState::PlatformState(const std::filesystem::path& seedDirectory, std::chrono::seconds accessTokenLifetime)
    : accessTokenLifetime_(accessTokenLifetime) {
    const auto accounts = readSeed(seedDirectory / "accounts.json");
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
        accounts_.push_back(std::move(account));
    }
    organizations_ = accounts.value("organizations", nlohmann::json::array());
    config_ = readSeed(seedDirectory / "config.json");
    for (const auto& c : config_.at("oauth_clients")) {
        clients_.push_back({c.at("client_id").get<std::string>(), c.at("client_secret").get<std::string>()});
    }
}

Account* PlatformState::accountByEmail(const std::string& email) {
    for (auto& a : accounts_) {
        if (a.email == email) return &a;
    }
    return nullptr;
}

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

Account& PlatformState::addAccount(Account account) {
    accounts_.push_back(std::move(account));
    return accounts_.back();
}

void PlatformState::removeAccount(const std::string& id) {
    std::erase_if(accounts_, [&](const Account& a) { return a.id == id; });
}

std::string PlatformState::issueCode(const std::string& accountId) {
    std::string code = randomToken(16);
    codes_[code] = accountId;
    return code;
}

std::optional<std::string> PlatformState::redeemCode(const std::string& code) {
    auto it = codes_.find(code);
    if (it == codes_.end()) return std::nullopt;
    std::string account = it->second;
    codes_.erase(it);
    return account;
}

PlatformState::Tokens PlatformState::issueTokens(const std::string& accountId) {
    Tokens t;
    t.accessToken = randomToken(24);
    t.refreshToken = randomToken(24);
    t.expiresIn = accessTokenLifetime_.count();
    accessTokens_[t.accessToken] = {accountId, now() + accessTokenLifetime_};
    refreshTokens_[t.refreshToken] = accountId;
    return t;
}

std::optional<std::string> PlatformState::accessTokenForRefresh(const std::string& refreshToken,
                                                                std::int64_t& expiresIn) {
    auto it = refreshTokens_.find(refreshToken);
    if (it == refreshTokens_.end()) return std::nullopt;
    // Refresh tokens are kept: the client stores the old one beside each new access token.
    std::string token = randomToken(24);
    accessTokens_[token] = {it->second, now() + accessTokenLifetime_};
    expiresIn = accessTokenLifetime_.count();
    return token;
}

std::optional<std::string> PlatformState::accountForAccessToken(const std::string& token) const {
    auto it = accessTokens_.find(token);
    if (it == accessTokens_.end() || it->second.expiresAt <= now()) return std::nullopt;
    return it->second.accountId;
}

std::string PlatformState::openSession(const std::string& accountId) {
    std::string id = randomToken(24);
    sessions_[id] = accountId;
    return id;
}

std::optional<std::string> PlatformState::accountForSession(const std::string& sessionId) const {
    auto it = sessions_.find(sessionId);
    if (it == sessions_.end()) return std::nullopt;
    return it->second;
}

std::string PlatformState::randomToken(std::size_t bytes) {
    thread_local std::mt19937_64 engine{std::random_device{}()};
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (std::size_t i = 0; i < bytes; ++i) {
        auto b = static_cast<unsigned>(engine() & 0xff);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xf]);
    }
    return out;
}

}  // namespace platformserver
