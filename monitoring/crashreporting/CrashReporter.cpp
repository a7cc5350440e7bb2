/*
 * Keeps a user and recent breadcrumbs in memory and turns a handled error into one JSON line that
 * carries both. notify needs start to have run, but setUser and leaveBreadcrumb work at any time,
 * so breadcrumbs left before the start still appear in later reports. One mutex guards the fields,
 * and notify holds it through the file write, so lines from different threads do not mix.
 */
#include "monitoring/crashreporting/CrashReporter.h"

#include <chrono>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/foundation/Paths.h"

namespace kestrova {
namespace {

// Recurses through nested lists and maps until it reaches strings; a value that is neither a
// string nor a list is read as a map.
nlohmann::json toJson(const logging::MetadataValue& value) {
    if (value.isString()) return value.string();
    if (value.isList()) {
        // Starting from an explicit array makes an empty list come out as [], where a default json
        // value would be null.
        auto array = nlohmann::json::array();
        for (const auto& element : value.list()) array.push_back(toJson(element));
        return array;
    }
    auto object = nlohmann::json::object();
    for (const auto& [key, element] : value.map()) object[key] = toJson(element);
    return object;
}

// Absent text becomes null, so a report's user object has its id, email and name keys even when no
// user was set.
nlohmann::json toJson(const std::optional<std::string>& text) { return text ? nlohmann::json(*text) : nlohmann::json(); }

}  // namespace

const char* toString(CrashReporter::BreadcrumbCategory category) {
    switch (category) {
        case CrashReporter::BreadcrumbCategory::manual: return "manual";
        case CrashReporter::BreadcrumbCategory::error: return "error";
        case CrashReporter::BreadcrumbCategory::log: return "log";
        case CrashReporter::BreadcrumbCategory::navigation: return "navigation";
        case CrashReporter::BreadcrumbCategory::process: return "process";
        case CrashReporter::BreadcrumbCategory::request: return "request";
        case CrashReporter::BreadcrumbCategory::state: return "state";
        case CrashReporter::BreadcrumbCategory::user: return "user";
    }
    // Reached only by a value that matches no enumerator. Leaving out a default case lets the
    // compiler warn when a new category is not handled.
    return "manual";
}

CrashReporter& CrashReporter::shared() {
    // Built on the first call; the language makes this initialisation thread-safe.
    static CrashReporter reporter;
    return reporter;
}

void CrashReporter::start(Configuration configuration) {
    std::lock_guard lock(mutex_);
    configuration_ = std::move(configuration);
    started_ = true;
}

void CrashReporter::setUser(User user) {
    std::lock_guard lock(mutex_);
    user_ = std::move(user);
}

void CrashReporter::leaveBreadcrumb(std::string message, std::optional<logging::Metadata> metadata,
                                    BreadcrumbCategory category) {
    std::lock_guard lock(mutex_);
    // The new breadcrumb is added before trimming from the front, so the 51st pushes out the
    // oldest and 50 remain.
    breadcrumbs_.push_back(Breadcrumb{std::move(message), std::move(metadata), category});
    while (breadcrumbs_.size() > breadcrumbLimit) breadcrumbs_.pop_front();
}

void CrashReporter::notify(HandledError error) {
    std::lock_guard lock(mutex_);
    if (!started_) return;
    nlohmann::json line;
    line["time"] = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    // Only the release stage is taken from the configuration; the API key is not written to the
    // report.
    line["release_stage"] = configuration_ ? configuration_->releaseStage : std::string();
    line["error"] = {{"domain", error.domain}, {"code", error.code}, {"description", error.description}};
    line["user"] = {{"id", toJson(user_.id)}, {"email", toJson(user_.email)}, {"name", toJson(user_.name)}};
    auto crumbs = nlohmann::json::array();
    for (const auto& crumb : breadcrumbs_) {
        nlohmann::json entry{{"message", crumb.message}, {"type", toString(crumb.category)}};
        // Without metadata the key is left out, while present but empty metadata is written as {}.
        if (crumb.metadata) {
            auto object = nlohmann::json::object();
            for (const auto& [key, value] : *crumb.metadata) object[key] = toJson(value);
            entry["metadata"] = std::move(object);
        }
        crumbs.push_back(std::move(entry));
    }
    line["breadcrumbs"] = std::move(crumbs);
    // The move has to come after the error's fields have been copied into the line above.
    notified_.push_back(std::move(error));

    std::error_code ignored;
    const auto file = foundation::kestrovaHome() / "crash-reports.jsonl";
    // The error_code overload reports a failure through its argument instead of throwing. The
    // error is already in notified_ by then, whatever happens to the file.
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::app);
    // dump() without an indent escapes line breaks inside strings, so each report stays on one
    // line.
    out << line.dump() << '\n';
}

CrashReporter::State CrashReporter::state() const {
    std::lock_guard lock(mutex_);
    return State{configuration_, started_, user_, {breadcrumbs_.begin(), breadcrumbs_.end()}, notified_};
}

std::filesystem::path CrashReporter::reportsFile() const { return foundation::kestrovaHome() / "crash-reports.jsonl"; }

// Clears memory only; lines already written to the reports file stay there.
void CrashReporter::reset() {
    std::lock_guard lock(mutex_);
    configuration_.reset();
    started_ = false;
    user_ = {};
    breadcrumbs_.clear();
    notified_.clear();
}

}  // namespace kestrova
