/*
 * Checks file locks between processes, the replacing of files in one step, and the conversion
 * between day numbers and calendar dates. The file tests work in a temporary home of their own;
 * the lock test asks a forked child whether the lock is free, because the question is what another
 * process sees. Date results are compared with the C library's.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/CivilDate.h"
#include "platform/foundation/FileLock.h"
#include "platform/foundation/FileManager.h"
#include "tests/support/TempHome.h"

namespace fs = std::filesystem;

namespace {

// Whether another process can take the lock on the file right now.
bool otherProcessCanLock(const fs::path& file) {
    // The child opens the file anew because an flock belongs to an open file description: a
    // descriptor inherited from the parent would share its lock and not conflict.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        // _exit skips the exit handlers and buffered output copied from the test process. A lock
        // won here ends with the child, before waitpid returns.
        _exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FileLock, ExcludesOtherProcessesForItsLifeOnly) {
    testsupport::TempHome home;
    const fs::path lockFile = home.path() / "store.lock";
    {
        foundation::FileLock lock(lockFile);
        ASSERT_TRUE(lock.held());
        EXPECT_FALSE(otherProcessCanLock(lockFile));
        foundation::FileLock moved = std::move(lock);
        EXPECT_FALSE(lock.held());
        EXPECT_FALSE(otherProcessCanLock(lockFile)) << "a move keeps the lock";
    }
    EXPECT_TRUE(otherProcessCanLock(lockFile));
    // Releasing leaves the file in place; were it deleted, two processes could hold locks on
    // different files of the same name.
    EXPECT_TRUE(fs::exists(lockFile));
}

TEST(FileLock, AFolderThatIsMissingGivesNoLock) {
    testsupport::TempHome home;
    foundation::FileLock lock(home.path() / "missing" / "store.lock");
    EXPECT_FALSE(lock.held());
}

TEST(AtomicWrite, AFailedReplaceKeepsTheTargetAndLeavesNoTemporary) {
    testsupport::TempHome home;
    const fs::path target = home.path() / "queue";
    fs::create_directories(target / "inside");  // a folder cannot be replaced by a file
    try {
        foundation::writeFileAtomically(target, "new");
        ADD_FAILURE() << "no error";
    } catch (const foundation::FileError& error) {
        // The error names the file the caller asked for, not the temporary one.
        EXPECT_EQ(error.path(), target);
    }
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(home.path())) ++entries;
    // The one entry is the target folder itself.
    EXPECT_EQ(entries, 1);
}

TEST(AtomicWrite, ReplacesWholeContentOwnerOnly) {
    testsupport::TempHome home;
    const fs::path target = home.path() / "traits";
    foundation::writeFileAtomically(target, std::string(10000, 'a'));
    // The length is given because the text holds a zero byte, where a plain literal would end.
    // Being far shorter than the first content, it would also reveal an old tail.
    foundation::writeFileAtomically(target, std::string("b\0c", 3));
    std::ifstream in(target, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, std::string("b\0c", 3));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// The shared date arithmetic agrees with the C library over years 0 to 9999, leap days included.
TEST(CivilDate, AgreesWithTheSystemCalendar) {
    using namespace foundation::civil;
    // The bounds are 0000-01-01 and 9999-12-31. A step of 173 days tries about 21,000 dates and
    // lands on changing months and days.
    for (std::int64_t days = -719528; days <= 2932896; days += 173) {
        const YearMonthDay date = civilFromDays(days);
        ASSERT_EQ(daysFromCivil(date.year, date.month, date.day), days);
        const std::time_t seconds = static_cast<std::time_t>(days) * 86400;
        std::tm utc{};
        ASSERT_NE(::gmtime_r(&seconds, &utc), nullptr);
        ASSERT_EQ(date.year, utc.tm_year + 1900) << days;
        ASSERT_EQ(date.month, static_cast<unsigned>(utc.tm_mon + 1)) << days;
        ASSERT_EQ(date.day, static_cast<unsigned>(utc.tm_mday)) << days;
        ASSERT_LE(date.day, daysInMonth(date.year, date.month));
    }
    // Days are rounded down, so the second of the day is not negative: -1 is day -1 plus 86399
    // seconds.
    EXPECT_EQ(splitSeconds(-1).day, -1);
    EXPECT_EQ(splitSeconds(-1).second, 86399);
    EXPECT_EQ(civilFromDays(daysFromCivil(2024, 2, 29)).day, 29u);
}

}  // namespace
