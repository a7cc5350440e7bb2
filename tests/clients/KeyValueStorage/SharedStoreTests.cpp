// The app group's store shared by two processes: this test binary and the peer program.
#include <gtest/gtest.h>

#include <csignal>

#include "clients/Configuration/Constant.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "tests/clients/KeyValueStorage/Peer.h"
#include "tests/support/TempHome.h"

namespace {
using foundation::PropertyList;
using foundation::UserDefaults;
using kestrova::KeyValueStorage;
using Key = kestrova::KeyValueStorage::Key;
using testsupport::Peer;

class SharedStoreTest : public ::testing::Test {
protected:
    // Declared before suite, so it is constructed first and destroyed last: the suite is opened
    // while the temporary home is in place.
    testsupport::TempHome home;
    std::shared_ptr<UserDefaults> suite = UserDefaults::suite(kestrova::Constant::appGroupIdentifier);
};

TEST_F(SharedStoreTest, AWriteByOneProgramIsSeenByTheOthersNextRead) {
    auto storage = KeyValueStorage::live();
    storage.setInt(5, Key::appLaunchCount);
    Peer reader({KESTROVA_PEER_PATH, "get-int", "appLaunchCount"});
    EXPECT_EQ(reader.readLine(), "5");
    EXPECT_EQ(reader.wait(), 0);

    Peer writer({KESTROVA_PEER_PATH, "set-int", "savedJobCount", "41"});
    // The writer must have ended before the value is read here; otherwise the read could come
    // before the write.
    ASSERT_EQ(writer.wait(), 0);
    EXPECT_EQ(storage.getInt(Key::savedJobCount), 41);
}

TEST_F(SharedStoreTest, ConcurrentWritersLoseNothing) {
    constexpr int kCount = 150;
    Peer first({KESTROVA_PEER_PATH, "write-many", "first.", std::to_string(kCount)});
    Peer second({KESTROVA_PEER_PATH, "write-many", "second.", std::to_string(kCount)});
    // Both programs are already spawned when the two lines go out, right before this process
    // starts its own loop, so that the three series of writes can overlap.
    first.writeLine("go");
    second.writeLine("go");
    for (int i = 0; i < kCount; ++i) suite->set(PropertyList(i), "mine." + std::to_string(i));
    ASSERT_EQ(first.wait(), 0);
    ASSERT_EQ(second.wait(), 0);
    const auto all = suite->dictionaryRepresentation();
    for (const char* prefix : {"first.", "second.", "mine."})
        for (int i = 0; i < kCount; ++i)
            EXPECT_EQ(suite->integer(prefix + std::to_string(i)), i) << prefix << i;
    // Three writers with 150 keys each and no shared prefix make exactly 450 entries; a lost write
    // lowers the total and a stray key raises it.
    EXPECT_EQ(all.size(), 3u * kCount);
}

TEST_F(SharedStoreTest, AWriterKilledMidWriteLeavesAWholeValue) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        Peer writer({KESTROVA_PEER_PATH, "hammer", "big"});
        ASSERT_EQ(writer.readLine(), "ready");
        writer.kill(SIGKILL);
        EXPECT_EQ(writer.wait(), -SIGKILL);
        auto value = suite->string("big");
        ASSERT_TRUE(value);
        // The size is checked before front() is used below. One repeated character over all 262144
        // bytes shows that the value comes from a single write, since a mix of two different fills
        // would contain a second character.
        ASSERT_EQ(value->size(), 256u * 1024);
        EXPECT_EQ(value->find_first_not_of(value->front()), std::string::npos);
    }
}

TEST_F(SharedStoreTest, OnlyOneProgramTakesAHandedOverEntry) {
    for (int round = 0; round < 3; ++round) {
        // The value names its round, so an entry left over from an earlier round would not pass
        // for this one.
        suite->set(PropertyList("profile-" + std::to_string(round)), "handover");
        Peer first({KESTROVA_PEER_PATH, "take", "handover"});
        Peer second({KESTROVA_PEER_PATH, "take", "handover"});
        first.writeLine("go");
        second.writeLine("go");
        const auto mine = suite->takeObject("handover");
        std::vector<std::string> taken;
        for (auto* peer : {&first, &second}) {
            auto line = peer->readLine();
            ASSERT_TRUE(line);
            if (*line != "none") taken.push_back(*line);
            EXPECT_EQ(peer->wait(), 0);
        }
        if (mine) taken.push_back(*mine->get<std::string>());
        // One comparison covers both failures: two takers would give two elements, and a lost
        // entry would give none.
        EXPECT_EQ(taken, std::vector<std::string>{"profile-" + std::to_string(round)});
    }
}

}  // namespace
