#pragma once
// Every request the server answered (or cut), kept in memory and optionally appended to a
// file as one JSON line each.
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "tools/platform-server/PlatformServer.h"

namespace platformserver {

class RequestLog {
public:
    explicit RequestLog(const std::filesystem::path& file);
    void record(LoggedRequest entry);
    std::vector<LoggedRequest> entries() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<LoggedRequest> entries_;
    std::ofstream file_;
};

}  // namespace platformserver
