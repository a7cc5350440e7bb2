#pragma once
// An immutable-by-convention run of bytes, with the Base64 forms the wire uses.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

class Data {
public:
    Data() = default;
    explicit Data(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    Data(const void* bytes, std::size_t count);

    // The UTF-8 (or any) bytes of a text, unchanged.
    static Data fromString(std::string_view text) { return Data(text.data(), text.size()); }
    // Standard alphabet ("+", "/"), "=" padding required; rejects any other character,
    // wrong padding, and line breaks.
    static std::optional<Data> fromBase64(std::string_view text);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t>& mutableBytes() { return bytes_; }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    std::size_t count() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    void append(const Data& other) { bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end()); }
    void append(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }

    // The bytes reinterpreted as a text (no validation).
    std::string toString() const { return std::string(bytes_.begin(), bytes_.end()); }
    // Standard alphabet, padded, no line breaks.
    std::string base64EncodedString() const;

    bool operator==(const Data&) const = default;

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace foundation

template <>
struct std::hash<foundation::Data> {
    std::size_t operator()(const foundation::Data& d) const noexcept {
        return std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
    }
};
