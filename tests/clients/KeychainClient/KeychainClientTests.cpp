/*
 * Checks the keychain client from outside: tests save, read and clear tokens through it, and look
 * at or plant the raw items through a security::Keychain over the same store. Reads and saves do
 * their work when awaited, while clearing and the sign-in-bound save return their result directly.
 * Later tests let threads and spawned peer programs work on that store at the same time, and the
 * in-memory mock is held to the same results where the two overlap.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "clients/KeychainClient/KeychainClient.h"
#include "clients/KeychainClient/KeychainStatusMapping.h"
#include "platform/security/Keychain.h"
#include "tests/support/TempHome.h"

// Handed to posix_spawn so that the peer programs run with this process's environment.
extern char** environ;

using namespace kestrova;
using Error = KeychainAccessorError;
using Config = KeychainClient::Configuration;

namespace {

// The two tokens differ in access token, refresh token and lifetime, so a mix of both never equals
// either. The peer program compares the stored access token with "access-1", so kFirst cannot
// change without it.
const TokenData kFirst{"access-1", "refresh-1", "Bearer", 3600};
const TokenData kSecond{"access-2", "refresh-2", "Bearer", 7200};

// The parameters run account, group, service, while the query is filled in the order service,
// account, group. The service comes last here because nearly all callers leave it at the client's
// own.
security::KeychainQuery identity(std::string account, std::string group,
                                 std::string service = std::string(KeychainClient::service)) {
    return {std::move(service), std::move(account), std::move(group)};
}

class KeychainClientTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    // A direct way into the store that the live clients use, so tests can check or plant items
    // without going through the client under test.
    security::Keychain keychain{std::string(KeychainClient::accessGroup)};
    const std::string group{KeychainClient::accessGroup};
    const std::string stagingAccount{"com.kestrova.vendor.token.staging"};
    const std::string productionAccount{"com.kestrova.vendor.token.production"};

    // Awaiting is what runs the operation; a client.getToken() that nobody awaits reads nothing.
    static reactive::AwaitResult<TokenData, Error> read(const KeychainClient& client) {
        return client.getToken().awaitValue(5);
    }
    static reactive::AwaitResult<reactive::Unit, Error> write(const KeychainClient& client, const TokenData& token) {
        return client.save(token).awaitValue(5);
    }
};

}  // namespace

TEST_F(KeychainClientTest, SaveCreatesThenReplacesTheItem) {
    const auto client = KeychainClient::live(Config::staging(true));
    ASSERT_TRUE(write(client, kFirst).hasValue());
    auto item = keychain.copyMatching(identity(stagingAccount, group));
    ASSERT_TRUE(item.ok());
    EXPECT_EQ(item.value->accessibility, security::Accessibility::afterFirstUnlock);
    // The exact text matters, member order and lack of spaces included, because it is what another
    // program finds in the store.
    EXPECT_EQ(item.value->data.toString(),
              R"({"accessToken":"access-1","refreshToken":"refresh-1","tokenType":"Bearer","expiresIn":3600})");

    // The item exists by now, so this save has to replace it instead of failing as a duplicate.
    ASSERT_TRUE(write(client, kSecond).hasValue());
    EXPECT_EQ(read(client).value(), kSecond);
}

TEST_F(KeychainClientTest, WorkHappensAtEachSubscription) {
    const auto client = KeychainClient::live(Config::production());
    // Only describes the save: the check on the next line still finds no item. Each awaitValue
    // then performs it anew, and the clear between the two makes the second run visible. Had the
    // result of the first run merely been replayed, the last read would find no token.
    const auto save = client.save(kFirst);
    EXPECT_EQ(keychain.exists(identity(productionAccount, group)), security::KeychainStatus::itemNotFound);
    ASSERT_TRUE(save.awaitValue(5).hasValue());
    ASSERT_TRUE(client.clearToken().isSuccess());
    ASSERT_TRUE(save.awaitValue(5).hasValue());
    EXPECT_EQ(read(client).value(), kFirst);
}

TEST_F(KeychainClientTest, MissingItemGivesNoDataAndClearingIsIdempotent) {
    const auto client = KeychainClient::live(Config::production());
    EXPECT_EQ(read(client).error(), Error::noData());
    // Nothing is stored yet, and clearing still succeeds: a missing item counts as cleared.
    EXPECT_TRUE(client.clearToken().isSuccess());
    ASSERT_TRUE(write(client, kFirst).hasValue());
    EXPECT_TRUE(client.clearToken().isSuccess());
    EXPECT_EQ(read(client).error(), Error::noData());
}

TEST_F(KeychainClientTest, UnreadableDataIsDeserializationFailed) {
    const auto client = KeychainClient::live(Config::production());
    // In turn: no JSON at all, expiresIn missing, expiresIn given as a string, and member names in
    // snake case. None of them may come back as a partly filled token.
    for (const char* data : {
             "not json",
             R"({"accessToken":"a","refreshToken":"r","tokenType":"Bearer"})",
             R"({"accessToken":"a","refreshToken":"r","tokenType":"Bearer","expiresIn":"3600"})",
             R"({"access_token":"a","refresh_token":"r","token_type":"Bearer","expires_in":3600})",
         }) {
        // The empty query matches every item, so the previous round's item is gone and the add
        // below does not meet a duplicate.
        keychain.deleteMatching({});
        ASSERT_EQ(keychain.add(identity(productionAccount, group), foundation::Data::fromString(data)),
                  security::KeychainStatus::success);
        EXPECT_EQ(read(client).error(), Error::deserializationFailed()) << data;
    }
    // Extra members and another order are fine.
    keychain.deleteMatching({});
    keychain.add(identity(productionAccount, group),
                 foundation::Data::fromString(R"({"expiresIn":5,"tokenType":"t","x":1,"refreshToken":"r","accessToken":"a"})"));
    EXPECT_EQ(read(client).value(), (TokenData{"a", "r", "t", 5}));
}

TEST_F(KeychainClientTest, EnvironmentsKeepSeparateTokens) {
    const auto staging = KeychainClient::live(Config::staging(true));
    const auto production = KeychainClient::live(Config::production());
    ASSERT_TRUE(write(production, kFirst).hasValue());
    // The production token is already stored, so noData here shows that the staging client looks
    // under its own account.
    EXPECT_EQ(read(staging).error(), Error::noData());
    ASSERT_TRUE(write(staging, kSecond).hasValue());
    EXPECT_EQ(read(production).value(), kFirst);
    EXPECT_EQ(read(staging).value(), kSecond);
}

TEST_F(KeychainClientTest, WithoutAccessGroupTheQueriesLeaveTheGroupOpen) {
    const std::string otherGroup = "Z9Y8X7W6V5.com.example.other";
    // The item has the staging account and the client's service but a foreign group. The client
    // without access group finds it because its query names no group; the one with the group does
    // not.
    keychain.add(identity(stagingAccount, otherGroup),
                 foundation::Data::fromString(
                     R"({"accessToken":"other","refreshToken":"r","tokenType":"Bearer","expiresIn":1})"));
    const auto open = KeychainClient::live(Config::staging(false));
    const auto grouped = KeychainClient::live(Config::staging(true));
    EXPECT_EQ(read(open).value().accessToken, "other");
    EXPECT_EQ(read(grouped).error(), Error::noData());
}

// Clearing removes this client's own item only, never items of other services or groups that
// share the account name; with or without the access group enabled, the same item.
TEST_F(KeychainClientTest, ClearTokenRemovesOnlyItsOwnItem) {
    // Only the existence of these items is checked, so their data need not be a token.
    const auto data = foundation::Data::fromString("x");
    keychain.add(identity(stagingAccount, "Z9Y8X7W6V5.com.example.other"), data);
    keychain.add(identity(stagingAccount, group, "com.example.other.service"), data);
    for (bool enableAccessGroup : {true, false}) {
        const auto client = KeychainClient::live(Config::staging(enableAccessGroup));
        // Saved anew in each round, as the previous round's clear removed it, and through the
        // client with the access group both times. The second round therefore clears, without
        // naming a group, an item that was saved with one.
        ASSERT_TRUE(write(KeychainClient::live(Config::staging(true)), kFirst).hasValue());
        ASSERT_TRUE(client.clearToken().isSuccess());
        EXPECT_EQ(keychain.exists(identity(stagingAccount, group)), security::KeychainStatus::itemNotFound);
        EXPECT_EQ(keychain.exists(identity(stagingAccount, "Z9Y8X7W6V5.com.example.other")),
                  security::KeychainStatus::success);
        EXPECT_EQ(keychain.exists(identity(stagingAccount, group, "com.example.other.service")),
                  security::KeychainStatus::success);
    }
}

TEST_F(KeychainClientTest, UnhandledStatusesCarryThePlatformText) {
    const auto client = KeychainClient::live(Config::production());
    ASSERT_TRUE(write(client, kFirst).hasValue());
    // Replaces the whole store with text it cannot decode. Reading, saving and clearing all have
    // to go through the store, so all three report the same platform text, and the save does not
    // quietly start a new store.
    std::ofstream(keychain.storeFile(), std::ios::trunc) << "\x01 not a store";
    const auto expected = Error::unhandledError("Unable to decode the provided data.");
    EXPECT_EQ(read(client).error(), expected);
    EXPECT_EQ(write(client, kSecond).error(), expected);
    EXPECT_EQ(client.clearToken().error(), expected);

    // A status without a text of its own becomes the plain unknown error. The line after it shows
    // that unhandled errors compare by their text, without which the three comparisons above would
    // prove little.
    EXPECT_EQ(keychainAccessorError(static_cast<security::KeychainStatus>(-67000)), Error::unknown());
    EXPECT_NE(Error::unhandledError("a"), Error::unhandledError("b"));
}

TEST(KeychainClientMock, KeepsOneTokenInMemory) {
    // The first argument makes saves fail, and the second is the token held at the start. A failed
    // save leaves that token as it was.
    auto failing = KeychainClient::mock(true, kFirst);
    EXPECT_EQ(failing.getToken().awaitValue(1).value(), kFirst);
    EXPECT_EQ(failing.save(kSecond).awaitValue(1).error(), Error::serializationFailed());
    EXPECT_EQ(failing.getToken().awaitValue(1).value(), kFirst);

    auto working = KeychainClient::mock(false, std::nullopt);
    EXPECT_EQ(working.getToken().awaitValue(1).error(), Error::noData());
    ASSERT_TRUE(working.save(kSecond).awaitValue(1).hasValue());
    EXPECT_EQ(working.getToken().awaitValue(1).value(), kSecond);
    EXPECT_TRUE(working.clearToken().isSuccess());
    EXPECT_EQ(working.getToken().awaitValue(1).error(), Error::noData());
}

// The share extension and the app are two processes over one keychain: what one saves, the other reads.
TEST_F(KeychainClientTest, ASecondProcessReadsWhatTheFirstSaved) {
    const auto client = KeychainClient::live(Config::staging(true));
    ASSERT_TRUE(write(client, kFirst).hasValue());

    const char* program = KESTROVA_KEYCHAIN_PEER;
    // posix_spawn wants pointers to non-const char, hence the casts, and a null pointer at the end
    // of the list.
    char* argv[] = {const_cast<char*>(program), const_cast<char*>("read-then-save"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program, nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // The peer exits with 0 only if it read "access-1" and its own save succeeded; 3 means a
    // missing or different token, 4 a failed save.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the peer did not read the token saved here";
    // The refresh token is the one saved here, carried over by the peer, while the access token
    // and the lifetime are the peer's own.
    EXPECT_EQ(read(client).value(), (TokenData{"access-from-peer", kFirst.refreshToken, "Bearer", 60}));
}

// The app and the share extension may both save a first token at the same moment (or one clears
// while the other saves): every save succeeds, none is refused as a duplicate or a missing item.
TEST_F(KeychainClientTest, SavesRacingWithClearsNeverFail) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 25;
    std::atomic<int> failures{0};
    // Counts exactly the threads started below, each arriving once. With a higher count they would
    // all wait forever.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const auto client = KeychainClient::live(Config::staging(true));
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i) {
                // Failures are counted in an atomic and checked after the join, so the threads
                // keep racing instead of stopping at the first one.
                if (!client.clearToken().isSuccess()) ++failures;
                const TokenData token{"thread-" + std::to_string(t), "refresh", "Bearer", i};
                if (!client.save(token).awaitValue(5).hasValue()) ++failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    // Every clear is followed by a save in the same thread, so whichever operation comes last
    // overall is a save, and a token must be there.
    ASSERT_TRUE(read(KeychainClient::live(Config::staging(true))).hasValue());
    std::ifstream store(keychain.storeFile());
    const std::string content((std::istreambuf_iterator<char>(store)), {});
    // The store holds one line for its header and one for each item. Two racing first saves that
    // both added an item would give three.
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 2) << "a header and one item, never two";
}

TEST_F(KeychainClientTest, SavesRacingAcrossProcessesNeverFail) {
    const char* program = KESTROVA_KEYCHAIN_PEER;
    // One argument list serves all three peers. With 40 rounds in each of them and 40 here, 160
    // clears and 160 saves meet in one store.
    char* argv[] = {const_cast<char*>(program), const_cast<char*>("clear-then-save"), const_cast<char*>("40"), nullptr};
    std::vector<pid_t> peers;
    for (int i = 0; i < 3; ++i) {
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, program, nullptr, nullptr, argv, environ), 0);
        peers.push_back(pid);
    }
    const auto client = KeychainClient::live(Config::staging(true));
    int failures = 0;
    for (int i = 0; i < 40; ++i) {
        if (!client.clearToken().isSuccess()) ++failures;
        if (!write(client, TokenData{"here-" + std::to_string(i), "refresh", "Bearer", 60}).hasValue()) ++failures;
    }
    // An expectation, not an assertion, so that the test goes on to wait for the peers even after
    // a failure here.
    EXPECT_EQ(failures, 0);
    for (pid_t pid : peers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a peer's save failed";
    }
}

// A write for one sign-in, live and in memory alike: made with what goes along with it while the
// stored token is of that sign-in (the same refresh token, whatever its access token now), and
// nothing at all once the token was cleared or another sign-in's saved.
TEST_F(KeychainClientTest, AWriteForASignInLandsOnlyWhileThatSignInIsStored) {
    // Shares its refresh token with kFirst, as a refreshed token of the same sign-in does; only
    // the access token differs.
    const TokenData refreshed{"access-1b", "refresh-1", "Bearer", 3600};
    struct Case {
        const char* name;
        std::optional<TokenData> stored;
        bool writes;
    };
    const Case cases[] = {
        {"her token", kFirst, true},
        {"her token refreshed meanwhile", TokenData{"access-1c", "refresh-1", "Bearer", 60}, true},
        {"another sign-in's token", kSecond, false},
        {"no token", std::nullopt, false},
    };
    for (const bool live : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(live ? "live, " : "in memory, ") + c.name);
            // The mock receives the stored token at construction. The live client's store outlasts
            // the case, so what the previous case left is cleared before this case's token is
            // saved.
            const auto client = live ? KeychainClient::live(Config::staging(true)) : KeychainClient::mock(false, c.stored);
            if (live) {
                ASSERT_TRUE(client.clearToken().isSuccess());
                if (c.stored) {
                    ASSERT_TRUE(write(client, *c.stored).hasValue());
                }
            }
            bool alongside = false;
            // The callback stands for what goes along with the write. It must run exactly when the
            // token is written, so both are compared with the same expected value. For example,
            // "access-1c" with "refresh-1" is stored: the refresh token matches kFirst's, the
            // callback runs and the refreshed token replaces it.
            const auto written = client.saveWhileSignedIn(kFirst, refreshed, [&] { alongside = true; });
            EXPECT_EQ(written.isSuccess(), c.writes);
            EXPECT_EQ(alongside, c.writes);
            const auto now = read(client);
            if (c.writes) {
                EXPECT_EQ(now.value(), refreshed);
            } else {
                EXPECT_EQ(written.error(), Error::signInChanged());
                // A refused write leaves the store as it was: the other sign-in's token stays, and
                // an empty store stays empty.
                if (c.stored) EXPECT_EQ(now.value(), *c.stored);
                else EXPECT_FALSE(now.hasValue());
            }
        }
    }
}
