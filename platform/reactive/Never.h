#pragma once

namespace reactive {

// The failure type of a publisher that cannot fail. No value of it can be made, so code
// that handles a Never failure is statically unreachable.
struct Never {
    Never() = delete;
    friend bool operator==(const Never&, const Never&) { return true; }
};

}  // namespace reactive
