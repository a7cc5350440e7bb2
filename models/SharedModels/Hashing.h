#pragma once
// Field-by-field hashing for the records that are hashable.
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace kestrova {

inline void hashCombine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

template <class T>
void hashInto(std::size_t& seed, const T& value) {
    hashCombine(seed, std::hash<T>{}(value));
}

// An absent value hashes apart from every present one.
template <class T>
void hashInto(std::size_t& seed, const std::optional<T>& value) {
    hashCombine(seed, value.has_value() ? 1 : 0);
    if (value) hashInto(seed, *value);
}

template <class T>
void hashInto(std::size_t& seed, const std::vector<T>& values) {
    hashCombine(seed, values.size());
    for (const auto& v : values) hashInto(seed, v);
}

template <class... Fields>
std::size_t hashFields(const Fields&... fields) {
    std::size_t seed = 0;
    (hashInto(seed, fields), ...);
    return seed;
}

}  // namespace kestrova
