#pragma once
// An exclusive advisory lock (flock) on a lock file, held for the object's life: the one way two
// processes sharing a folder (the app and its extension) serialise a read-change-write of the
// files there. The lock file is created owner-only when missing and is never removed.
//
//     foundation::FileLock lock(folder / "store.lock");
//     if (!lock.held()) return Status::io;
//     auto items = read(); change(items); foundation::writeFileAtomically(file, encode(items));
#include <filesystem>

namespace foundation {

class FileLock {
public:
    // Blocks until the lock is taken; held() is false when the lock file cannot be opened or locked.
    explicit FileLock(const std::filesystem::path& lockFile);
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    void release() noexcept;
    int fd_ = -1;
};

}  // namespace foundation
