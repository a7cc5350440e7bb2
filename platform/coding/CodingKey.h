#pragma once
// Coding paths: where in a JSON document a value sits, as the error texts print it.
#include <optional>
#include <string>
#include <vector>

namespace coding {

// One step of a coding path: a member name, or a position in an array ("Index 3", intValue 3).
struct CodingKey {
    std::string stringValue;
    std::optional<int> intValue;

    static CodingKey index(int position);
    // The printed form used in error texts: CodingKeys(stringValue: "x", intValue: nil) for a member,
    // _JSONKey(stringValue: "Index 3", intValue: 3) for a position.
    std::string description() const;

    bool operator==(const CodingKey&) const = default;
};

using CodingPath = std::vector<CodingKey>;

// The stringValue of each step, outermost first.
std::vector<std::string> pathStrings(const CodingPath& path);

// Where an error happened and what went wrong, for people reading logs.
struct ErrorContext {
    CodingPath codingPath;
    std::string debugDescription;
};

}  // namespace coding
