#pragma once
// A course of a school. Courses sort by title alone, by plain byte comparison.
#include <string>

#include "platform/foundation/UUID.h"
#include "platform/coding/Codable.h"

namespace kestrova {

struct Course {
    foundation::UUID id;
    std::string title;

    static Course decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;

    bool operator==(const Course&) const = default;

    friend bool operator<(const Course& a, const Course& b) { return a.title < b.title; }
    friend bool operator>(const Course& a, const Course& b) { return b < a; }
    friend bool operator<=(const Course& a, const Course& b) { return !(b < a); }
    friend bool operator>=(const Course& a, const Course& b) { return !(a < b); }
};

}  // namespace kestrova
