#pragma once
// The crash and error reporter of this desktop build: nothing crashes to a vendor here, so it keeps
// its configuration, user and the last breadcrumbs in memory and writes every handled error, with
// those breadcrumbs and the user, as one JSON line to "crash-reports.jsonl" under KESTROVA_HOME.
// One process-wide instance, like the reporter it stands in for; everything is thread-safe.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/logging/MetadataValue.h"

namespace kestrova {

class CrashReporter {
public:
    enum class BreadcrumbCategory { manual, error, log, navigation, process, request, state, user };

    struct Configuration {
        std::string apiKey;
        std::string releaseStage;
    };
    struct User {
        std::optional<std::string> id;
        std::optional<std::string> email;
        std::optional<std::string> name;
    };
    struct Breadcrumb {
        std::string message;
        std::optional<logging::Metadata> metadata;
        BreadcrumbCategory category = BreadcrumbCategory::manual;
    };
    struct HandledError {
        std::string domain;
        std::int64_t code = 0;
        std::string description;
    };
    // What the reporter was told, for tests and diagnostics.
    struct State {
        std::optional<Configuration> configuration;
        bool started = false;
        User user;
        std::vector<Breadcrumb> breadcrumbs;
        std::vector<HandledError> notified;
    };

    // Older breadcrumbs are dropped beyond this many.
    static constexpr std::size_t breadcrumbLimit = 50;

    static CrashReporter& shared();

    void start(Configuration configuration);
    void setUser(User user);
    void leaveBreadcrumb(std::string message, std::optional<logging::Metadata> metadata, BreadcrumbCategory category);
    // Ignored until started, as the reporter has nowhere to send it.
    void notify(HandledError error);

    State state() const;
    std::filesystem::path reportsFile() const;
    // Test isolation: back to a never-started reporter, with no user and no breadcrumbs.
    void reset();

private:
    mutable std::mutex mutex_;
    std::optional<Configuration> configuration_;
    bool started_ = false;
    User user_;
    std::deque<Breadcrumb> breadcrumbs_;
    std::vector<HandledError> notified_;
};

const char* toString(CrashReporter::BreadcrumbCategory category);

}  // namespace kestrova
