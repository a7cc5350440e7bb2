#pragma once
// The lenient decoding wrapper: an element that cannot be decoded leaves the wrapper empty instead
// of failing what contains it. A list read as a list of Safe keeps its decodable entries in order.
#include <concepts>
#include <exception>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/coding/Decoder.h"

namespace kestrova {

template <class T>
class Safe {
public:
    // Never throws a decoding error: whatever the element's decoding throws is dropped, with no
    // trace. Only running out of memory is not a decoding failure and goes on.
    static Safe decode(const coding::Decoder& decoder) {
        try {
            return Safe(decoder.singleValueContainer().template decode<T>());
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            return Safe();
        }
    }

    const std::optional<T>& value() const { return value_; }

    bool operator==(const Safe& other) const
        requires std::equality_comparable<T>
    {
        return value_ == other.value_;
    }

private:
    template <class U>
    friend std::vector<U> compactSafeValues(std::vector<Safe<U>>&& list);

    Safe() = default;
    explicit Safe(T value) : value_(std::move(value)) {}

    std::optional<T> value_;
};

// The values that decoded, in their order; the entries that failed are dropped.
template <class T>
std::vector<T> compactSafeValues(std::vector<Safe<T>>&& list) {
    std::vector<T> values;
    values.reserve(list.size());
    for (auto& entry : list) {
        if (entry.value_) values.push_back(std::move(*entry.value_));
    }
    return values;
}

namespace detail {
// A list read as a list of Safe, straight into the values that decode: no wrapper per element and
// no second list. An element that fails is passed over exactly as Safe drops it.
template <class T>
struct SafeList {
    std::vector<T> values;

    static SafeList decode(const coding::Decoder& decoder) {
        auto array = decoder.unkeyedContainer();
        SafeList list;
        list.values.reserve(static_cast<std::size_t>(array.count()));
        while (!array.isAtEnd()) {
            try {
                list.values.push_back(array.template decode<T>());
            } catch (const std::bad_alloc&) {
                throw;
            } catch (const std::exception&) {
                (void)array.superDecoder();  // moves past the element that failed
            }
        }
        return list;
    }
};
}  // namespace detail

// A list member read leniently: absent or null gives an empty list, a value that is not an array
// fails, and each element that fails to decode is dropped.
template <class T>
std::vector<T> decodeSafeListIfPresent(const coding::KeyedDecodingContainer& container, std::string_view key) {
    auto list = container.decodeIfPresent<detail::SafeList<T>>(key);
    return list ? std::move(list->values) : std::vector<T>{};
}

// The same for a required list member.
template <class T>
std::vector<T> decodeSafeList(const coding::KeyedDecodingContainer& container, std::string_view key) {
    return container.decode<detail::SafeList<T>>(key).values;
}

// A member read leniently: absent, null or failing to decode (anything but a failed allocation)
// gives no value, and decoding goes on.
template <class T>
std::optional<T> decodeLeniently(const coding::KeyedDecodingContainer& container, std::string_view key) {
    try {
        return container.decodeIfPresent<T>(key);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace kestrova
