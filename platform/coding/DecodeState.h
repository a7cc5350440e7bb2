#pragma once
// Internal to the coding library: the state of one decoding run over a simdjson document.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "platform/coding/JSONDecoder.h"

namespace coding::detail {

// How a wire key compares with a record key.
enum class KeyForm : std::uint8_t {
    plain,       // compared as written (no strategy, or no underscore between other characters)
    converted,   // snake_case with inner underscores only: compared in its converted form
    otherSnake,  // leading or trailing underscores as well: the general comparison
};

// One member of an object (key set) or one element of an array (key empty).
struct Entry {
    const char* key;
    const char* matchKey;  // the text a record key must equal (plain and converted forms)
    std::uint32_t keyLength;
    KeyForm form;
    Node value;

    std::string_view keyView() const { return {key, keyLength}; }
};

// The length and the first and last characters of a key in one integer, so that a look-up passes
// over most members with one comparison; taken in constant time, as a look-up takes it per call.
inline std::uint64_t keyTag(const char* key, std::size_t length) {
    if (length == 0) return 0;
    return static_cast<std::uint64_t>(length) << 16 | static_cast<unsigned char>(key[0]) |
           static_cast<std::uint64_t>(static_cast<unsigned char>(key[length - 1])) << 8;
}
inline constexpr std::uint64_t kNoTag = ~std::uint64_t{0};

// Each byte lower-cased (row 0) and upper-cased (row 1), ASCII letters only.
struct CaseTable {
    unsigned char rows[2][256];
    constexpr CaseTable() : rows{} {
        for (int c = 0; c < 256; ++c) {
            rows[0][c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            rows[1][c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
    }
};
inline constexpr CaseTable kCaseTable{};

// Writes convertFromSnakeCase(wireKey) for a key with no leading or trailing underscore to `out`
// (room for wireKey.size() characters); returns its length. Without a leading underscore a part
// starts exactly where a character follows "_": that one is upper-cased, every other lower-cased.
// Without branches per character: an underscore is written and then written over.
inline std::size_t convertSimpleSnake(std::string_view wireKey, char* out) {
    std::size_t n = 0;
    unsigned afterUnderscore = 0;
    for (char c : wireKey) {
        const auto byte = static_cast<unsigned char>(c);
        out[n] = static_cast<char>(kCaseTable.rows[afterUnderscore][byte]);
        afterUnderscore = byte == '_';
        n += afterUnderscore ^ 1u;
    }
    return n;
}

// a == b for texts of the same length, in words rather than through a library call: keys are short.
inline bool equalKeys(const char* a, const char* b, std::size_t length) {
    auto word = [](const char* p) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    if (length >= 8) {
        std::size_t i = 0;
        for (; i + 8 < length; i += 8)
            if (word(a + i) != word(b + i)) return false;
        return word(a + length - 8) == word(b + length - 8);  // the last eight, overlapping
    }
    for (std::size_t i = 0; i < length; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Member names converted in earlier objects and runs: the answers of one API repeat the same few
// names in every object, so each is converted once rather than once per object. A slot is filled
// only while empty and emptied only between runs, so entries may point into it during a run.
class KeyCache {
public:
    static constexpr std::size_t kLongestKey = 40;  // longer names are converted each time
    struct Slot {
        std::uint32_t length = 0;  // of the wire name; 0: empty
        bool converted = false;    // false: no underscore, compared as written
        std::uint64_t tag = 0;
        char wire[kLongestKey];
        char text[kLongestKey];  // the converted name
    };

    // The slot a wire name (1 to kLongestKey characters) belongs in, whatever it holds.
    Slot& slot(std::string_view key) {
        if (!slots_) slots_ = std::make_unique<Slot[]>(kSlots);
        return slots_[hash(key.data(), key.size())];
    }
    static bool holds(const Slot& slot, std::string_view key) {
        return slot.length == key.size() && equalKeys(slot.wire, key.data(), key.size());
    }
    void count(bool hit) { ++(hit ? hits_ : misses_); }
    // Between runs: a document whose names kept missing (names that do not repeat) leaves room
    // for the next one's.
    void endRun() {
        if (slots_ && misses_ > hits_) {
            for (std::size_t i = 0; i < kSlots; ++i) slots_[i].length = 0;
        }
        hits_ = misses_ = 0;
    }

private:
    static constexpr std::size_t kSlots = 256;
    static std::size_t hash(const char* p, std::size_t n) {
        std::uint64_t a;
        std::uint64_t b;
        if (n >= 8) {
            std::memcpy(&a, p, 8);
            std::memcpy(&b, p + n - 8, 8);
        } else if (n >= 4) {
            std::uint32_t x;
            std::uint32_t y;
            std::memcpy(&x, p, 4);
            std::memcpy(&y, p + n - 4, 4);
            a = x;
            b = y;
        } else {
            a = static_cast<unsigned char>(p[0]) | static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 8;
            b = static_cast<unsigned char>(p[n / 2]);
        }
        // One multiplication: the look-up waits on this for every member.
        const std::uint64_t h = (a ^ (b << 29 | b >> 35) ^ n) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> 56);
    }

    std::unique_ptr<Slot[]> slots_;
    std::size_t hits_ = 0;
    std::size_t misses_ = 0;
};

// Converted keys of a run, in chunks that never move (entries point into them) and are kept for
// the next run.
class KeyText {
public:
    char* space(std::size_t n) {
        if (static_cast<std::size_t>(limit_ - cursor_) < n) next(n);
        char* at = cursor_;
        cursor_ += n;
        return at;
    }
    // Gives back the end of the last space taken.
    void giveBack(std::size_t n) { cursor_ -= n; }
    void reset() {
        chunk_ = 0;
        cursor_ = limit_ = nullptr;
        if (!chunks_.empty()) {
            cursor_ = chunks_[0].text.get();
            limit_ = cursor_ + chunks_[0].size;
        }
    }

private:
    struct Chunk {
        std::unique_ptr<char[]> text;
        std::size_t size;
    };
    void next(std::size_t n) {
        if (cursor_ != nullptr) ++chunk_;
        while (chunk_ < chunks_.size() && chunks_[chunk_].size < n) ++chunk_;
        if (chunk_ == chunks_.size()) {
            const std::size_t size = std::max<std::size_t>(n, 64 * 1024);
            chunks_.push_back(Chunk{std::make_unique<char[]>(size), size});
        }
        cursor_ = chunks_[chunk_].text.get();
        limit_ = cursor_ + chunks_[chunk_].size;
    }

    std::vector<Chunk> chunks_;
    std::size_t chunk_ = 0;
    char* cursor_ = nullptr;
    char* limit_ = nullptr;
};

// Deeper documents are refused as not valid JSON: decoding recurses once per level, and an answer
// nested without end must not exhaust a thread's stack.
inline constexpr std::size_t kMaximumDepth = 512;

class DecodeState {
public:
    DecodeState() {
        // Only the depth matters here: the parser grows its capacity to each document as it comes.
        if (parser.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, kMaximumDepth) != simdjson::SUCCESS) {
            throw std::bad_alloc();
        }
    }

    simdjson::dom::parser parser;
    DecodeOptions options{};
    Node root;
    // Members and elements of every container opened during the run, each container a range of it.
    std::vector<Entry> entries;
    // keyTag of each entry's matchKey, beside the entries so that a look-up scans them densely;
    // kNoTag for elements and for otherSnake keys.
    std::vector<std::uint64_t> tags;
    // Path frames and texts that outlive the call that made them (nested containers, super decoders,
    // keys converted by a custom strategy).
    std::deque<PathFrame> frames;
    std::deque<std::string> texts;
    KeyText keyText;
    KeyCache keyCache;

    void reset() {
        entries.clear();
        tags.clear();
        frames.clear();
        texts.clear();
        keyText.reset();
        keyCache.endRun();
    }

    const PathFrame* keepFrame(const PathFrame* parent, std::string_view key, int index) {
        if (index < 0) key = texts.emplace_back(key);
        return &frames.emplace_back(PathFrame{parent, key, index});
    }
};

// The kind of each element type, by the type's character (the library's own values): a look-up
// rather than a branch per member, whose types vary from one member to the next.
struct KindTable {
    JsonKind kinds[128];
    constexpr KindTable() : kinds{} {
        using Type = simdjson::dom::element_type;
        auto set = [&](Type type, JsonKind kind) { kinds[static_cast<unsigned char>(type) & 127u] = kind; };
        set(Type::ARRAY, JsonKind::array);
        set(Type::OBJECT, JsonKind::object);
        set(Type::INT64, JsonKind::signedInteger);
        set(Type::UINT64, JsonKind::unsignedInteger);
        set(Type::DOUBLE, JsonKind::floating);
        set(Type::STRING, JsonKind::string);
        set(Type::BOOL, JsonKind::boolean);
        set(Type::NULL_VALUE, JsonKind::null);
    }
};
inline constexpr KindTable kKindTable{};

inline Node makeNode(simdjson::dom::element element) {
    static_assert(sizeof(simdjson::dom::element) == sizeof(Node::raw));
    static_assert(std::is_trivially_copyable_v<simdjson::dom::element>);
    Node node;
    std::memcpy(node.raw, &element, sizeof(node.raw));
    node.kind = kKindTable.kinds[static_cast<unsigned char>(element.type()) & 127u];
    return node;
}

inline simdjson::dom::element element(const Node& node) {
    simdjson::dom::element result;
    std::memcpy(static_cast<void*>(&result), node.raw, sizeof(node.raw));
    return result;
}

// What the platform's texts call a JSON value: "a string/data", "a number", "a dictionary", ...
const char* describe(JsonKind kind);

[[noreturn]] void throwTypeMismatch(const PathFrame* path, const std::string& type, JsonKind found);
[[noreturn]] void throwDataCorrupted(const PathFrame* path, std::string debugDescription);

struct DecodeAccess;

}  // namespace coding::detail
