#pragma once
// Writing records as JSON, straight into the output text (no document tree).
//
//     void Location::encode(coding::Encoder& encoder) const {
//         auto c = encoder.container();
//         c.encode("country", country);
//         c.encodeIfPresent("city", city);        // left out when empty, never written as null
//     }
//
// Members are written in the order they are encoded, under the key strategy's form of the record's
// (camelCase) key. Output is compact; "/" is written unescaped; other bytes of a string are written
// as they are (UTF-8 stays UTF-8) except the quote, the backslash and control characters.
// Because the text is written as it goes, a container is finished once a value is written through
// its parent (or a sibling of its parent): writing into it again throws std::logic_error. Ordinary
// top-to-bottom encode functions never notice. Encoders and containers are handles valid only during
// the JSONEncoder::encode call that made them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coding/Codable.h"
#include "platform/coding/CodingKey.h"
#include "platform/coding/EncodingError.h"
#include "platform/coding/PathFrame.h"
#include "platform/coding/UserInfo.h"

namespace coding {

namespace detail {
class EncodeState;
struct EncodeAccess;
}  // namespace detail

class KeyedEncodingContainer;
class UnkeyedEncodingContainer;
class SingleValueEncodingContainer;

class Encoder {
public:
    CodingPath codingPath() const;
    const UserInfo& userInfo() const;

    // Asking twice for the same kind gives the same container; an encode function that asks for
    // nothing writes an empty object.
    KeyedEncodingContainer container();
    UnkeyedEncodingContainer unkeyedContainer();
    SingleValueEncodingContainer singleValueContainer();

private:
    friend struct detail::EncodeAccess;
    friend class KeyedEncodingContainer;
    friend class UnkeyedEncodingContainer;
    Encoder(detail::EncodeState* state, const detail::PathFrame* path, std::uint32_t depth, std::uint32_t id)
        : state_(state), path_(path), depth_(depth), id_(id) {}

    detail::EncodeState* state_;
    const detail::PathFrame* path_;
    std::uint32_t depth_;  // the writer scope this encoder's value goes into
    std::uint32_t id_;
};

class KeyedEncodingContainer {
public:
    CodingPath codingPath() const;

    template <class T>
    void encode(std::string_view key, const T& value) {
        detail::PathFrame frame{path_, key, -1};
        Encoder sub = beginMember(key, &frame);
        Codable<T>::encode(value, sub);
        endValue(sub);
    }
    // Leaves the member out when there is no value.
    template <class T>
    void encodeIfPresent(std::string_view key, const std::optional<T>& value) {
        if (value) encode(key, *value);
    }
    void encodeNil(std::string_view key);

    KeyedEncodingContainer nestedContainer(std::string_view key);
    UnkeyedEncodingContainer nestedUnkeyedContainer(std::string_view key);
    // An encoder whose value becomes the member (an empty object if it writes nothing).
    Encoder superEncoder(std::string_view key);
    Encoder superEncoder() { return superEncoder("super"); }

private:
    friend class UnkeyedEncodingContainer;
    friend class Encoder;
    friend struct detail::EncodeAccess;
    KeyedEncodingContainer(detail::EncodeState* state, const detail::PathFrame* path, std::uint32_t depth,
                           std::uint32_t id, bool rawKeys)
        : state_(state), path_(path), depth_(depth), id_(id), rawKeys_(rawKeys) {}

    Encoder beginMember(std::string_view key, const detail::PathFrame* frame);
    void endValue(const Encoder& sub);

    detail::EncodeState* state_;
    const detail::PathFrame* path_;
    std::uint32_t depth_;
    std::uint32_t id_;
    bool rawKeys_;  // dictionary keys: never converted by the key strategy
};

class UnkeyedEncodingContainer {
public:
    CodingPath codingPath() const;
    int count() const;

    template <class T>
    void encode(const T& value) {
        detail::PathFrame frame{path_, {}, count()};
        Encoder sub = beginElement(&frame);
        Codable<T>::encode(value, sub);
        endValue(sub);
    }
    void encodeNil();

    KeyedEncodingContainer nestedContainer();
    UnkeyedEncodingContainer nestedUnkeyedContainer();
    Encoder superEncoder();

private:
    friend class KeyedEncodingContainer;
    friend class Encoder;
    UnkeyedEncodingContainer(detail::EncodeState* state, const detail::PathFrame* path, std::uint32_t depth,
                             std::uint32_t id)
        : state_(state), path_(path), depth_(depth), id_(id) {}

    Encoder beginElement(const detail::PathFrame* frame);
    void endValue(const Encoder& sub);

    detail::EncodeState* state_;
    const detail::PathFrame* path_;
    std::uint32_t depth_;
    std::uint32_t id_;
};

class SingleValueEncodingContainer {
public:
    CodingPath codingPath() const { return encoder_.codingPath(); }

    // One value per container: a second one throws std::logic_error.
    template <class T>
    void encode(const T& value) {
        Codable<T>::encode(value, encoder_);
    }
    void encodeNil();

private:
    friend class Encoder;
    explicit SingleValueEncodingContainer(Encoder encoder) : encoder_(encoder) {}
    Encoder encoder_;
};

// ---- Built-in collections ---------------------------------------------------------------------------

template <class T>
void Codable<std::vector<T>>::encode(const std::vector<T>& value, Encoder& encoder) {
    auto array = encoder.unkeyedContainer();
    for (const auto& element : value) array.encode(element);
}

template <class T>
void Codable<std::optional<T>>::encode(const std::optional<T>& value, Encoder& encoder) {
    auto single = encoder.singleValueContainer();
    if (value) single.encode(*value);
    else single.encodeNil();
}

namespace detail {
// The library's own way in; not for records.
struct EncodeAccess {
    static KeyedEncodingContainer rawContainer(Encoder& encoder);
    // Writes one scalar's JSON text as the encoder's value.
    static void writeScalar(Encoder& encoder, std::string_view json);
    // Writes a string value, escaped.
    static void writeString(Encoder& encoder, std::string_view text);
    static const PathFrame* path(const Encoder& encoder) { return encoder.path_; }
    static const EncodeState& state(const Encoder& encoder) { return *encoder.state_; }
    static Encoder make(EncodeState* state, const PathFrame* path, std::uint32_t depth, std::uint32_t id) {
        return Encoder(state, path, depth, id);
    }
};
}  // namespace detail

template <class T>
void Codable<std::map<std::string, T>>::encode(const std::map<std::string, T>& value, Encoder& encoder) {
    auto object = detail::EncodeAccess::rawContainer(encoder);
    for (const auto& [key, element] : value) object.encode(key, element);
}

}  // namespace coding
