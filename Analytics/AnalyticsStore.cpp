/*
 * Keeps the event queue and the traits in files shared with another program, holding one file lock
 * during each load, append and save. The queue is a full file plus a journal: appendEvent extends
 * the journal, and saveEvents folds it into a new full file. A save is a three-way merge of the
 * caller's state, the disk and a baseline, which records what this program last knew to be stored.
 * Call load first, as it sets the baselines. An event in the baseline but gone from disk counts as
 * sent elsewhere, so the baseline may advance only once the disk agrees with it.
 */
#include "Analytics/AnalyticsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/foundation/AtomicWrite.h"
#include "platform/foundation/FileLock.h"

namespace kestrova {

namespace {

// Part of the journal's first line, which is compared as a whole: changing this text makes
// existing journals be ignored and then replaced.
constexpr const char* kJournalMagic = "kestrova-analytics-journal 1";
// About a full queue's worth of payloads; folding it in costs one queue write.
constexpr off_t kJournalFoldBytes = 256 * 1024;

std::optional<std::string> readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

AnalyticsStore::AnalyticsStore(std::filesystem::path directory) : directory_(std::move(directory)) {}

std::string AnalyticsStore::encodeTraits(const AnalyticsTraitMap& traits) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& [trait, value] : traits) {
        array.push_back(std::string(analytics_traits::rawValue(trait)));
        array.push_back(value);
    }
    return array.dump();
}

// An odd length, an element that is not text or an unknown name rejects the whole text, which
// readTraits turns into an empty map. A name that occurs twice keeps its last value.
AnalyticsTraitMap AnalyticsStore::decodeTraits(const std::string& text) {
    const auto array = nlohmann::json::parse(text);
    if (!array.is_array() || array.size() % 2 != 0) throw std::runtime_error("traits: expected pairs");
    AnalyticsTraitMap traits;
    for (std::size_t i = 0; i < array.size(); i += 2) {
        if (!array[i].is_string() || !array[i + 1].is_string()) throw std::runtime_error("traits: expected texts");
        auto trait = analytics_traits::fromRawValue(array[i].get<std::string>());
        if (!trait) throw std::runtime_error("traits: unknown trait");
        traits[*trait] = array[i + 1].get<std::string>();
    }
    return traits;
}

