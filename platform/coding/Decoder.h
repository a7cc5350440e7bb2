#pragma once
// Reading a parsed JSON document into records.
//
// A record's decode function gets a `Decoder` for its JSON value and asks it for one container:
//
//     Location Location::decode(const coding::Decoder& decoder) {
//         auto c = decoder.container();                          // the value must be an object
//         return Location{.country = c.decode<std::string>("country"),
//                         .city = c.decodeIfPresent<std::string>("city")};
//     }
//
// Keys are the record's own (camelCase) names; the decoder's key strategy matches them against the
// wire's member names. Decoders and containers are cheap handles into the document: they are valid
// only while the JSONDecoder::decode call that made them runs, and must not be kept beyond it.
// Every failure throws DecodingError with the coding path of the value concerned.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/coding/Codable.h"
#include "platform/coding/CodingKey.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/PathFrame.h"
#include "platform/coding/UserInfo.h"

namespace coding {

class KeyedDecodingContainer;
class UnkeyedDecodingContainer;
class SingleValueDecodingContainer;

namespace detail {

enum class JsonKind : std::uint8_t { null, boolean, signedInteger, unsignedInteger, floating, string, array, object };

// An opaque handle of one value inside the parsed document.
struct Node {
    std::uint64_t raw[2] = {0, 0};
    JsonKind kind = JsonKind::null;
};

class DecodeState;
struct DecodeAccess;

enum class NullContext { keyed, unkeyed, singleValue };
[[noreturn]] void throwValueNotFound(const PathFrame* path, const std::string& type, NullContext context);

}  // namespace detail

class Decoder {
public:
    CodingPath codingPath() const { return detail::materialise(path_); }
    const UserInfo& userInfo() const;

    // The value as an object; typeMismatch when it is not one, valueNotFound when it is null.
    KeyedDecodingContainer container() const;
    // The value as an array; typeMismatch when it is not one, valueNotFound when it is null.
    UnkeyedDecodingContainer unkeyedContainer() const;
    // The value itself, whatever it is.
    SingleValueDecodingContainer singleValueContainer() const;

private:
    friend struct detail::DecodeAccess;
    friend class KeyedDecodingContainer;
    friend class UnkeyedDecodingContainer;
    friend class SingleValueDecodingContainer;
    Decoder(detail::DecodeState* state, detail::Node node, const detail::PathFrame* path)
        : state_(state), node_(node), path_(path) {}

    detail::DecodeState* state_;
    detail::Node node_;
    const detail::PathFrame* path_;
};

class SingleValueDecodingContainer {
public:
    CodingPath codingPath() const { return decoder_.codingPath(); }
    bool decodeNil() const { return decoder_.node_.kind == detail::JsonKind::null; }

    // A built-in scalar at null: valueNotFound "Expected Int but found null value instead."
    template <class T>
    T decode() const {
        if constexpr (detail::kIsScalar<T>) {
            if (decodeNil()) detail::throwValueNotFound(decoder_.path_, typeName<T>(), detail::NullContext::singleValue);
        }
        return Codable<T>::decode(decoder_);
    }

    // A dataCorrupted error at this container's path, for decode functions to throw.
    DecodingError dataCorruptedError(std::string debugDescription) const;

private:
    friend class Decoder;
    explicit SingleValueDecodingContainer(const Decoder& decoder) : decoder_(decoder) {}
    Decoder decoder_;
};

inline SingleValueDecodingContainer Decoder::singleValueContainer() const { return SingleValueDecodingContainer(*this); }

class KeyedDecodingContainer {
public:
    CodingPath codingPath() const { return detail::materialise(path_); }
    // The member names as the record sees them (converted by the key strategy), in document order.
    std::vector<std::string> allKeys() const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // Whether the member is null; keyNotFound when it is absent.
    bool decodeNil(std::string_view key) const;

    // The member, required: keyNotFound when absent; valueNotFound when null (for a built-in scalar,
    // "Expected Int value but found null instead."; a record sees the null itself); typeMismatch or
    // dataCorrupted as the value's own decoding says. The same as the platform's decode(_:as:).
    template <class T>
    T decode(std::string_view key) const {
        const detail::Node* node = find(key);
        if (node == nullptr) throwKeyNotFound(key);
        detail::PathFrame frame{path_, key, -1};
        if constexpr (detail::kIsScalar<T>) {
            if (node->kind == detail::JsonKind::null)
                detail::throwValueNotFound(&frame, typeName<T>(), detail::NullContext::keyed);
        }
        return Codable<T>::decode(Decoder(state_, *node, &frame));
    }

    // No value when the member is absent or null; a present value of the wrong type still fails.
    template <class T>
    std::optional<T> decodeIfPresent(std::string_view key) const {
        const detail::Node* node = find(key);
        if (node == nullptr || node->kind == detail::JsonKind::null) return std::nullopt;
        detail::PathFrame frame{path_, key, -1};
        return Codable<T>::decode(Decoder(state_, *node, &frame));
    }

    // Filling an existing field: `c.decodeIfPresent("city", city)` leaves `city` empty when absent or null.
    template <class T>
    void decodeIfPresent(std::string_view key, std::optional<T>& out) const {
        out = decodeIfPresent<T>(key);
    }

