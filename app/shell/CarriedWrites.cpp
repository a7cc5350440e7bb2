#include "app/shell/CarriedWrites.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "JobService/JobService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/KeptRequest.h"
#include "app/core/RefusalNotice.h"
#include "app/core/SessionManager.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/criteria/CriteriaSupport.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/logging/Labelled.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

constexpr const char* kFileName = "unanswered-writes.txt";

struct Carried {
    // The session the program ended in, when a student was signed in and left something.
    std::optional<foundation::UUID> userId;
    std::string signIn;
    std::size_t refused = 0;
    struct Write {
        bool left = false;
        std::string record;
    };
    std::vector<Write> writes;
    // The writes of other sessions (a logout's that its wait gave up on, those made signed out),
    // only ever told: one line each, "elsewhere <user id, or - for nobody> <signup|other>".
    std::vector<std::string> elsewhere;
};

std::optional<std::filesystem::path> carriedPath() {
    const auto folder = foundation::FileManager::defaultManager().containerURL(SessionManager::kSharedSuiteName);
    if (!folder) return std::nullopt;
    return *folder / kFileName;
}

void logNotice(const std::string& message, std::size_t count) {
    const auto& env = AppEnvironment::current();
    if (!env.monitoring.isSet() || !env.monitoring->logger.isEnabled(logging::Level::notice)) return;
    logging::labelled(env.monitoring->logger, "CarriedWrites").notice(message, {{"count", std::to_string(count)}});
}

std::optional<Carried> takeCarried() {
    const auto path = carriedPath();
    auto& files = foundation::FileManager::defaultManager();
    if (!path || !files.fileExists(*path)) return std::nullopt;
    std::string text;
    try {
        text = files.contents(*path).toString();
        files.removeItem(*path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    Carried carried;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto space = line.find(' ');
        const auto word = line.substr(0, space);
        const auto rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (word == "user") {
            carried.userId = foundation::UUID::fromString(rest);
        } else if (word == "signin") {
            carried.signIn = rest;
        } else if (word == "refused") {
            carried.refused = static_cast<std::size_t>(std::strtoull(rest.c_str(), nullptr, 10));
        } else if (word == "write" && !rest.empty()) {
            carried.writes.push_back({rest[0] == '1', rest.size() > 2 ? rest.substr(2) : std::string()});
        } else if (word == "elsewhere" && !rest.empty()) {
            carried.elsewhere.push_back(line);
        }
    }
    if (!carried.userId && carried.elsewhere.empty()) return std::nullopt;
    return carried;
}

// The lines of the file that no launch could tell yet, kept whatever else is written over them.
std::vector<std::string> elsewhereLinesKept() {
    const auto path = carriedPath();
    auto& files = foundation::FileManager::defaultManager();
    std::vector<std::string> kept;
    if (!path || !files.fileExists(*path)) return kept;
    try {
        std::istringstream lines(files.contents(*path).toString());
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("elsewhere ", 0) == 0) kept.push_back(line);
        }
    } catch (const std::exception&) {
    }
    return kept;
}

bool writeCarried(const std::string& text, std::size_t count) {
    const auto path = carriedPath();
    if (!path) return false;
    try {
        foundation::FileManager::defaultManager().writeAtomically(*path, foundation::Data::fromString(text));
    } catch (const std::exception&) {
        logNotice("The last writes could not be kept for the next launch", count);
        return false;
    }
    return true;
}

// The sign-in's identity: kept in the app group beside the session while she stays signed in,
// forgotten at her logout, so that it names one sign-in without saying anything of its token.
std::optional<std::string> signInIdentity(bool make) {
    const auto& env = AppEnvironment::current();
    if (!env.sessionManager.isSet() || !env.sessionManager->sharedUserDefaults) return std::nullopt;
    auto& defaults = *env.sessionManager->sharedUserDefaults;
    if (auto stored = defaults.string(SessionManager::kSignInIdentityKey)) return stored;
    if (!make) return std::nullopt;
    const auto made = foundation::UUID::random().uuidString();
    defaults.set(foundation::PropertyList(made), SessionManager::kSignInIdentityKey);
    return made;
}

