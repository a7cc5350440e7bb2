#pragma once
// The test process's own child processes, read from /proc: for a test that checks a helper
// process it started (a PDF reader) does not outlive what it was started for.
#include <string_view>
#include <vector>

namespace testsupport {

// The ids of this process's children whose command starts with `command` (the kernel keeps its
// first 15 characters), running or ended and not yet reaped.
std::vector<int> childProcesses(std::string_view command);

}  // namespace testsupport
