/*
 * Checks where the program's folders lie under a temporary home, and that asking for one also
 * creates it.
 */
#include "platform/foundation/Paths.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(Paths, FoldersLiveUnderKestrovaHomeAndTheKeychainIsOwnerOnly) {
    testsupport::TempHome home;
    EXPECT_EQ(foundation::kestrovaHome(), home.path());
    auto group = foundation::appGroupDirectory("group.com.kestrova.app");
    EXPECT_EQ(group, home.path() / "app-groups" / "group.com.kestrova.app");
    EXPECT_TRUE(std::filesystem::is_directory(group));
    struct stat st {};
    ASSERT_EQ(::stat(foundation::keychainDirectory().c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}
