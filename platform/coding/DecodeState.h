#pragma once
// Internal to the coding library: the state of one decoding run over a simdjson document.
#include <cstdint>
#include <deque>
#include <new>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "platform/coding/JSONDecoder.h"

namespace coding::detail {

// How a wire key compares with a record key under the snake_case strategy.
enum class KeyForm : std::uint8_t {
    plain,        // compared as it is (no strategy, or no underscore between other characters)
    simpleSnake,  // inner underscores only: compared while converting, in one pass
    otherSnake,   // leading or trailing underscores as well: the general comparison
};

// One member of an object (key set) or one element of an array (key empty).
struct Entry {
    const char* key;
    std::uint32_t keyLength;
    KeyForm form;
    std::uint32_t matchLength;  // the length of the record key it can match (plain and simpleSnake forms)
    std::uint32_t matchSignature;    // keySignature of the record key it can match (plain and simpleSnake forms)
    Node value;

    std::string_view keyView() const { return {key, keyLength}; }
};

// A signature of a record key (its first and last characters), so that a lookup passes over
// most members by comparing two integers; taken in constant time, as a lookup takes it per call.
inline std::uint32_t keySignature(std::string_view key) {
    if (key.empty()) return 0;
    return static_cast<unsigned char>(key.front()) | static_cast<std::uint32_t>(static_cast<unsigned char>(key.back())) << 8;
}

struct KeyMatch {
    KeyForm form;
    std::uint32_t length;
    std::uint32_t signature;
};

// How a wire key matches record keys under the snake_case strategy: its form, and the length and
// signature of the key it converts to, all in one pass over it.
inline KeyMatch snakeKeyMatch(std::string_view key) {
    if (key.empty()) return {KeyForm::plain, 0, 0};
    if (key.front() == '_' || key.back() == '_') return {KeyForm::otherSnake, 0, 0};
    std::uint32_t underscores = 0;
    for (char c : key) underscores += c == '_';
    const auto length = static_cast<std::uint32_t>(key.size());
    if (underscores == 0) return {KeyForm::plain, length, keySignature(key)};
    // As simpleSnakeEquals converts: the first letter lower-cased, a later part's first letter
    // upper-cased (the last character is one when the part before it ends in "_").
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    const char first = lower(key.front());
    const char last = key[key.size() - 2] == '_' ? upper(key.back()) : lower(key.back());
    return {KeyForm::simpleSnake, length - underscores,
            static_cast<unsigned char>(first) | static_cast<std::uint32_t>(static_cast<unsigned char>(last)) << 8};
}

// convertFromSnakeCase(wireKey) == key for a key of the simpleSnake form.
inline bool simpleSnakeEquals(std::string_view wireKey, std::string_view key) {
    std::size_t j = 0;
    bool firstPart = true;
    bool partStart = false;
    for (char c : wireKey) {
        if (c == '_') {
            firstPart = false;
            partStart = true;
            continue;
        }
        char out;
        if (!firstPart && partStart) out = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        else out = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        partStart = false;
        if (j >= key.size() || key[j] != out) return false;
        ++j;
    }
    return j == key.size();
}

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
    // Path frames and texts that outlive the call that made them (nested containers, super decoders,
    // keys converted by a custom strategy).
    std::deque<PathFrame> frames;
    std::deque<std::string> texts;

    void reset() {
        entries.clear();
        frames.clear();
        texts.clear();
    }

    const PathFrame* keepFrame(const PathFrame* parent, std::string_view key, int index) {
        if (index < 0) key = texts.emplace_back(key);
        return &frames.emplace_back(PathFrame{parent, key, index});
    }
};

inline Node makeNode(simdjson::dom::element element) {
    static_assert(sizeof(simdjson::dom::element) == sizeof(Node::raw));
    static_assert(std::is_trivially_copyable_v<simdjson::dom::element>);
    Node node;
    std::memcpy(node.raw, &element, sizeof(node.raw));
    switch (element.type()) {
        case simdjson::dom::element_type::ARRAY: node.kind = JsonKind::array; break;
        case simdjson::dom::element_type::OBJECT: node.kind = JsonKind::object; break;
        case simdjson::dom::element_type::INT64: node.kind = JsonKind::signedInteger; break;
        case simdjson::dom::element_type::UINT64: node.kind = JsonKind::unsignedInteger; break;
        case simdjson::dom::element_type::DOUBLE: node.kind = JsonKind::floating; break;
        case simdjson::dom::element_type::STRING: node.kind = JsonKind::string; break;
        case simdjson::dom::element_type::BOOL: node.kind = JsonKind::boolean; break;
        case simdjson::dom::element_type::NULL_VALUE: node.kind = JsonKind::null; break;
    }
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
