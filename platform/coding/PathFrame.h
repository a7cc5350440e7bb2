#pragma once
// Coding paths as the hot path keeps them: frames on the call stack (or in the run's arena) linked to
// their parent, turned into a CodingPath only when an error is thrown.
#include <string_view>

#include "platform/coding/CodingKey.h"

namespace coding::detail {

struct PathFrame {
    const PathFrame* parent = nullptr;
    std::string_view key;
    int index = -1;  // >= 0: an array position, printed "Index n"
};

CodingPath materialise(const PathFrame* frame);

}  // namespace coding::detail
