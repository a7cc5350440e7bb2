/*
 * Keeps fields in one vector, so order and repeated names survive, and finds them by linear scan
 * with namesEqual. After set a name has one field, while add can leave several; value then reads
 * the first of them and values reads them all, in order.
 */
#include "platform/http/HTTPHeaders.h"

#include <algorithm>
#include <cctype>

namespace http {

// Goes through set, so a name repeated in the list ends as one field: {"A","1"}, {"a","2"} leaves
// "A" with value "2".
HTTPHeaders::HTTPHeaders(std::initializer_list<Field> fields) {
    for (const auto& [name, value] : fields) set(name, value);
}

bool HTTPHeaders::namesEqual(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal reads as many characters from b as a holds.
    // std::tolower is undefined for negative chars, hence the casts.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void HTTPHeaders::set(std::string_view name, std::string_view value) {
    auto first = std::find_if(fields_.begin(), fields_.end(), [&](const Field& f) { return namesEqual(f.first, name); });
    if (first == fields_.end()) {
        fields_.emplace_back(std::string(name), std::string(value));
        return;
    }
    first->second = std::string(value);
    fields_.erase(std::remove_if(std::next(first), fields_.end(), [&](const Field& f) { return namesEqual(f.first, name); }),
                  fields_.end());
}

void HTTPHeaders::add(std::string_view name, std::string_view value) {
    fields_.emplace_back(std::string(name), std::string(value));
}

void HTTPHeaders::remove(std::string_view name) {
    fields_.erase(std::remove_if(fields_.begin(), fields_.end(), [&](const Field& f) { return namesEqual(f.first, name); }),
                  fields_.end());
}

std::optional<std::string> HTTPHeaders::value(std::string_view name) const {
    for (const auto& f : fields_) {
        if (namesEqual(f.first, name)) return f.second;
    }
    return std::nullopt;
}

std::vector<std::string> HTTPHeaders::values(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& f : fields_) {
        if (namesEqual(f.first, name)) out.push_back(f.second);
    }
    return out;
}

bool HTTPHeaders::operator==(const HTTPHeaders& other) const {
    // The loop visits only this side's names; with equal sizes, an extra field in other cannot go
    // unnoticed.
    if (fields_.size() != other.fields_.size()) return false;
    for (const auto& f : fields_) {
        if (values(f.first) != other.values(f.first)) return false;
    }
    return true;
}

}  // namespace http
