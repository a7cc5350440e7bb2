#include "platform/foundation/UUID.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <ostream>
#include <random>

namespace foundation {

namespace {
// The value of each hexadecimal digit, -1 for any other byte: one look-up per character.
constexpr std::array<std::int8_t, 256> kHexValues = [] {
    std::array<std::int8_t, 256> values{};
    for (auto& v : values) v = -1;
    for (int c = '0'; c <= '9'; ++c) values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
    return values;
}();
}  // namespace

std::optional<UUID> UUID::fromString(std::string_view text) {
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return std::nullopt;
    // Where each byte's two digits start.
    static constexpr std::array<std::uint8_t, 16> kStarts{0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    UUID out;
    int invalid = 0;
    for (std::size_t byte = 0; byte < 16; ++byte) {
        const int hi = kHexValues[static_cast<unsigned char>(text[kStarts[byte]])];
        const int lo = kHexValues[static_cast<unsigned char>(text[kStarts[byte] + 1u])];
        invalid |= hi | lo;  // negative when either is not a digit
        out.bytes[byte] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    if (invalid < 0) return std::nullopt;
    return out;
}

UUID UUID::random() {
    // From the kernel's generator: identifiers also serve as unguessable values (an OAuth state).
    UUID out;
    std::size_t filled = 0;
    while (filled < out.bytes.size()) {
        const ssize_t n = ::getrandom(out.bytes.data() + filled, out.bytes.size() - filled, 0);
        if (n > 0) {
            filled += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            // No kernel generator: fall back to the library's entropy source.
            std::random_device device;
            for (auto& b : out.bytes) b = static_cast<std::uint8_t>(device());
            break;
        }
    }
    out.bytes[6] = static_cast<std::uint8_t>((out.bytes[6] & 0x0F) | 0x40);
    out.bytes[8] = static_cast<std::uint8_t>((out.bytes[8] & 0x3F) | 0x80);
    return out;
}

std::string UUID::uuidString() const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0F];
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const UUID& uuid) { return out << uuid.uuidString(); }

}  // namespace foundation
