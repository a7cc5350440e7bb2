#pragma once
// The queue and traits files in the app group's folder. Both programs of the group track into
// the same files, so every read and write happens under an exclusive lock on a lock file, and
// a write merges what the other program changed since this one last read instead of
// overwriting it. A file that does not decode is discarded alone; the other is kept.
#include <filesystem>
#include <optional>
#include <string>

#include "Analytics/AnalyticsEventPayload.h"
#include "Analytics/AnalyticsTraits.h"

namespace kestrova {

inline constexpr const char* kAnalyticsQueueFile = "com.kestrova.analytics.queue";
inline constexpr const char* kAnalyticsTraitsFile = "com.kestrova.analytics.traits";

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
    // The same for traits: the keys this program changed win, the others come from the file.
    // Never throws: a failed traits write is of no consequence.
    AnalyticsTraitMap saveTraits(const AnalyticsTraitMap& ours);

    // The file formats, exposed for tests.
    static std::string encodeTraits(const AnalyticsTraitMap& traits);
    static AnalyticsTraitMap decodeTraits(const std::string& json);  // throws on a bad array

    const std::filesystem::path& directory() const { return directory_; }

private:
    std::optional<AnalyticsEventQueue> readEvents() const;  // nothing when missing or undecodable
    AnalyticsTraitMap readTraits() const;     // empty when missing or undecodable
    void writeFile(const char* name, const std::string& text) const;

    std::filesystem::path directory_;
    AnalyticsEventQueue eventsBaseline_;
    AnalyticsTraitMap traitsBaseline_;
};

}  // namespace kestrova
