/*
 * Converts a property-list value to a compact byte string and back. Each value is one tag letter
 * followed by its payload: fixed-width little-endian numbers, length-prefixed bytes, or a count
 * followed by nested values. write() and Reader::value() recurse over the same layout and must
 * change together, since a tag or width altered on one side makes stored bytes unreadable. Reading
 * treats its input as possibly damaged: every length is checked against the bytes left, and a
 * failure at any level makes the whole result nullopt.
 */
#include "platform/foundation/PropertyList.h"

#include <bit>
#include <cstring>

namespace foundation {
namespace {

// Nesting deeper than this is refused on reading, so a damaged entry cannot exhaust the stack.
constexpr int kMaxDepth = 256;

// Lowest byte first whatever the host's byte order: 258 is written as 02 01 00 00.
void putU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}
void putU64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}
// The length goes first, so the bytes need no terminator or escaping and may contain zeros.
void putBytes(std::string& out, std::string_view bytes) {
    putU32(out, static_cast<std::uint32_t>(bytes.size()));
    out.append(bytes);
}

// Appends to out, so nested values land directly behind their container's header. The text "hi"
// becomes 's', 02 00 00 00, 'h', 'i': seven bytes.
void write(std::string& out, const PropertyList& value) {
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                out.push_back('b');
                out.push_back(v ? 1 : 0);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out.push_back('i');
                putU64(out, static_cast<std::uint64_t>(v));
            } else if constexpr (std::is_same_v<T, double>) {
                out.push_back('r');
                // The bit pattern is stored rather than decimal text, so reading gives back
                // exactly the same double, including negative zero and infinities.
                putU64(out, std::bit_cast<std::uint64_t>(v));
            } else if constexpr (std::is_same_v<T, std::string>) {
                out.push_back('s');
                putBytes(out, v);
            } else if constexpr (std::is_same_v<T, Data>) {
                out.push_back('x');
                putBytes(out, std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
            } else if constexpr (std::is_same_v<T, Date>) {
                out.push_back('t');
                putU64(out, std::bit_cast<std::uint64_t>(v.timeIntervalSinceReferenceDate));
            } else if constexpr (std::is_same_v<T, PropertyListArray>) {
                out.push_back('a');
                putU32(out, static_cast<std::uint32_t>(v.size()));
                for (const auto& item : v) write(out, item);
            } else {
                // The dictionary is what remains of the variant's alternatives; a new alternative
                // needs its own branch above, or it would end up here. The map iterates in key
                // order, so insertion order does not affect the bytes.
                out.push_back('m');
                putU32(out, static_cast<std::uint32_t>(v.size()));
                for (const auto& [key, item] : v) {
                    putBytes(out, key);
                    write(out, item);
                }
            }
        },
        value.storage());
}

// A cursor over the input. After a failed read the position may be in the middle of a value, so
// the reader is not to be used further.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool atEnd() const { return pos_ == bytes_.size(); }

    std::optional<PropertyList> value(int depth) {
        // The outermost value has depth 0 and each container adds one, so a value inside 256
        // containers is still read and one inside 257 is refused.
        if (depth > kMaxDepth || pos_ >= bytes_.size()) return std::nullopt;
        const char tag = bytes_[pos_++];
        switch (tag) {
            case 'b': {
                if (pos_ >= bytes_.size()) return std::nullopt;
                const char b = bytes_[pos_++];
                // Any other byte is damage, not a loose form of true.
                if (b != 0 && b != 1) return std::nullopt;
                return PropertyList(b == 1);
            }
            case 'i': {
                auto v = u64();
                if (!v) return std::nullopt;
                // Undoes the cast made on writing: all bits set comes back as -1.
                return PropertyList(static_cast<std::int64_t>(*v));
            }
            case 'r': {
                auto v = u64();
                if (!v) return std::nullopt;
                return PropertyList(std::bit_cast<double>(*v));
            }
            case 't': {
                auto v = u64();
                if (!v) return std::nullopt;
                return PropertyList(Date{std::bit_cast<double>(*v)});
            }
            case 's': {
                auto s = chunk();
                if (!s) return std::nullopt;
                return PropertyList(std::string(*s));
            }
            case 'x': {
                auto s = chunk();
                if (!s) return std::nullopt;
                return PropertyList(Data(s->data(), s->size()));
            }
            case 'a': {
                auto count = u32();
                // Each item takes at least its tag byte, so a count above the bytes left cannot be
                // true. Checking it before reserve() keeps a damaged count from asking for
                // gigabytes.
                if (!count || *count > bytes_.size() - pos_) return std::nullopt;
                PropertyListArray items;
                items.reserve(*count);
                for (std::uint32_t i = 0; i < *count; ++i) {
                    auto item = value(depth + 1);
                    if (!item) return std::nullopt;
                    items.push_back(std::move(*item));
                }
                return PropertyList(std::move(items));
            }
            case 'm': {
                auto count = u32();
                if (!count || *count > bytes_.size() - pos_) return std::nullopt;
                PropertyListDictionary entries;
                for (std::uint32_t i = 0; i < *count; ++i) {
                    auto key = chunk();
                    if (!key) return std::nullopt;
                    auto item = value(depth + 1);
                    if (!item) return std::nullopt;
                    // If a key occurs twice, the later entry wins.
                    entries.insert_or_assign(std::string(*key), std::move(*item));
                }
                return PropertyList(std::move(entries));
            }
            default:
                return std::nullopt;
        }
    }

private:
    std::optional<std::uint32_t> u32() {
        // Comparing the remainder, rather than pos_ + 4 with the size, cannot overflow.
        if (bytes_.size() - pos_ < 4) return std::nullopt;
        std::uint32_t v = 0;
        // The step through unsigned char prevents sign extension: where char is signed, 0xff would
        // otherwise widen to 0xffffffff and overwrite the higher bytes.
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return v;
    }
    std::optional<std::uint64_t> u64() {
        if (bytes_.size() - pos_ < 8) return std::nullopt;
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 8;
        return v;
    }
    // Returns a view into the input without copying; value() makes its own string from it for
    // texts and keys.
    std::optional<std::string_view> chunk() {
        auto n = u32();
        if (!n || *n > bytes_.size() - pos_) return std::nullopt;
        auto s = bytes_.substr(pos_, *n);
        pos_ += *n;
        return s;
    }

    // Not owned: the caller's buffer must outlive the reader.
    std::string_view bytes_;
    // Never passes bytes_.size(), because each advance follows a check; the subtractions of pos_
    // depend on this.
    std::size_t pos_ = 0;
};

}  // namespace

std::string PropertyList::serialized() const {
    std::string out;
    write(out, *this);
    return out;
}

std::optional<PropertyList> PropertyList::deserialize(std::string_view bytes) {
    Reader reader(bytes);
    auto value = reader.value(0);
    // Bytes left over after a complete value count as damage as well, so the input must be exactly
    // one value.
    if (!value || !reader.atEnd()) return std::nullopt;
    return value;
}

}  // namespace foundation