void tellAtLaunch(const char* key) { showNoticeWhereSheIs(key, "CarriedWrites"); }

void tellAndDrop(const Carried& carried) {
    if (!carried.userId) return;
    logNotice("Writes of the last run dropped: her session is over", carried.writes.size());
    tellAtLaunch(carried.writes.empty() ? "writes_unknown_at_launch_message" : "writes_dropped_at_launch_message");
}

// What other sessions left without an answer is told at a launch, one notice by what it says, the
// notice that some changes may not have been saved only when the launch has not told it already
// (`toldUnknown`). It is told over the sign-in or to the student it belongs to; while another
// student is signed in it waits in the file for a launch that is hers or signed out: his screens
// would make it read as his, and it says nothing he could check. A write made while nobody was
// signed in was made on the way into an account (a sign-up, its confirmation), which is the
// account a launch finds signed in, if any. Answers whether that notice is due from here.
bool tellElsewhere(const Carried& carried, bool toldUnknown) {
    if (carried.elsewhere.empty()) return false;
    const auto now = currentSession();
    bool signUp = false;
    bool other = false;
    std::string waiting;
    for (const auto& line : carried.elsewhere) {
        std::istringstream words(line);
        std::string word, user, what;
        words >> word >> user >> what;
        if (user != "-" && now.userId && foundation::UUID::fromString(user) != now.userId) {
            waiting += line + "\n";
            continue;
        }
        (what == "signup" ? signUp : other) = true;
    }
    if (!waiting.empty() && writeCarried(waiting, 0)) {
        logNotice("Writes of an ended session kept for a launch that is its student's", carried.elsewhere.size());
    }
    if (signUp) tellAtLaunch("signup_unknown_at_launch_message");
    if (other && !toldUnknown) tellAtLaunch("writes_unknown_at_launch_message");
    return other;
}

// One step of the chain: it calls `next` once its write has its answer (never for a session that
// changed hands meanwhile: the rest is not sent).
using Step = std::function<void(std::function<void()> next)>;

void runSteps(std::shared_ptr<std::vector<Step>> steps, std::size_t at) {
    if (at >= steps->size()) return;
    (*steps)[at]([steps, at] { runSteps(steps, at + 1); });
}

// A failed send at launch: she is told once, wherever she is.
std::function<void(bool)> tellingOnFailure(std::shared_ptr<bool> told, std::function<void()> next) {
    return [told, next = std::move(next)](bool failed) {
        if (failed && !std::exchange(*told, true)) tellAtLaunch("writes_unknown_at_launch_message");
        next();
    };
}

Step jobStep(const std::string& action, const foundation::UUID& jobAdId, bool outcomeUnknown, std::shared_ptr<bool> told) {
    return [action, jobAdId, outcomeUnknown, told](std::function<void()> next) {
        const auto& jobs = AppEnvironment::current().services->jobs;
        const bool save = action == "save";
        const auto send = [action, jobAdId, save, told, next] {
            const auto& service = AppEnvironment::current().services->jobs;
            keepUntilDone(save ? service.saveJob(jobAdId) : service.dismissJob(jobAdId), nullptr,
                          tellingOnFailure(told, next), KeptAs::write(WriteKind::jobAction));
        };
        if (!outcomeUnknown) return send();
        // Its answer was lost with the program: what the server holds says whether it landed.
        auto landed = std::make_shared<bool>(false);
        keepUntilDone(
            jobs.jobDetails(jobAdId),
            [landed, action, save](const JobAdModel& readBack) {
                *landed = save ? readBack.status == Status::saved
                               : (action == "dismiss" ? readBack.status == Status::dismissed : readBack.status != Status::saved);
            },
            [landed, send, next](bool) {
                if (*landed) return next();
                send();
            },
            KeptAs::read());
    };
}

}  // namespace

