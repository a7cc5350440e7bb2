#pragma once
// The program's way of asking for time to finish work after it leaves the foreground. The
// desktop build has no such limit; the app shell supplies these closures (tests record them).
#include <functional>
#include <string>

namespace kestrova {

struct BackgroundTaskHost {
    using Identifier = long;
    // Begins a named task; `expiration` runs if its time runs out before it is ended.
    std::function<Identifier(const std::string& name, std::function<void()> expiration)> beginBackgroundTask;
    std::function<void(Identifier)> endBackgroundTask;

    // Begins nothing and never expires.
    static BackgroundTaskHost unlimited();
};

}  // namespace kestrova
