#pragma once
// The queue and traits files in the app group's folder. Both programs of the group track into
// the same files, so every read and write happens under an exclusive lock on a lock file, and
// a write merges what the other program changed since this one last read instead of
// overwriting it. A file that does not decode is discarded alone; the other is kept.
//
// Tracking one event must not cost a rewrite of the whole queue, so an event is appended to a
// journal beside the queue file ("+" and the payload's JSON, or "-" and the key of a payload
// dropped by the cap, one per line). The journal's first line names the queue file it follows
// (inode, size and modification time): a full write of the queue folds the journal in and
// removes it, and a journal left over from a write interrupted before its removal no longer
// names the file, so it is ignored rather than replayed. The queue file keeps its format.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Analytics/AnalyticsEventPayload.h"
#include "Analytics/AnalyticsTraits.h"

namespace kestrova {

inline constexpr const char* kAnalyticsQueueFile = "com.kestrova.analytics.queue";
inline constexpr const char* kAnalyticsTraitsFile = "com.kestrova.analytics.traits";
inline constexpr const char* kAnalyticsJournalFile = "com.kestrova.analytics.queue.journal";

class AnalyticsStore {
public:
    explicit AnalyticsStore(std::filesystem::path directory);

    struct Loaded {
        AnalyticsEventQueue events;
        AnalyticsTraitMap traits;
    };
    Loaded load();

    // Writes `ours` merged with the other program's changes since the last read or write:
    // payloads it added are taken in, payloads it removed (sent) are dropped. At most
    // `maximumEvents` are kept. Returns the merged queue; throws when the file cannot be written.
    AnalyticsEventQueue saveEvents(const AnalyticsEventQueue& ours, std::size_t maximumEvents);
    // Appends one tracked payload, and the keys the cap dropped for it, to the journal: a cost
    // that does not grow with the queue. The lines are in the file when it returns, so a killed
    // program loses nothing it tracked. Returns whether the journal has grown enough to be
    // folded into the queue file (saveEvents). Throws when the journal cannot be written.
    bool appendEvent(const AnalyticsEventPayload& added, const std::vector<foundation::UUID>& dropped);
    // The same for traits: the keys this program changed win, the others come from the file.
    // Never throws: a failed traits write is of no consequence.
    AnalyticsTraitMap saveTraits(const AnalyticsTraitMap& ours);

    // The file formats, exposed for tests.
    static std::string encodeTraits(const AnalyticsTraitMap& traits);
    static AnalyticsTraitMap decodeTraits(const std::string& json);  // throws on a bad array

    const std::filesystem::path& directory() const { return directory_; }

private:
    std::optional<AnalyticsEventQueue> readQueueFile() const;  // nothing when missing or undecodable
    // The queue file's events (`withoutFile` when it is missing or undecodable) with the
    // journal applied, and whether the journal held any change.
    std::pair<AnalyticsEventQueue, bool> readEvents(const AnalyticsEventQueue& withoutFile) const;
    std::string journalHeader() const;  // names the queue file as it is now
    AnalyticsTraitMap readTraits() const;     // empty when missing or undecodable
    void writeFile(const char* name, const std::string& text) const;

    std::filesystem::path directory_;
    AnalyticsEventQueue eventsBaseline_;
    AnalyticsTraitMap traitsBaseline_;
};

}  // namespace kestrova
