/*
 * Checks the file operations of the shared FileManager: writing, reading, attributes, removal and
 * group containers. Failures arrive as FileError, carrying the system's code and the path
 * concerned, while a container name that cannot be used gives an empty optional instead.
 */
#include "platform/foundation/FileManager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/time.h>

#include "tests/support/TempHome.h"

namespace {
using foundation::Data;
namespace FileAttributeKey = foundation::FileAttributeKey;
using foundation::FileError;
using foundation::FileManager;
namespace fs = std::filesystem;

// The manager is one shared object, but each test gets a new temporary home, under which the
// containers are placed. The home is declared first and so is set up before the manager is
// fetched.
class FileManagerTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    FileManager& files = FileManager::defaultManager();
};

TEST_F(FileManagerTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
    auto container = files.containerURL("group.com.kestrova.test");
    ASSERT_TRUE(container);
    const fs::path file = *container / "queue";
    // This write relies on containerURL having made the folder, since a write into a folder that
    // does not exist fails.
    files.writeAtomically(file, Data::fromString("a much longer first content"));
    files.writeAtomically(file, Data::fromString("short"));
    EXPECT_EQ(files.contents(file).toString(), "short");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(*container)) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(FileManagerTest, MissingFilesFailWithTheSystemError) {
    const fs::path missing = home.path() / "missing";
    // Reading, removing and asking for attributes must all fail alike; an operation that returns
    // normally is reported as a failure.
    for (auto operation : std::vector<std::function<void()>>{
             [&] { files.contents(missing); }, [&] { files.removeItem(missing); },
             [&] { files.attributesOfItem(missing); }}) {
        try {
            operation();
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.code().value(), ENOENT);
            EXPECT_EQ(error.path(), missing);
        }
    }
    EXPECT_THROW(files.writeAtomically(home.path() / "no-folder" / "file", Data()), FileError);
}

TEST_F(FileManagerTest, AttributesGiveTheModificationDateAndSize) {
    const fs::path file = home.path() / "aged";
    files.writeAtomically(file, Data::fromString("12345"));
    // The first entry is the access time and the second the modification time, with microseconds:
    // 500000 is the half second expected below. The two differ so that a mix-up would show.
    const timeval times[2] = {{1000000000, 0}, {1000000000, 500000}};
    ASSERT_EQ(::utimes(file.c_str(), times), 0);
    auto attributes = files.attributesOfItem(file);
    EXPECT_EQ(attributes.at(std::string(FileAttributeKey::modificationDate)),
              foundation::PropertyList(foundation::Date::fromTimeIntervalSince1970(1000000000.5)));
    EXPECT_EQ(attributes.at(std::string(FileAttributeKey::size)), foundation::PropertyList(5));
    EXPECT_EQ(attributes.at(std::string(FileAttributeKey::type)), foundation::PropertyList("regular"));
}

TEST_F(FileManagerTest, ContainerNamesThatCannotNameAFolderGiveNothing) {
    // A container is a single folder under app-groups, so a name that is empty, holds a separator
    // or points to the parent is refused.
    EXPECT_EQ(files.containerURL(""), std::nullopt);
    EXPECT_EQ(files.containerURL("a/b"), std::nullopt);
    EXPECT_EQ(files.containerURL(".."), std::nullopt);
    EXPECT_EQ(files.containerURL("group.x"), home.path() / "app-groups" / "group.x");
}

TEST_F(FileManagerTest, RemoveItemDeletesAFile) {
    const fs::path file = home.path() / "gone";
    files.writeAtomically(file, Data::fromString("x"));
    files.removeItem(file);
    EXPECT_FALSE(files.fileExists(file));
}

}  // namespace
