#pragma once
// The one atomic whole-file write: the bytes go to an owner-only temporary file beside the target,
// are flushed to disk, and the temporary is renamed over the target, so a reader (or a crash)
// sees the old content or the new one, never a torn file. Concurrent writers from several
// processes serialise with a foundation::FileLock; the write itself does not lock.
#include <filesystem>
#include <string_view>

namespace foundation {

// Throws foundation::FileError (a std::system_error) naming the target when any step fails; the
// temporary file is then removed and the target left as it was.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Removes the temporary files that writes of `path` left when their process ended mid-write (a
// program that exits while a worker thread writes). Only safe while holding the lock that
// serialises every writer of `path`: a temporary seen then belongs to no write under way.
void removeInterruptedWrites(const std::filesystem::path& path);

}  // namespace foundation
