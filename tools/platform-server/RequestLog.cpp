/*
 * Records handled requests in a bounded list for later queries, and as JSON lines in a file when
 * one is given. The list, the counts by path and the file share one mutex, which each public
 * method takes for itself. The counts are kept apart from the list, so they stay right when old
 * entries drop out.
 */
#include "tools/platform-server/RequestLog.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

namespace platformserver {

// Compares names without regard to case and returns the first match in the order of headers.
std::optional<std::string> LoggedRequest::header(const std::string& name) const {
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    const std::string wanted = lower(name);
    for (const auto& [key, value] : headers) {
        if (lower(key) == wanted) return value;
    }
    return std::nullopt;
}

// A limit of 0 is raised to 1, so the latest request is always kept. An empty path means no file.
RequestLog::RequestLog(const std::filesystem::path& file, std::size_t limit) : limit_(std::max<std::size_t>(limit, 1)) {
    if (!file.empty()) file_.open(file, std::ios::app);
}

void RequestLog::record(LoggedRequest entry) {
    std::lock_guard lock(mutex_);
    if (file_.is_open()) {
        nlohmann::json query = nlohmann::json::object();
        for (const auto& [k, v] : entry.query) query[k] = v;
        nlohmann::json headers = nlohmann::json::object();
        for (const auto& [k, v] : entry.headers) headers[k] = v;
        nlohmann::json line = {{"method", entry.method}, {"path", entry.path}, {"query", query},
                               {"headers", headers},     {"body", entry.body}, {"status", entry.status}};
        // The steady clock in microseconds: comparable with other processes' on this machine.
        const auto micros = [](std::chrono::steady_clock::time_point t) {
            return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
        };
        line["arrived_us"] = micros(entry.arrivedAt);
        line["answered_us"] = micros(entry.answeredAt);
        // A body may hold bytes that are not UTF-8, on which dump would throw by default; here
        // they are replaced. Line breaks inside values are escaped, so an entry stays on one line.
        file_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        file_.flush();
    }
    // Counted before the move below, which empties entry.path. Status 0 marks a request that got
    // no answer.
    if (entry.status != 0) ++answered_[entry.path];
    entries_.push_back(std::move(entry));
    while (entries_.size() > limit_) entries_.pop_front();
}

std::vector<LoggedRequest> RequestLog::entries() const {
    std::lock_guard lock(mutex_);
    // A copy made under the lock, so the caller can read it while new requests are recorded.
    return {entries_.begin(), entries_.end()};
}

std::size_t RequestLog::answeredCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = answered_.find(path);
    return it == answered_.end() ? 0 : it->second;
}

// Resets the list and the counts; lines already in the file stay.
void RequestLog::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    answered_.clear();
}

}  // namespace platformserver
