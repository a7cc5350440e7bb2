#pragma once
// Notifications between the programs that share KESTROVA_HOME (the app and its share extension),
// as the system's cross-process notification centre carries them: a name and nothing more,
// delivered to every observer of that name in every program, the poster's own included. A post
// says "look again"; what changed is read from where it was written (an app group's defaults).
//
// Linux: one file per name under KESTROVA_HOME/notifications. A post rewrites the name's file; an
// observation's thread sleeps in inotify on the folder until a file is closed after writing, so
// an observer that hears nothing costs nothing: no polling. A folder that goes is made again.
#include <functional>
#include <memory>
#include <string_view>

#include "platform/dispatch/DispatchQueue.h"

namespace foundation {

class SharedNotificationCenter {
public:
    // Keeps an observation going; it ends when destroyed. Destroy it on the queue it delivers on:
    // once it is gone, no callback runs again.
    class Observation {
    public:
        virtual ~Observation() = default;
    };

    SharedNotificationCenter() = delete;

    // Tells every observer of `name`. A name is one file name: empty, "." and "..", or one with a
    // '/', posts nothing. A failure to write is reported on standard error.
    static void post(std::string_view name);

    // Runs `callback` on `queue` after each post of `name` made once this returned, by any program.
    // Posts that arrive before an earlier one's callback has run are told once: they say the same.
    // Nothing for a bad name; a folder that cannot be made yet is waited for, then watched.
    [[nodiscard]] static std::unique_ptr<Observation> observe(std::string_view name, dispatch::DispatchQueue queue,
                                                              std::function<void()> callback);
};

}  // namespace foundation
