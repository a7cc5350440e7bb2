#pragma once
#include <cstddef>
#include <functional>

namespace reactive {

// The empty value published by commands and bare signals.
struct Unit {
    friend constexpr bool operator==(Unit, Unit) { return true; }
    friend constexpr bool operator<(Unit, Unit) { return false; }
};

inline constexpr Unit unit{};

}  // namespace reactive

template <>
struct std::hash<reactive::Unit> {
    std::size_t operator()(reactive::Unit) const noexcept { return 0; }
};
