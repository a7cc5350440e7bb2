#include "tests/support/ChildProcesses.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

std::vector<int> childProcesses(std::string_view command) {
    std::vector<int> children;
    const std::string parent = std::to_string(::getpid());
    const std::string_view wanted = command.substr(0, 15);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (command) state ppid ...": the command may hold spaces and parentheses, so the
        // fields after it are read from its last ')'.
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 >= line.size()) continue;
        const std::string_view name(line.data() + open + 1, close - open - 1);
        const std::string fields = line.substr(close + 4);
        if (name.rfind(wanted, 0) == 0 && fields.substr(0, fields.find(' ')) == parent)
            children.push_back(std::stoi(line.substr(0, open)));
    }
    return children;
}

}  // namespace testsupport
