#include "Analytics/AnalyticsStore.h"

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

std::optional<AnalyticsEventQueue> AnalyticsStore::readEvents() const {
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
    Loaded loaded{readEvents().value_or(AnalyticsEventQueue{}), readTraits()};
    eventsBaseline_ = loaded.events;
    traitsBaseline_ = loaded.traits;
    return loaded;
}

AnalyticsEventQueue AnalyticsStore::saveEvents(const AnalyticsEventQueue& ours, std::size_t maximumEvents) {
    std::error_code ignored;
    std::filesystem::create_directories(directory_, ignored);
    foundation::FileLock lock(directory_ / "com.kestrova.analytics.lock");
    const auto file = readEvents();
    // Without a readable file there is nothing to merge: ours replaces it.
    const AnalyticsEventQueue onDisk = file.value_or(eventsBaseline_);
    AnalyticsEventQueue merged;
    for (const auto& [key, payload] : ours) {
        // Known before and gone from the file now: the other program has sent it.
        if (eventsBaseline_.count(key) && !onDisk.count(key)) continue;
        merged.emplace(key, payload);
    }
    for (const auto& [key, payload] : onDisk)
        if (!eventsBaseline_.count(key)) merged.emplace(key, payload);
    while (merged.size() > maximumEvents) merged.erase(merged.begin());
    std::vector<AnalyticsEventPayload> list;
    list.reserve(merged.size());
    for (const auto& [key, payload] : merged) list.push_back(payload);
    writeFile(kAnalyticsQueueFile, AnalyticsEventPayload::encodeList(list));
    eventsBaseline_ = merged;
    return merged;
}

AnalyticsTraitMap AnalyticsStore::saveTraits(const AnalyticsTraitMap& ours) {
    std::error_code ignored;
    std::filesystem::create_directories(directory_, ignored);
    foundation::FileLock lock(directory_ / "com.kestrova.analytics.lock");
    AnalyticsTraitMap merged = readTraits();
    std::set<AnalyticsTraits> keys;
    for (const auto& [trait, value] : ours) keys.insert(trait);
    for (const auto& [trait, value] : traitsBaseline_) keys.insert(trait);
    for (auto trait : keys) {
        auto mine = ours.find(trait);
        auto before = traitsBaseline_.find(trait);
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
        return ours;  // ignored, as a failed traits write always was
    }
    traitsBaseline_ = merged;
    return merged;
}

}  // namespace kestrova