    // keyNotFound when absent; typeMismatch / valueNotFound when not an object / array.
    KeyedDecodingContainer nestedContainer(std::string_view key) const;
    UnkeyedDecodingContainer nestedUnkeyedContainer(std::string_view key) const;
    // A decoder for the member (a null one when the member is absent), e.g. to decode it leniently.
    Decoder superDecoder(std::string_view key) const;
    // A decoder for the member "super".
    Decoder superDecoder() const { return superDecoder("super"); }

    // A dataCorrupted error at this container's path plus `key`, for decode functions to throw.
    DecodingError dataCorruptedError(std::string_view key, std::string debugDescription) const;

private:
    friend class UnkeyedDecodingContainer;
    friend class Decoder;
    friend struct detail::DecodeAccess;
    KeyedDecodingContainer(detail::DecodeState* state, const detail::PathFrame* path, std::uint32_t begin,
                           std::uint32_t end, bool rawKeys)
        : state_(state), path_(path), begin_(begin), end_(end), cursor_(begin), rawKeys_(rawKeys) {}

    const detail::Node* find(std::string_view key) const;
    [[noreturn]] void throwKeyNotFound(std::string_view key) const;

    detail::DecodeState* state_;
    const detail::PathFrame* path_;
    std::uint32_t begin_;
    std::uint32_t end_;
    mutable std::uint32_t cursor_;  // where the next lookup starts: records mostly read in wire order
    bool rawKeys_;                  // dictionary keys: never converted by the key strategy
};

class UnkeyedDecodingContainer {
public:
    CodingPath codingPath() const { return detail::materialise(path_); }
    int count() const { return static_cast<int>(end_ - begin_); }
    bool isAtEnd() const { return current_ >= end_; }
    int currentIndex() const { return static_cast<int>(current_ - begin_); }

    // Moves past the element only when it is null; valueNotFound at the end.
    bool decodeNil();

    // The next element; moves past it only when it decoded (as on the platform, so a caller may try
    // another type). At the end: valueNotFound "Unkeyed container is at end."
    template <class T>
    T decode() {
        const detail::Node& node = element(&TypeName<T>::name);
        detail::PathFrame frame{path_, {}, currentIndex()};
        if constexpr (detail::kIsScalar<T>) {
            if (node.kind == detail::JsonKind::null)
                detail::throwValueNotFound(&frame, typeName<T>(), detail::NullContext::unkeyed);
        }
        T value = Codable<T>::decode(Decoder(state_, node, &frame));
        ++current_;
        return value;
    }

    // No value at the end or at a null (moving past it).
    template <class T>
    std::optional<T> decodeIfPresent() {
        if (isAtEnd() || decodeNil()) return std::nullopt;
        return decode<T>();
    }

    KeyedDecodingContainer nestedContainer();
    UnkeyedDecodingContainer nestedUnkeyedContainer();
    // A decoder for the next element (moving past it); valueNotFound at the end.
    Decoder superDecoder();

private:
    friend class KeyedDecodingContainer;
    friend class Decoder;
    friend struct detail::DecodeAccess;
    UnkeyedDecodingContainer(detail::DecodeState* state, const detail::PathFrame* path, std::uint32_t begin,
                             std::uint32_t end)
        : state_(state), path_(path), begin_(begin), end_(end), current_(begin) {}

    // The current element; throws valueNotFound(type()) at the end (the name is only built then).
    const detail::Node& element(std::string (*type)()) const;

    detail::DecodeState* state_;
    const detail::PathFrame* path_;
    std::uint32_t begin_;
    std::uint32_t end_;
    std::uint32_t current_;
};

// ---- Built-in collections ---------------------------------------------------------------------------

template <class T>
std::vector<T> Codable<std::vector<T>>::decode(const Decoder& decoder) {
    auto array = decoder.unkeyedContainer();
    std::vector<T> result;
    result.reserve(static_cast<std::size_t>(array.count()));
    while (!array.isAtEnd()) result.push_back(array.template decode<T>());
    return result;
}

template <class T>
std::optional<T> Codable<std::optional<T>>::decode(const Decoder& decoder) {
    auto single = decoder.singleValueContainer();
    if (single.decodeNil()) return std::nullopt;
    return single.template decode<T>();
}

namespace detail {
// The library's own way in; not for records.
struct DecodeAccess {
    // The object's members by their keys as written, for dictionaries.
    static KeyedDecodingContainer rawContainer(const Decoder& decoder);
    static const Node& node(const Decoder& decoder) { return decoder.node_; }
    static const PathFrame* path(const Decoder& decoder) { return decoder.path_; }
    static DecodeState* state(const Decoder& decoder) { return decoder.state_; }
    static Decoder make(DecodeState* state, Node node, const PathFrame* path) { return Decoder(state, node, path); }
};
}  // namespace detail

template <class T>
std::map<std::string, T> Codable<std::map<std::string, T>>::decode(const Decoder& decoder) {
    auto object = detail::DecodeAccess::rawContainer(decoder);
    std::map<std::string, T> result;
    for (auto& key : object.allKeys()) {
        T value = object.template decode<T>(key);
        result.insert_or_assign(std::move(key), std::move(value));
    }
    return result;
}

}  // namespace coding
