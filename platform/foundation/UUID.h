#pragma once
// A 128-bit identifier; text form is the 36-character 8-4-4-4-12 hexadecimal form.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

struct UUID {
    std::array<std::uint8_t, 16> bytes{};

    // Accepts upper, lower or mixed case hexadecimal with hyphens at 8, 13, 18 and 23; nothing else.
    static std::optional<UUID> fromString(std::string_view text);
    // A random (version 4, RFC 4122 variant) identifier.
    static UUID random();

    // Upper-case hexadecimal, as the platform writes it.
    std::string uuidString() const;

    bool operator==(const UUID&) const = default;
    auto operator<=>(const UUID&) const = default;
};

std::ostream& operator<<(std::ostream& out, const UUID& uuid);

}  // namespace foundation

template <>
struct std::hash<foundation::UUID> {
    std::size_t operator()(const foundation::UUID& u) const noexcept {
        std::size_t h = 1469598103934665603ull;
        for (auto b : u.bytes) h = (h ^ b) * 1099511628211ull;
        return h;
    }
};
