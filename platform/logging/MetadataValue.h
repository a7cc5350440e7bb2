#pragma once
// Structured values attached to log entries: text, lists and nested maps.
#include <initializer_list>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace logging {

class MetadataValue;
using Metadata = std::map<std::string, MetadataValue>;

class MetadataValue {
public:
    using List = std::vector<MetadataValue>;
    using Map = std::map<std::string, MetadataValue>;

    MetadataValue() : value_(std::string()) {}
    MetadataValue(std::string text) : value_(std::move(text)) {}  // NOLINT: implicit, as a literal reads
    MetadataValue(const char* text) : value_(std::string(text)) {}  // NOLINT
    MetadataValue(List list) : value_(std::move(list)) {}          // NOLINT
    MetadataValue(Map map) : value_(std::move(map)) {}             // NOLINT

    bool isString() const { return std::holds_alternative<std::string>(value_); }
    bool isList() const { return std::holds_alternative<List>(value_); }
    bool isMap() const { return std::holds_alternative<Map>(value_); }

    // Throw std::bad_variant_access when the value is of another kind.
    const std::string& string() const { return std::get<std::string>(value_); }
    const List& list() const { return std::get<List>(value_); }
    const Map& map() const { return std::get<Map>(value_); }

    // Text as is; lists as "[a, b]"; maps as "[key: value, ...]" in key order.
    std::string description() const;

    friend bool operator==(const MetadataValue& a, const MetadataValue& b) { return a.value_ == b.value_; }

private:
    std::variant<std::string, List, Map> value_;
};

// "key=value key2=value2" in key order, empty for no metadata.
std::string describe(const Metadata& metadata);

}  // namespace logging
