/*
 * Translates between keys and their stored names by scanning the header's table, which serves both
 * directions.
 */
#include "clients/KeyValueStorage/KeyValueStorageKey.h"

namespace kestrova {

std::string_view rawValue(KeyValueStorageKey key) {
    for (const auto& entry : kKeyValueStorageKeyCases)
        if (entry.key == key) return entry.rawValue;
    // Reached only for a value without a row in the table, such as an integer cast to the enum.
    return {};
}

std::optional<KeyValueStorageKey> keyValueStorageKey(std::string_view text) {
    for (const auto& entry : kKeyValueStorageKeyCases)
        if (entry.rawValue == text) return entry.key;
    return std::nullopt;
}

std::array<KeyValueStorageKey, 15> allKeyValueStorageKeys() {
    std::array<KeyValueStorageKey, 15> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = kKeyValueStorageKeyCases[i].key;
    return keys;
}

}  // namespace kestrova
