#pragma once
// The shape of generated keys and identifiers: the SDK layers' tests check texts by length and alphabet.
#include <cstddef>
#include <string>

// Every character is one of `allowed` and the text has `length` characters.
inline bool matches(const std::string& text, std::size_t length, const std::string& allowed) {
    if (text.size() != length) return false;
    for (char c : text)
        if (allowed.find(c) == std::string::npos) return false;
    return true;
}
inline const std::string kLowerHex = "0123456789abcdef";
inline const std::string kLowerAlnum = "abcdefghijklmnopqrstuvwxyz0123456789";
