/*
 * Holds a run of bytes and converts it to and from Base64 text. One alphabet serves both
 * directions: the encoder indexes it, and the decoder uses a reverse table built from it at
 * compile time. The decoder is strict, taking just the padded form the encoder writes and refusing
 * white space or line breaks.
 */
#include "platform/foundation/Data.h"

#include <array>
#include <cstring>

namespace foundation {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps a character to its 6-bit value, or -1 outside the alphabet. The index is cast to unsigned
// char because plain char may be negative.
constexpr std::array<std::int8_t, 256> makeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr auto kDecode = makeDecodeTable();
}  // namespace

// The test lets a null pointer come with a count of zero, which memcpy does not allow.
Data::Data(const void* bytes, std::size_t count) : bytes_(count) {
    if (count > 0) std::memcpy(bytes_.data(), bytes, count);
}

std::string Data::base64EncodedString() const {
    std::string out;
    out.reserve((bytes_.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Three bytes become four 6-bit indices: 77, 97, 110 give 19, 22, 5, 46, or "TWFu".
    for (; i + 3 <= bytes_.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t(bytes_[i]) << 16) | (std::uint32_t(bytes_[i + 1]) << 8) | bytes_[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes_.size() - i;
    if (rest == 1) {
        const std::uint32_t v = std::uint32_t(bytes_[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t v = (std::uint32_t(bytes_[i]) << 16) | (std::uint32_t(bytes_[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Empty text gives empty data, not a failure.
std::optional<Data> Data::fromBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int padding = 0;
        std::uint32_t v = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            if (c == '=') {
                // Padding only in the last quantum, only in its last two places, and nothing after it.
                if (!last || j < 2) return std::nullopt;
                ++padding;
                // Padding still shifts, so the real bits keep their places: "TQ==" gives 0x4D0000,
                // and just the top byte is written.
                v <<= 6;
                continue;
            }
            if (padding > 0) return std::nullopt;
            const std::int8_t d = kDecode[static_cast<unsigned char>(c)];
            if (d < 0) return std::nullopt;
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        // Bits left over by padding must be zero, or two texts would decode to the same bytes.
        if (padding == 1 && (v & 0xFF) != 0) return std::nullopt;
        // "TR==" leaves 0x1000 here and is refused, while "TQ==" leaves zero.
        if (padding == 2 && (v & 0xFFFF) != 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (padding < 2) out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        if (padding < 1) out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    return Data(std::move(out));
}

}  // namespace foundation