void keepUnansweredForNextLaunch() {
    const auto session = currentSession();
    const auto& writes = WritesOnTheirWay::shared();
    std::string text;
    std::size_t count = 0;
    if (session.userId) {
        const auto unanswered = writes.unanswered(session);
        const auto refused = writes.watchedRefusals(session);
        const auto signIn = (unanswered.empty() && refused == 0) ? std::nullopt : signInIdentity(true);
        if (signIn) {
            text = "user " + session.userId->uuidString() + "\nsignin " + *signIn + "\nrefused " + std::to_string(refused) + "\n";
            for (const auto& write : unanswered) text += std::string("write ") + (write.left ? "1 " : "0 ") + write.record + "\n";
            count += unanswered.size();
        }
    }
    auto elsewhere = writes.unansweredElsewhere(session);
    // Signed out, what she did is for an account to come: only told, as the others' writes.
    if (!session.userId) {
        for (const auto& write : writes.unanswered(session)) elsewhere.push_back({std::nullopt, write.kind});
    }
    for (const auto& write : elsewhere) {
        text += "elsewhere " + (write.userId ? write.userId->uuidString() : std::string("-")) +
                (write.kind == WriteKind::signUp ? " signup\n" : " other\n");
        ++count;
    }
    if (text.empty()) return;
    // Lines an earlier launch could not tell yet stay.
    for (const auto& line : elsewhereLinesKept()) text += line + "\n";
    if (!writeCarried(text, count)) return;
    logNotice("Writes without an answer kept for the next launch", count);
}

void tellAndDropCarriedWrites() {
    const auto carried = takeCarried();
    if (!carried) return;
    tellAndDrop(*carried);
    tellElsewhere(*carried, carried->userId && carried->writes.empty());
}

void resumeCarriedWrites() {
    const auto carried = takeCarried();
    if (!carried) return;
    const auto session = currentSession();
    if (!carried->userId || session.userId != carried->userId || signInIdentity(false) != carried->signIn) {
        tellAndDrop(*carried);
        tellElsewhere(*carried, carried->userId && carried->writes.empty());
        return;
    }
    auto told = std::make_shared<bool>(false);
    auto steps = std::make_shared<std::vector<Step>>();
    // A list is saved once, whole, where the last of its saves stood.
    std::vector<std::string> lastOfList;
    for (const auto& write : carried->writes) {
        const auto list = write.record.substr(0, write.record.find('\t'));
        if (list == "languages" || list == "criteria") lastOfList.push_back(list);
    }
    std::size_t listsSeen = 0;
    bool untold = carried->refused > 0;
    for (const auto& write : carried->writes) {
        std::vector<std::string> fields;
        std::istringstream parts(write.record);
        for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
        if (fields.size() == 3 && fields[0] == "job") {
            if (const auto id = foundation::UUID::fromString(fields[2])) {
                steps->push_back(jobStep(fields[1], *id, write.left, told));
                continue;
            }
        }
        if (!fields.empty() && (fields[0] == "languages" || fields[0] == "criteria")) {
            ++listsSeen;
            const auto& list = fields[0];
            bool later = false;
            for (std::size_t i = listsSeen; i < lastOfList.size(); ++i) later = later || lastOfList[i] == list;
            if (later) continue;
            steps->push_back([record = write.record, told](std::function<void()> next) {
                if (!criteria_detail::resendCarriedList(record, tellingOnFailure(told, next))) next();
            });
            continue;
        }
        untold = true;
    }
    logNotice("Writes of the last run sent again", steps->size());
    if (untold) {
        *told = true;
        tellAtLaunch("writes_unknown_at_launch_message");
    }
    // The notice of other sessions' writes says what a failed send here would: once is enough.
    if (tellElsewhere(*carried, *told)) *told = true;
    runSteps(steps, 0);
}

}  // namespace kestrova
