/*
 * Replaces a file's whole content by writing a temporary neighbour and renaming it over the
 * target. A guard object owns the temporary's descriptor and name, so a throw at any step before
 * the rename cleans up both. The cleanup of interrupted writes recognises leftovers by the same
 * name prefix that the write uses.
 */
#include "platform/foundation/AtomicWrite.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/foundation/FileManager.h"

namespace foundation {

namespace {

// Closes the descriptor and removes the temporary file unless the write was committed.
struct TemporaryFile {
    std::string path;
    // Negative means there is nothing to close, as an empty path means there is nothing to unlink.
    int fd = -1;
    bool committed = false;
    ~TemporaryFile() {
        if (fd >= 0) ::close(fd);
        if (!committed && !path.empty()) ::unlink(path.c_str());
    }
};

// The temporary's name beside the target, less mkostemp's six characters.
std::string temporaryPrefix(const std::filesystem::path& path) { return "." + path.filename().string() + ".tmp-"; }

}  // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    TemporaryFile temp;
    std::string name = temporaryPrefix(path) + "XXXXXX";
    // Placed in the target's own folder because rename cannot move a file across file systems.
    temp.path = (path.parent_path() / name).string();
    temp.fd = ::mkostemp(temp.path.data(), O_CLOEXEC);  // created 0600
    if (temp.fd < 0) {
        // Saved first because later calls may change errno. The path is cleared because no file
        // was created for the guard to remove.
        const int error = errno;
        temp.path.clear();
        throw FileError(error, "write", path);
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(temp.fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(errno, "write", path);
        }
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        written += static_cast<std::size_t>(n);
    }
    // Flushed before the rename; otherwise a crash could leave the new name on disk without its
    // bytes.
    if (::fsync(temp.fd) != 0) throw FileError(errno, "write", path);
    const int closed = ::close(temp.fd);
    // Cleared before the result is checked, so the guard cannot close a number that another thread
    // may have been given meanwhile.
    temp.fd = -1;
    if (closed != 0) throw FileError(errno, "write", path);
    if (::rename(temp.path.c_str(), path.c_str()) != 0) throw FileError(errno, "write", path);
    temp.committed = true;
    // The rename itself reaches the disk with the folder's entry; a failure here loses nothing the
    // reader can see, so it is not reported.
    const std::string folder = path.parent_path().empty() ? std::string(".") : path.parent_path().string();
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void removeInterruptedWrites(const std::filesystem::path& path) {
    const std::string prefix = temporaryPrefix(path);
    const std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) return;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        // For "a.txt" the prefix is ".a.txt.tmp-", 11 characters, so only names of exactly 17
        // characters that start with it are removed.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
            std::error_code ignored;
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

}  // namespace foundation
