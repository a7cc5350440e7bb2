#include "tests/support/TempHome.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

// Removes the folder, again while something still writes into it (a queue of the app that was
// storing a file as the folder went): a removal that meets a new entry stops with an error.
void removeFolder(const std::filesystem::path& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        if (!std::filesystem::exists(path, ec)) return;
        std::this_thread::yield();
    }
}

// Every home this process made. Work of the app that outlives its test (a store written on a
// background queue, a process-wide client saved when it is destroyed) can create a removed home's
// folders again: they go when the process ends, after the statics made since the first home (the
// app's process-wide clients among them), which are destroyed before this.
class Homes {
public:
    void add(const std::filesystem::path& path) {
        std::lock_guard lock(mutex_);
        paths_.push_back(path);
    }
    ~Homes() {
        std::lock_guard lock(mutex_);
        for (const auto& path : paths_) removeFolder(path);
    }

private:
    std::mutex mutex_;
    std::vector<std::filesystem::path> paths_;
};

Homes& homes() {
    static Homes all;
    return all;
}

// The child a death test starts as a new run of the test program runs the test's fixture again,
// then dies in the statement: nothing of it is ever destroyed.
bool isDeathTestChild() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string arguments((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return arguments.find("--gtest_internal_run_death_test") != std::string::npos;
}

}  // namespace

TempHome::TempHome() {
    auto& all = homes();
    std::filesystem::path folder = std::filesystem::temp_directory_path();
    // A death test's child makes its home inside the home of the test that started it, which
    // takes it along when it goes.
    if (const char* parent = std::getenv("KESTROVA_HOME"); parent && *parent && isDeathTestChild() &&
                                                            std::filesystem::is_directory(parent))
        folder = parent;
    std::string pattern = (folder / "kestrova-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    all.add(path_);
    if (const char* old = std::getenv("KESTROVA_HOME")) {
        previous_ = old;
        hadPrevious_ = true;
    }
    ::setenv("KESTROVA_HOME", path_.c_str(), 1);
}

TempHome::~TempHome() {
    if (hadPrevious_) ::setenv("KESTROVA_HOME", previous_.c_str(), 1);
    else ::unsetenv("KESTROVA_HOME");
    removeFolder(path_);
}

}  // namespace testsupport
