/*
 * Exercises the keychain through a fixture that supplies a temporary home, one Keychain and one
 * fully specified query. The earlier tests stay inside this process and check status codes, how
 * absent query fields match, and what ends up on disk. The last two start the keychain-probe
 * program with posix_spawn and hand it this process's environment, so both programs work on the
 * same store. The probe's exit code, and its standard output for reads, tell the test what the
 * other process saw.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/security/Keychain.h"
#include "tests/support/TempHome.h"

extern char** environ;

namespace security {
namespace {

const std::string kService = "com.kestrova.access.token";
const std::string kAccount = "com.kestrova.vendor.token.staging";
const std::string kGroup = "TEAMID1234.com.kestrova.application.keychain";

foundation::Data bytes(const std::string& s) { return foundation::Data::fromString(s); }

class KeychainTest : public ::testing::Test {
protected:
    // Declared ahead of the keychain because members are built in declaration order and destroyed
    // in reverse. The home exists before the keychain is made and outlasts it; the store file lies
    // beneath it.
    testsupport::TempHome home;
    Keychain keychain{kGroup};
    KeychainQuery item{kService, kAccount, kGroup};
};

TEST_F(KeychainTest, AddCopyUpdateDelete) {
    EXPECT_EQ(keychain.copyMatching(item).status, KeychainStatus::itemNotFound);
    // An update never creates the item: with nothing stored it reports itemNotFound, and the add
    // below still succeeds.
    EXPECT_EQ(keychain.update(item, bytes("x")), KeychainStatus::itemNotFound);

    ASSERT_EQ(keychain.add(item, bytes(R"({"accessToken":"a"})")), KeychainStatus::success);
    // A refused duplicate must leave the first value alone, which the read that follows confirms.
    EXPECT_EQ(keychain.add(item, bytes("again")), KeychainStatus::duplicateItem);
    auto found = keychain.copyMatching(item);
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value->data.toString(), R"({"accessToken":"a"})");
    // The add passed no accessibility, so this pins the default.
    EXPECT_EQ(found.value->accessibility, Accessibility::afterFirstUnlock);

    ASSERT_EQ(keychain.update(item, bytes("b")), KeychainStatus::success);
    EXPECT_EQ(keychain.copyMatching(item).value->data.toString(), "b");

    EXPECT_EQ(keychain.deleteItem(kService, kAccount, kGroup), KeychainStatus::success);
    EXPECT_EQ(keychain.exists(item), KeychainStatus::itemNotFound);
    // Deleting what is already gone is reported as itemNotFound, not as a quiet success.
    EXPECT_EQ(keychain.deleteItem(kService, kAccount, kGroup), KeychainStatus::itemNotFound);
}

TEST_F(KeychainTest, AddOrUpdateAddsOnceThenReplacesKeepingTheItemsOwnGroupAndAccessibility) {
    // A write needs a definite account, so leaving it out gives param before anything is stored.
    EXPECT_EQ(keychain.addOrUpdate({kService, std::nullopt, kGroup}, bytes("a")), KeychainStatus::param);
    ASSERT_EQ(keychain.addOrUpdate({kService, kAccount, std::nullopt}, bytes("a"), Accessibility::whenUnlocked),
              KeychainStatus::success);
    // The item already exists with whenUnlocked, so this call replaces its data alone. The
    // accessibility passed here applies to a new item and is ignored, as the comparison below
    // shows.
    ASSERT_EQ(keychain.addOrUpdate(item, bytes("b"), Accessibility::always), KeychainStatus::success);
    const auto found = keychain.copyMatching({kService, kAccount, std::nullopt});
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(*found.value, (KeychainItem{kService, kAccount, kGroup, bytes("b"), Accessibility::whenUnlocked}));
    // The raw file is counted because a query returns a single match and would not reveal a second
    // record for the same item.
    std::ifstream store(keychain.storeFile());
    const std::string content((std::istreambuf_iterator<char>(store)), {});
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 2) << "updated in place, never added twice";
}

TEST_F(KeychainTest, AccessibilityIsKeptAcrossUpdates) {
    ASSERT_EQ(keychain.add(item, bytes("a"), Accessibility::whenUnlocked), KeychainStatus::success);
    ASSERT_EQ(keychain.update(item, bytes("b")), KeychainStatus::success);
    // update takes no accessibility, so the value chosen at add time has to survive the rewrite.
    EXPECT_EQ(keychain.copyMatching(item).value->accessibility, Accessibility::whenUnlocked);
}

TEST_F(KeychainTest, AbsentGroupAddsToTheDefaultAndMatchesAnyGroup) {
    ASSERT_EQ(keychain.add({kService, kAccount, std::nullopt}, bytes("a")), KeychainStatus::success);
    // Reading back through the fully specified query shows that the absent group was stored as the
    // default group, not left blank.
    EXPECT_EQ(keychain.copyMatching(item).value->accessGroup, kGroup);
    // The group is part of an item's identity: the same service and account under another group is
    // a second item, not a duplicate.
    ASSERT_EQ(keychain.add({kService, kAccount, "OTHER.group"}, bytes("b")), KeychainStatus::success);
    EXPECT_EQ(keychain.copyMatching({kService, kAccount, std::nullopt}).value->data.toString(), "a")
        << "first in creation order";
    EXPECT_EQ(keychain.add({std::nullopt, kAccount, kGroup}, bytes("c")), KeychainStatus::param);
}

TEST_F(KeychainTest, DeleteByExactTripleLeavesNeighbours) {
    // Each neighbour differs from the item in exactly one field: group, service, then account. A
    // delete that ignored one of the three would take a neighbour with it.
    const std::vector<KeychainQuery> neighbours = {
        {kService, kAccount, "OTHER.group"}, {"other.service", kAccount, kGroup}, {kService, "other.account", kGroup}};
    ASSERT_EQ(keychain.add(item, bytes("mine")), KeychainStatus::success);
    for (const auto& n : neighbours) ASSERT_EQ(keychain.add(n, bytes("theirs")), KeychainStatus::success);

    EXPECT_EQ(keychain.deleteItem(kService, kAccount, kGroup), KeychainStatus::success);
    EXPECT_EQ(keychain.exists(item), KeychainStatus::itemNotFound);
    for (const auto& n : neighbours) EXPECT_EQ(keychain.exists(n), KeychainStatus::success) << *n.accessGroup;

    // A query naming only the account reaches every group and service.
    EXPECT_EQ(keychain.deleteMatching({std::nullopt, kAccount, std::nullopt}), KeychainStatus::success);
    // This is the one neighbour with a different account, so it alone outlives the delete by
    // account.
    EXPECT_EQ(keychain.exists({kService, "other.account", kGroup}), KeychainStatus::success);
    EXPECT_EQ(keychain.exists({std::nullopt, kAccount, std::nullopt}), KeychainStatus::itemNotFound);
}

TEST_F(KeychainTest, StoreIsOwnerOnlyOutsideTheProjectAndLeavesNoTemporaries) {
    ASSERT_EQ(keychain.add(item, bytes("secret")), KeychainStatus::success);
    // The second write makes the directory listing below cover replacing an existing store as well
    // as creating one.
    ASSERT_EQ(keychain.update(item, bytes("secret2")), KeychainStatus::success);
    const auto file = keychain.storeFile();
    EXPECT_EQ(file.parent_path(), home.path() / "keychain");
    struct stat st {};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type, which st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        const auto name = entry.path().filename().string();
        EXPECT_TRUE(name == "items.keychain" || name == "keychain.lock") << name;
    }
}

TEST_F(KeychainTest, DamagedStoreIsReportedNotOverwritten) {
    ASSERT_EQ(keychain.add(item, bytes("a")), KeychainStatus::success);
    // The unnamed stream truncates the store and is destroyed at the end of the statement, so the
    // text is flushed before the next read.
    std::ofstream(keychain.storeFile()) << "garbage\n";
    EXPECT_EQ(keychain.copyMatching(item).status, KeychainStatus::decode);
    // The account is new, so the refusal comes from the unreadable store and not from a duplicate.
    // Adding must stop before writing, or whatever the damaged file still held would be lost.
    EXPECT_EQ(keychain.add({kService, "x", kGroup}, bytes("b")), KeychainStatus::decode);
    std::ifstream in(keychain.storeFile());
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "garbage\n");
    EXPECT_TRUE(errorMessage(KeychainStatus::decode));
    EXPECT_FALSE(errorMessage(-1));
}

// The other program: a real second process over the same KESTROVA_HOME.
pid_t spawnProbe(std::vector<std::string> args, int stdoutFd = -1) {
    // The arguments come by value so the program path can go in front as argv[0]. The raw pointers
    // are collected after this insert, which could move the strings, and stay good until
    // posix_spawn returns.
    args.insert(args.begin(), KEYCHAIN_PROBE);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, KEYCHAIN_PROBE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of setting errno, so a non-zero result becomes a
    // pid of -1 that callers can test.
    return rc == 0 ? pid : -1;
}

// Gives the child's exit code, or -1 when the wait fails or the child was ended by a signal, so a
// crash can't pass for the 0 or 4 that the tests expect.
int waitExit(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(KeychainTest, AnotherProcessReadsWhatThisOneSavedAndTheReverse) {
    ASSERT_EQ(keychain.add(item, bytes(R"({"accessToken":"from-app"})")), KeychainStatus::success);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    // The parent closes its own copy of the write end right after this. While that copy stayed
    // open, the read loop would never reach end of file.
    pid_t reader = spawnProbe({"read", kService, kAccount, kGroup}, out[1]);
    ::close(out[1]);
    ASSERT_GT(reader, 0);
    std::string read;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) read.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    // The child is waited for after its output has been drained, so it can't be stuck writing to a
    // full pipe.
    EXPECT_EQ(waitExit(reader), 0);
    EXPECT_EQ(read, R"({"accessToken":"from-app"})");

    EXPECT_EQ(waitExit(spawnProbe({"add", kService, "com.kestrova.vendor.token.production", kGroup, "from-extension"})), 0);
    EXPECT_EQ(keychain.copyMatching({kService, "com.kestrova.vendor.token.production", kGroup}).value->data.toString(),
              "from-extension");
    // The probe exits with 4 for an add that does not succeed; here the item saved at the top of
    // the test is in the way.
    EXPECT_EQ(waitExit(spawnProbe({"add", kService, kAccount, kGroup, "dup"})), 4) << "duplicate across processes";
}

TEST_F(KeychainTest, ConcurrentWritersFromTwoProcessesLoseNothing) {
    // Two probes and this process each add 30 items. The prefixes keep the account names apart, so
    // a failed add can't be put down to a duplicate.
    pid_t a = spawnProbe({"add-many", kService, "a-", kGroup, "30"});
    pid_t b = spawnProbe({"add-many", kService, "b-", kGroup, "30"});
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(keychain.add({kService, "c-" + std::to_string(i), kGroup}, bytes("v")), KeychainStatus::success);
    }
    // Both writers must have finished before the store is checked for completeness.
    EXPECT_EQ(waitExit(a), 0);
    EXPECT_EQ(waitExit(b), 0);
    // Looks up 3 × 30 = 90 accounts. If one process wrote back a stale copy of the store,
    // another's items would be missing here.
    for (const char* prefix : {"a-", "b-", "c-"}) {
        for (int i = 0; i < 30; ++i) {
            EXPECT_EQ(keychain.exists({kService, prefix + std::to_string(i), kGroup}), KeychainStatus::success)
                << prefix << i;
        }
    }
}

}  // namespace
}  // namespace security