// A missing file and one with a single undecodable payload both give nullopt, which differs from a
// readable but empty queue.
std::optional<AnalyticsEventQueue> AnalyticsStore::readQueueFile() const {
    auto text = readText(directory_ / kAnalyticsQueueFile);
    if (!text) return std::nullopt;
    try {
        AnalyticsEventQueue events;
        for (auto& payload : AnalyticsEventPayload::decodeList(*text)) {
            auto key = payload.idempotencyKey;
            events.emplace(key, std::move(payload));
        }
        return events;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Ties a journal to one state of the queue file through inode, size and modification time. Once
// that file is replaced the header no longer matches, so entries already folded in are not applied
// again.
std::string AnalyticsStore::journalHeader() const {
    std::string header = kJournalMagic;
    struct stat status {};
    if (::stat((directory_ / kAnalyticsQueueFile).c_str(), &status) != 0) return header + " none";
    return header + " " + std::to_string(status.st_ino) + " " + std::to_string(status.st_size) + " " +
           std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
}

// Starts from the queue file, or from withoutFile when that cannot be read, and replays the
// journal on top in order. The flag tells whether at least one journal line was applied.
std::pair<AnalyticsEventQueue, bool> AnalyticsStore::readEvents(const AnalyticsEventQueue& withoutFile) const {
    AnalyticsEventQueue events = readQueueFile().value_or(withoutFile);
    auto journal = readText(directory_ / kAnalyticsJournalFile);
    if (!journal) return {std::move(events), false};
    std::istringstream lines(*journal);
    std::string line;
    if (!std::getline(lines, line) || line != journalHeader()) return {std::move(events), false};
    bool changed = false;
    while (std::getline(lines, line)) {
        // A line cut short by a program killed while writing it is skipped, not fatal.
        if (line.size() < 2) continue;
        try {
            if (line[0] == '+') {
                // The brackets make the single payload a list that decodeList accepts. JSON
                // escapes line breaks inside text, so one payload stays on one line.
                for (auto& payload : AnalyticsEventPayload::decodeList("[" + line.substr(1) + "]")) {
                    auto key = payload.idempotencyKey;
                    events.insert_or_assign(key, std::move(payload));
                    changed = true;
                }
            } else if (line[0] == '-') {
                if (auto key = foundation::UUID::fromString(line.substr(1))) {
                    events.erase(*key);
                    changed = true;
                }
            }
        } catch (const std::exception&) {
        }
    }
    return {std::move(events), changed};
}

// Returns true when the journal has outgrown kJournalFoldBytes and the caller should run
// saveEvents. Throws if the journal cannot be opened or written.
bool AnalyticsStore::appendEvent(const AnalyticsEventPayload& added, const std::vector<foundation::UUID>& dropped) {
    std::error_code ignored;
    std::filesystem::create_directories(directory_, ignored);
    foundation::FileLock lock(directory_ / "com.kestrova.analytics.lock");
    const auto journal = directory_ / kAnalyticsJournalFile;
    const std::string header = journalHeader();
    // Only the first line is read: its cost does not grow with the journal.
    std::string first;
    if (std::ifstream in(journal, std::ios::binary); in) std::getline(in, first);
    if (first != header) writeFile(kAnalyticsJournalFile, header + "\n");  // absent, or following an older file
    // The added line goes before the dropped ones: when the new event is itself dropped, replay
    // adds it and then erases it. The other way round it would stay.
    std::string lines = "+" + added.jsonText() + "\n";
    for (const auto& key : dropped) {
        lines += '-';
        lines += key.uuidString();
        lines += '\n';
    }
    const int fd = ::open(journal.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + journal.string());
    std::size_t written = 0;
    // write may take fewer bytes than asked or be interrupted by a signal, so the loop resumes
    // where it stopped.
    while (written < lines.size()) {
        const ssize_t n = ::write(fd, lines.data() + written, lines.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved first, because close may change errno.
            const int error = errno;
            ::close(fd);
            throw std::system_error(error, std::generic_category(), "cannot write " + journal.string());
        }
        written += static_cast<std::size_t>(n);
    }
    struct stat status {};
    const bool large = ::fstat(fd, &status) == 0 && status.st_size > kJournalFoldBytes;
    ::close(fd);
    // Reached only after the full write. If a failed append put the key in the baseline, the next
    // saveEvents could miss it on disk, take it as sent by the other program and drop it.
    eventsBaseline_.insert_or_assign(added.idempotencyKey, added);
    for (const auto& key : dropped) eventsBaseline_.erase(key);
    return large;
}

AnalyticsTraitMap AnalyticsStore::readTraits() const {
    auto text = readText(directory_ / kAnalyticsTraitsFile);
    if (!text) return {};
    try {
        return decodeTraits(*text);
    } catch (const std::exception&) {
        return {};
    }
}

void AnalyticsStore::writeFile(const char* name, const std::string& text) const {
    std::error_code ignored;
    std::filesystem::create_directories(directory_, ignored);
    // Readers never see a torn file.
    foundation::writeFileAtomically(directory_ / name, text);
}

AnalyticsStore::Loaded AnalyticsStore::load() {
    std::error_code ignored;
    std::filesystem::create_directories(directory_, ignored);
    foundation::FileLock lock(directory_ / "com.kestrova.analytics.lock");
    Loaded loaded{readEvents({}).first, readTraits()};
    eventsBaseline_ = loaded.events;
    traitsBaseline_ = loaded.traits;
    return loaded;
}

// With baseline {A, B}, ours {A, B, C} and disk {B, D}, the result is {B, C, D}: A was sent
// elsewhere, C is new here, D is new there. An event removed here after sending is in the baseline
// but not in ours, so its copy on disk is not brought back.
AnalyticsEventQueue AnalyticsStore::saveEvents(const AnalyticsEventQueue& ours, std::size_t maximumEvents) {
    std::error_code ignored;
    std::filesystem::create_directories(directory_, ignored);
    foundation::FileLock lock(directory_ / "com.kestrova.analytics.lock");
    // Without a readable file there is nothing to merge but the journal: ours replaces it.
    const auto file = readQueueFile();
    // The baseline stands in for an unreadable file; an empty set would make known events look as
    // if they had been sent.
    const auto [onDisk, journaled] = readEvents(eventsBaseline_);
    AnalyticsEventQueue merged;
    for (const auto& [key, payload] : ours) {
        // Known before and gone from the file now: the other program has sent it.
        if (eventsBaseline_.count(key) && !onDisk.count(key)) continue;
        merged.emplace(key, payload);
    }
    for (const auto& [key, payload] : onDisk)
        if (!eventsBaseline_.count(key)) merged.emplace(key, payload);
    while (merged.size() > maximumEvents) merged.erase(merged.begin());
    const auto sameKeys = [](const AnalyticsEventQueue& a, const AnalyticsEventQueue& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
                   return x.first == y.first;
               });
    };
    // Nothing to fold in and nothing changed: the file stays as it is.
    if (file && !journaled && sameKeys(*file, merged)) {
        eventsBaseline_ = merged;
        return merged;
    }
    std::vector<AnalyticsEventPayload> list;
    list.reserve(merged.size());
    for (const auto& [key, payload] : merged) list.push_back(payload);
    // Written before the journal is removed: in the reverse order, a kill in between could lose
    // journaled events.
    writeFile(kAnalyticsQueueFile, AnalyticsEventPayload::encodeList(list));
    // Folded in now. Left behind by a kill, it names the replaced file and is ignored.
    std::filesystem::remove(directory_ / kAnalyticsJournalFile, ignored);
    eventsBaseline_ = merged;
    return merged;
}

// Applies just this program's changes since the baseline to what is on disk now, so the other
// program's traits survive. If both changed the same trait, the later save wins.
AnalyticsTraitMap AnalyticsStore::saveTraits(const AnalyticsTraitMap& ours) {
    std::error_code ignored;
    std::filesystem::create_directories(directory_, ignored);
    foundation::FileLock lock(directory_ / "com.kestrova.analytics.lock");
    AnalyticsTraitMap merged = readTraits();
    // The union of both maps is needed: a trait in the baseline but not in ours was removed here
    // and must be erased from the file.
    std::set<AnalyticsTraits> keys;
    for (const auto& [trait, value] : ours) keys.insert(trait);
    for (const auto& [trait, value] : traitsBaseline_) keys.insert(trait);
    for (auto trait : keys) {
        auto mine = ours.find(trait);
        auto before = traitsBaseline_.find(trait);
        // The first test is true when exactly one side has the trait. Past it, a present mine
        // implies a present before, so reading before->second is valid.
        const bool changed = (mine == ours.end()) != (before == traitsBaseline_.end()) ||
                             (mine != ours.end() && mine->second != before->second);
        if (!changed) continue;
        if (mine == ours.end())
            merged.erase(trait);
        else
            merged[trait] = mine->second;
    }
    try {
        writeFile(kAnalyticsTraitsFile, encodeTraits(merged));
    } catch (const std::exception&) {
        // The baseline stays as it was, so the same changes are tried again at the next save.
        return ours;  // ignored, as a failed traits write always was
    }
    traitsBaseline_ = merged;
    return merged;
}

}  // namespace kestrova
