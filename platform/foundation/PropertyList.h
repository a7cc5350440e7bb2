#pragma once
// A property-list value: the kinds the user defaults and the information dictionary hold
// (flag, integer, double, text, bytes, date, list, map).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"

namespace foundation {

class PropertyList;
using PropertyListArray = std::vector<PropertyList>;
using PropertyListDictionary = std::map<std::string, PropertyList, std::less<>>;

class PropertyList {
public:
    using Storage = std::variant<bool, std::int64_t, double, std::string, Data, Date, PropertyListArray,
                                 PropertyListDictionary>;

    PropertyList() : storage_(std::string()) {}
    PropertyList(bool value) : storage_(value) {}
    template <class Integer, std::enable_if_t<std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>, int> = 0>
    PropertyList(Integer value) : storage_(static_cast<std::int64_t>(value)) {}
    PropertyList(double value) : storage_(value) {}
    PropertyList(std::string value) : storage_(std::move(value)) {}
    PropertyList(std::string_view value) : storage_(std::string(value)) {}
    PropertyList(const char* value) : storage_(std::string(value)) {}
    PropertyList(Data value) : storage_(std::move(value)) {}
    PropertyList(Date value) : storage_(value) {}
    PropertyList(PropertyListArray value) : storage_(std::move(value)) {}
    PropertyList(PropertyListDictionary value) : storage_(std::move(value)) {}

    template <class T>
    bool is() const { return std::holds_alternative<T>(storage_); }
    template <class T>
    const T* get() const { return std::get_if<T>(&storage_); }
    const Storage& storage() const { return storage_; }

    bool operator==(const PropertyList& other) const { return storage_ == other.storage_; }

    // A self-describing byte form: what the defaults store keeps per entry.
    std::string serialized() const;
    // Nothing when the bytes are not a whole, well-formed value.
    static std::optional<PropertyList> deserialize(std::string_view bytes);

private:
    Storage storage_;
};

}  // namespace foundation
