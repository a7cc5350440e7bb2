#pragma once
// Every request the server answered (or cut), kept in memory and optionally appended to a
// file as one JSON line each.
#include <filesystem>
#include <deque>
#include <fstream>
#include <map>
#include <string>
#include <mutex>
#include <vector>

#include "tools/platform-server/PlatformServer.h"

namespace platformserver {

class RequestLog {
public:
    // Keeps the latest `limit` requests in memory (the file gets them all).
    RequestLog(const std::filesystem::path& file, std::size_t limit = 10000);
    void record(LoggedRequest entry);
    std::vector<LoggedRequest> entries() const;
    // Requests to the path answered (status not 0) since the start or the last clear, also those
    // the log no longer holds.
    std::size_t answeredCount(const std::string& path) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::size_t limit_;
    std::deque<LoggedRequest> entries_;
    std::map<std::string, std::size_t> answered_;
    std::ofstream file_;
};

}  // namespace platformserver
