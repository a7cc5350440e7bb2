#include "tests/support/TempHome.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

TempHome::TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (const char* old = std::getenv("KESTROVA_HOME")) {
        previous_ = old;
        hadPrevious_ = true;
    }
    ::setenv("KESTROVA_HOME", path_.c_str(), 1);
}

TempHome::~TempHome() {
    if (hadPrevious_) ::setenv("KESTROVA_HOME", previous_.c_str(), 1);
    else ::unsetenv("KESTROVA_HOME");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testsupport
