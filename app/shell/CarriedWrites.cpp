#include "app/shell/CarriedWrites.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "JobService/JobService.h"
#include "app/apply/ApplicationSending.h"
#include "app/core/AppEnvironment.h"
#include "app/core/KeptRequest.h"
#include "app/core/CreateKeys.h"
#include "app/core/SignedInProfile.h"
#include "app/core/RefusalNotice.h"
#include "app/core/SessionManager.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/onboarding/SegmentationChoiceViewModel.h"
#include "app/profile/EditProfileViewModel.h"
#include "app/profile/experiences/AddExperience.h"
#include "app/profile/experiences/ExperienceEdits.h"
#include "app/shortlist/ShorlistAnswerViewModel.h"
#include "app/shortlist/ShortlistOptinSupport.h"
#include "monitoring/Monitoring.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/logging/Labelled.h"

namespace kestrova {

namespace {

constexpr const char* kFileName = "unanswered-writes.json";

// ---- The carried kinds: each named once, with all a launch does with it -------------------------

struct CarriedWrite;

// What a kind of record the quit keeps is, and what a launch does with it: its name in the file
// (stored files rely on it: it never changes), its write (what the notices of it name), the thing
// it changes, what the launch says of one that may have been made before the app closed and of one
// that never left and whose session ended, how its write is handed back to its owner (none: it is
// not sent again but read back), how her last change of it is rebuilt for the thing's check, and
// whether its writes are made once, whole, where the last of them stood.
struct CarriedKind {
    KeptRecord::Kind kind;
    const char* name;
    WriteKind write;
    // The thing's name, or what the names of its things start with (`prefixed`); none: it has none.
    const char* thing;
    bool prefixed;
    const char* unknownAtLaunch;
    const char* droppedAtLaunch;
    std::optional<WritesOnTheirWay::Id> (*handBack)(const KeptRecord& record, bool answerLost, JobAdSaveManager* saveManager);
    std::optional<WritesOnTheirWay::LastChange> (*rebuilt)(const KeptRecord& record, JobAdSaveManager* saveManager);
    bool whole;
    // Her last change on a thing handed back unsettled, given to the owner whose screens show it
    // until the thing settles; none: the owner's screens read the registry's view alone.
    void (*shownUntilSettled)(const KeptRecord& record, JobAdSaveManager* saveManager);
};

template <std::optional<WritesOnTheirWay::LastChange> (*rebuild)(const KeptRecord&)>
std::optional<WritesOnTheirWay::LastChange> rebuiltBy(const KeptRecord& record, JobAdSaveManager*) {
    return rebuild(record);
}

const std::vector<CarriedKind>& carriedKinds() {
    using Kind = KeptRecord::Kind;
    static const std::vector<CarriedKind> kinds{
        {Kind::jobAdAction, "jobAdAction", WriteKind::jobAction, "jobAd:", true, "job_actions_unknown_at_launch_message",
         "job_actions_dropped_at_launch_message",
         [](const KeptRecord& record, bool answerLost, JobAdSaveManager* saveManager) {
             return saveManager ? saveManager->carry(record, answerLost) : std::nullopt;
         },
         [](const KeptRecord& record, JobAdSaveManager* saveManager) {
             return saveManager ? saveManager->carriedChange(record) : std::nullopt;
         },
         false,
         [](const KeptRecord& record, JobAdSaveManager* saveManager) {
             if (saveManager) saveManager->showCarried(record);
         }},
        {Kind::languages, "languages", WriteKind::listSave, "languages", false, "languages_unknown_at_launch_message",
         "languages_dropped_at_launch_message",
         [](const KeptRecord& record, bool, JobAdSaveManager*) { return criteria_detail::carryOverLanguages(record, nullptr); },
         rebuiltBy<&criteria_detail::carriedLanguagesChange>, true, nullptr},
        {Kind::searchCriteria, "searchCriteria", WriteKind::listSave, "search criteria", false, "criteria_unknown_at_launch_message",
         "criteria_dropped_at_launch_message",
         [](const KeptRecord& record, bool, JobAdSaveManager*) { return criteria_detail::carryOverSearchCriteria(record, nullptr); },
         rebuiltBy<&criteria_detail::carriedSearchCriteriaChange>, true, nullptr},
        {Kind::experience, "experience", WriteKind::profile, "experience:", true, "profile_changes_unknown_at_launch_message",
         "profile_changes_dropped_at_launch_message",
         [](const KeptRecord& record, bool, JobAdSaveManager*) { return carryOverExperienceEdit(record); },
         rebuiltBy<&carriedExperienceEditChange>, true, nullptr},
        {Kind::goal, "goal", WriteKind::profile, kGoalThing, false, "profile_changes_unknown_at_launch_message",
         "profile_changes_dropped_at_launch_message", nullptr, rebuiltBy<&carriedGoalChange>, false, nullptr},
        {Kind::optin, "optin", WriteKind::profile, kOptinThing, false, "profile_changes_unknown_at_launch_message",
         "profile_changes_dropped_at_launch_message", nullptr, rebuiltBy<&shortlist_detail::carriedSwitchChange>, false, nullptr},
        {Kind::jobAlert, "jobAlert", WriteKind::jobAlert, kJobAlertThing, false, "job_alert_unknown_at_launch_message",
         "job_alert_dropped_at_launch_message", nullptr, rebuiltBy<&shortlist_detail::carriedSwitchChange>, false, nullptr},
        {Kind::profileFields, "profileFields", WriteKind::profile, kProfileThing, false, "profile_changes_unknown_at_launch_message",
         "profile_changes_dropped_at_launch_message", nullptr, rebuiltBy<&carriedProfileFieldsChange>, false, nullptr},
        {Kind::shortlistAnswer, "shortlistAnswer", WriteKind::shortlistAnswer, "shortlist:", true,
         "shortlist_answer_unknown_at_launch_message", "shortlist_answer_dropped_at_launch_message", nullptr,
         rebuiltBy<&carriedShortlistAnswerChange>, false, nullptr},
        {Kind::resume, "resume", WriteKind::profile, kResumeThing, false, "profile_changes_unknown_at_launch_message",
         "profile_changes_dropped_at_launch_message", nullptr, rebuiltBy<&carriedResumeChange>, false, nullptr},
        // Never sent again: its offer is read back (readApplicationBack).
        {Kind::application, "application", WriteKind::application, nullptr, false, "application_unknown_at_launch_message",
         "application_dropped_at_launch_message", nullptr, nullptr, false, nullptr},
    };
    return kinds;
}

const CarriedKind& carriedKind(KeptRecord::Kind kind) {
    const auto& kinds = carriedKinds();
    const auto found = std::find_if(kinds.begin(), kinds.end(), [&](const CarriedKind& carried) { return carried.kind == kind; });
    // Every kind has its row: a kind added without one is a fault of this build, found at once.
    if (found == kinds.end()) throw std::logic_error("a kept record's kind has no row in the carried kinds");
    return *found;
}

std::optional<KeptRecord::Kind> recordKindNamed(const std::string& name) {
    for (const auto& carried : carriedKinds()) {
        if (carried.name == name) return carried.kind;
    }
    return std::nullopt;
}

// The kind of a thing of hers, by its name; none for a thing no kept record changes.
const CarriedKind* carriedKindOfThing(const std::string& thing) {
    for (const auto& carried : carriedKinds()) {
        if (!carried.thing) continue;
        if (carried.prefixed ? thing.rfind(carried.thing, 0) == 0 : thing == carried.thing) return &carried;
    }
    return nullptr;
}

// The writes as the notices name them, for a write the file keeps no record of (a build that did
// not keep one, a write that cannot be made again, another session's): its name in the file, and
// what the launch says of it. A list whose record is not kept is named as either list.
struct ToldKind {
    WriteKind kind;
    const char* name;
    const char* unknownAtLaunch;
    const char* droppedAtLaunch;
};

const std::vector<ToldKind>& toldKinds() {
    static const std::vector<ToldKind> kinds{
        {WriteKind::jobAction, "jobAction", "job_actions_unknown_at_launch_message", "job_actions_dropped_at_launch_message"},
        {WriteKind::listSave, "listSave", "profile_lists_unknown_at_launch_message", "profile_lists_dropped_at_launch_message"},
        {WriteKind::application, "application", "application_unknown_at_launch_message", "application_dropped_at_launch_message"},
        {WriteKind::change, "change", "changes_unknown_at_launch_message", "changes_dropped_at_launch_message"},
        {WriteKind::signUp, "signUp", "signup_unknown_at_launch_message", "signup_unknown_at_launch_message"},
        {WriteKind::shortlistAnswer, "shortlistAnswer", "shortlist_answer_unknown_at_launch_message",
         "shortlist_answer_dropped_at_launch_message"},
        {WriteKind::profile, "profile", "profile_changes_unknown_at_launch_message", "profile_changes_dropped_at_launch_message"},
        {WriteKind::jobAlert, "jobAlert", "job_alert_unknown_at_launch_message", "job_alert_dropped_at_launch_message"},
        {WriteKind::accountDeletion, "accountDeletion", "account_deletion_unknown_at_launch_message",
         "account_deletion_dropped_at_launch_message"},
    };
    return kinds;
}

const ToldKind* toldKind(std::optional<WriteKind> kind) {
    if (!kind) return nullptr;
    for (const auto& told : toldKinds()) {
        if (told.kind == *kind) return &told;
    }
    return nullptr;
}

const char* writeKindName(WriteKind kind) {
    const auto* told = toldKind(kind);
    return told ? told->name : "change";
}

// A file of a build that did not say, or a kind this build does not know, is told in general words.
std::optional<WriteKind> writeKindNamed(const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    for (const auto& told : toldKinds()) {
        if (told.name == *name) return told.kind;
    }
    return std::nullopt;
}

// The launch's notice of a write of `kind` that may have been carried out before the app closed
// (or, one this launch cannot make again, never was), and of one that never left and whose session
// has ended.
const char* unknownAtLaunchKey(std::optional<WriteKind> kind) {
    const auto* told = toldKind(kind);
    return told ? told->unknownAtLaunch : "writes_unknown_at_launch_message";
}

const char* droppedAtLaunchKey(std::optional<WriteKind> kind) {
    const auto* told = toldKind(kind);
    return told ? told->droppedAtLaunch : "writes_dropped_at_launch_message";
}

// ---- The file: one encoding, written and read here only ------------------------------------------

// A write of her session: whether it had left (its outcome unknown) and what makes it again, or,
// for one of a kind that is not sent again, what reads it back.
struct CarriedWrite {
    bool left = false;
    std::optional<KeptRecord> record;  // none: it cannot be made again nor read back, only told
    std::optional<WriteKind> kind{};
    // The thing it changes (a file of a build that did not say: none).
    std::string thing{};

    void encode(coding::Encoder& encoder) const {
        auto container = encoder.container();
        container.encode("left", left);
        if (kind) container.encode("what", std::string(writeKindName(*kind)));
        if (!thing.empty()) container.encode("thing", thing);
        if (!record) return;
        container.encode("kind", std::string(carriedKind(record->kind).name));
        container.encode("fields", record->fields);
    }
    static CarriedWrite decode(const coding::Decoder& decoder) {
        const auto container = decoder.container();
        CarriedWrite write{container.decode<bool>("left"), std::nullopt,
                           writeKindNamed(container.decodeIfPresent<std::string>("what")),
                           container.decodeIfPresent<std::string>("thing").value_or("")};
        // A kind this build does not know is a write it cannot make again: told, like one without.
        if (const auto kind = recordKindNamed(container.decodeIfPresent<std::string>("kind").value_or(""))) {
            write.record = KeptRecord{*kind, container.decode<std::map<std::string, std::string>>("fields")};
        }
        return write;
    }
    // As the program's end finds it: a write that is not sent again keeps what it changes, so that
    // the launch can read it back.
    static CarriedWrite of(const WritesOnTheirWay::Unanswered& write) {
        auto record = write.record;
        if (!record && write.change && !carriedKind(write.change->kind).handBack) record = write.change;
        return {write.left, std::move(record), write.kind, write.thing};
    }
};

// A record as the file holds it: its kind by name, and its fields. A kind this build does not know
// reads as none: what it stood for is told, never made.
std::optional<KeptRecord> recordNamed(const std::optional<std::string>& kind, std::map<std::string, std::string> fields) {
    const auto known = recordKindNamed(kind.value_or(""));
    if (!known) return std::nullopt;
    return KeptRecord{*known, std::move(fields)};
}

struct RecordInFile {
    std::string kind;
    std::map<std::string, std::string> fields;

    void encode(coding::Encoder& encoder) const {
        auto container = encoder.container();
        container.encode("kind", kind);
        container.encode("fields", fields);
    }
    static RecordInFile decode(const coding::Decoder& decoder) {
        const auto container = decoder.container();
        return {container.decode<std::string>("kind"), container.decode<std::map<std::string, std::string>>("fields")};
    }
    static RecordInFile of(const KeptRecord& record) { return {carriedKind(record.kind).name, record.fields}; }
};

// A thing of hers a lost try may still land on, with her last change on it (WritesOnTheirWay's
// UnsettledThing), its window's end on the app's date.
struct CarriedThing {
    WritesOnTheirWay::UnsettledThing kept;

    void encode(coding::Encoder& encoder) const {
        auto container = encoder.container();
        container.encode("thing", kept.thing);
        container.encode("windowEndsAt", kept.windowEndsAt);
        container.encode("hadLast", kept.hadLast);
        if (kept.last) container.encode("last", RecordInFile::of(*kept.last));
        std::vector<RecordInFile> asked;
        for (const auto& record : kept.asked) asked.push_back(RecordInFile::of(record));
        container.encode("asked", asked);
        container.encode("everyTryReadable", kept.everyTryReadable);
        container.encode("lastAnswered", kept.lastAnswered);
        container.encode("rounds", kept.rounds);
    }
    static CarriedThing decode(const coding::Decoder& decoder) {
        const auto container = decoder.container();
        CarriedThing carried;
        carried.kept.thing = container.decode<std::string>("thing");
        carried.kept.windowEndsAt = container.decode<double>("windowEndsAt");
        carried.kept.hadLast = container.decodeIfPresent<bool>("hadLast").value_or(false);
        if (const auto last = container.decodeIfPresent<RecordInFile>("last")) {
            carried.kept.last = recordNamed(last->kind, last->fields);
            carried.kept.hadLast = true;
        }
        carried.kept.everyTryReadable = container.decodeIfPresent<bool>("everyTryReadable").value_or(false);
        // A file of a build that did not say whether her last change was answered: it may not have
        // been, and the launch reads the thing before it counts it settled.
        carried.kept.lastAnswered = container.decodeIfPresent<bool>("lastAnswered").value_or(false);
        carried.kept.rounds = container.decodeIfPresent<int>("rounds").value_or(0);
        for (const auto& ask : container.decodeIfPresent<std::vector<RecordInFile>>("asked").value_or(std::vector<RecordInFile>{})) {
            if (auto record = recordNamed(ask.kind, ask.fields)) {
                carried.kept.asked.push_back(std::move(*record));
            } else {
                carried.kept.everyTryReadable = false;
            }
        }
        return carried;
    }
};

// A create whose outcome is unknown (CreateKeys): its key and what it sent, for the next launch's
// form to bring back.
struct CarriedCreate {
    CreateKeys::Carried create;
    // A kind this build does not create: dropped.
    bool known = true;

    void encode(coding::Encoder& encoder) const {
        auto container = encoder.container();
        container.encode("kind", std::string("experience"));
        container.encode("key", create.key);
        container.encode("digest", create.digest);
        container.encode("sent", create.sent);
        container.encode("replaces", create.replaces);
        if (create.before) container.encode("before", *create.before);
    }
    static CarriedCreate decode(const coding::Decoder& decoder) {
        const auto container = decoder.container();
        if (container.decode<std::string>("kind") != "experience") return {{CreateKind::experience, {}, {}, {}, {}}, false};
        return {{CreateKind::experience, container.decode<std::string>("digest"), container.decode<foundation::UUID>("key"),
                 container.decode<std::string>("sent"),
                 container.decodeIfPresent<std::vector<foundation::UUID>>("replaces").value_or(std::vector<foundation::UUID>{}),
                 // A file that does not say what was there before leaves it unknown.
                 container.decodeIfPresent<std::vector<std::string>>("before")},
                true};
    }
};

// A write of another session (a logout's that its wait gave up on, one made signed out): only
// ever told, to the student it belongs to (none: made while nobody was signed in).
struct ElsewhereWrite {
    std::optional<foundation::UUID> userId;
    bool signUp = false;
    std::optional<WriteKind> kind{};

    void encode(coding::Encoder& encoder) const {
        auto container = encoder.container();
        container.encodeIfPresent("userId", userId);
        container.encode("signUp", signUp);
        if (kind) container.encode("what", std::string(writeKindName(*kind)));
    }
    static ElsewhereWrite decode(const coding::Decoder& decoder) {
        const auto container = decoder.container();
        return {container.decodeIfPresent<foundation::UUID>("userId"), container.decode<bool>("signUp"),
                writeKindNamed(container.decodeIfPresent<std::string>("what"))};
    }
};

struct CarriedFile {
    // The session the program ended in, when a student was signed in and left something.
    std::optional<foundation::UUID> userId;
    std::string signIn;
    std::size_t refused = 0;
    std::vector<CarriedWrite> writes;
    std::vector<ElsewhereWrite> elsewhere;
    // What the refusals a waiting logout gathered were (a file of a build that did not say: none).
    std::vector<std::string> refusedKinds{};
    // Her things a lost try may still land on, and her creates whose outcome is unknown (a file of
    // a build that kept none: none).
    std::vector<CarriedThing> unsettled{};
    std::vector<CarriedCreate> creates{};

    bool empty() const { return !userId && elsewhere.empty(); }

    void encode(coding::Encoder& encoder) const {
        auto container = encoder.container();
        container.encodeIfPresent("userId", userId);
        container.encode("signIn", signIn);
        container.encode("refused", refused);
        container.encode("writes", writes);
        container.encode("elsewhere", elsewhere);
        container.encode("refusedKinds", refusedKinds);
        container.encode("unsettled", unsettled);
        container.encode("creates", creates);
    }
    static CarriedFile decode(const coding::Decoder& decoder) {
        const auto container = decoder.container();
        return {container.decodeIfPresent<foundation::UUID>("userId"), container.decode<std::string>("signIn"),
                container.decode<std::size_t>("refused"), container.decode<std::vector<CarriedWrite>>("writes"),
                container.decode<std::vector<ElsewhereWrite>>("elsewhere"),
                container.decodeIfPresent<std::vector<std::string>>("refusedKinds").value_or(std::vector<std::string>{}),
                container.decodeIfPresent<std::vector<CarriedThing>>("unsettled").value_or(std::vector<CarriedThing>{}),
                container.decodeIfPresent<std::vector<CarriedCreate>>("creates").value_or(std::vector<CarriedCreate>{})};
    }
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

void tellAtLaunch(const char* key);

struct Read {
    std::optional<CarriedFile> file;
    bool unreadable = false;
};

Read readCarried() {
    const auto path = carriedPath();
    auto& files = foundation::FileManager::defaultManager();
    if (!path || !files.fileExists(*path)) return {};
    try {
        return {coding::JSONDecoder().decode<CarriedFile>(files.contents(*path).toString()), false};
    } catch (const std::exception&) {
        return {std::nullopt, true};
    }
}

// The file as `file` says, or none when it says nothing.
void writeCarried(const CarriedFile& file, std::size_t count) {
    const auto path = carriedPath();
    if (!path) return;
    auto& files = foundation::FileManager::defaultManager();
    try {
        if (file.empty()) {
            if (files.fileExists(*path)) files.removeItem(*path);
            return;
        }
        files.writeAtomically(*path, foundation::Data::fromString(coding::JSONEncoder().encodeToString(file)));
    } catch (const std::exception&) {
        logNotice("The last writes could not be kept for the next launch", count);
    }
}

// ---- What this run does with the file ------------------------------------------------------------

// What this run took from the file, while it has it. A run that has not taken it yet (it ends before
// its launch got that far) leaves what the file holds in it.
struct Carry {
    std::optional<std::filesystem::path> takenFrom{};
    std::optional<foundation::UUID> userId{};
    std::string signIn{};
    SessionIdentity session{};
    // The writes handed back to their owners that have no answer yet, in the order she made them.
    std::vector<WritesOnTheirWay::Id> open{};
    // The applications whose offers are being read back, by the number of their read.
    std::map<std::size_t, CarriedWrite> reading{};
    std::size_t reads = 0;
    // Other sessions' writes waiting for a launch that is their student's.
    std::vector<ElsewhereWrite> waiting{};
    // What each write handed back is, for the notice of its refusal.
    std::map<WritesOnTheirWay::Id, std::optional<WriteKind>> kinds{};
    // The notices this launch told: each once.
    std::vector<std::string> told{};
    // The program's end has kept what it had: nothing is written over it any more.
    bool kept = false;
};

Carry& launchCarry() {
    static Carry state;
    return state;
}

// A notice of the launch, told once however many writes it stands for.
void tellAtLaunch(const char* key) {
    auto& told = launchCarry().told;
    if (std::find(told.begin(), told.end(), key) != told.end()) return;
    told.emplace_back(key);
    showNoticeWhereSheIs(key, "CarriedWrites");
}

// What a carried write is: what the file says, else what its record makes again.
std::optional<WriteKind> kindOf(const CarriedWrite& write) {
    if (write.kind) return write.kind;
    if (!write.record) return std::nullopt;
    return carriedKind(write.record->kind).write;
}

// The launch's notices of a carried write: by its record's kind when it has one (which names the
// list she changed), else by what the file says it was.
const char* unknownAtLaunchKey(const CarriedWrite& write) {
    return write.record ? carriedKind(write.record->kind).unknownAtLaunch : unknownAtLaunchKey(kindOf(write));
}

const char* droppedAtLaunchKey(const CarriedWrite& write) {
    return write.record ? carriedKind(write.record->kind).droppedAtLaunch : droppedAtLaunchKey(kindOf(write));
}

// The same, of a thing of hers whose last change cannot be made again: named by its last change,
// else by the thing.
const char* unknownAtLaunchKey(const WritesOnTheirWay::UnsettledThing& kept) {
    if (kept.last) return carriedKind(kept.last->kind).unknownAtLaunch;
    const auto* kind = carriedKindOfThing(kept.thing);
    return kind ? kind->unknownAtLaunch : "writes_unknown_at_launch_message";
}

// The refusals a waiting logout gathered, each kind once, told as refusals: signed in, where to
// check them; signed out, to sign in. A file that did not say what they were tells them in
// general words.
void tellRefusalsAtLaunch(const CarriedFile& carried, bool signedIn) {
    if (carried.refused == 0) return;
    bool named = false;
    for (const auto& name : carried.refusedKinds) {
        const auto kind = writeKindNamed(name);
        if (!kind) continue;
        named = true;
        tellAtLaunch(signedIn ? WritesOnTheirWay::refusedSignedInKey(*kind) : WritesOnTheirWay::refusedKey(*kind));
    }
    if (!named) tellAtLaunch("writes_unknown_at_launch_message");
}

bool takenHere() { return launchCarry().takenFrom && launchCarry().takenFrom == carriedPath(); }

// Starts a launch's carry: the file is this run's from now on. A main flow started again in the
// same run (a sign-in after a logout) finds the writes this launch handed back still in their
// owners' hands, and the file theirs: it takes nothing then.
Read take() {
    if (takenHere() && !launchCarry().kept && !launchCarry().open.empty()) return {};
    launchCarry() = Carry{carriedPath()};
    auto read = readCarried();
    if (read.unreadable) {
        // Nothing in it can be sent or told to anyone in particular: she is told something may be
        // missing, once, and the file goes.
        tellAtLaunch("writes_unknown_at_launch_message");
        writeCarried({}, 0);
        logNotice("The writes kept by the last run could not be read", 0);
    }
    return read;
}

// The file as what is still carried says, so that a launch that ends without its quit (killed, its
// terminal closed) leaves the next one all the last quit kept that is still unsettled: the writes
// handed back without an answer yet, the applications still being read back, her things a lost try
// may still land on and her creates whose outcome is unknown, and the other sessions' writes
// waiting for their student.
void rewriteCarried() {
    auto& state = launchCarry();
    if (state.kept || !takenHere()) return;
    CarriedFile file;
    if (state.userId) {
        for (const auto& write : WritesOnTheirWay::shared().unanswered(state.session)) {
            if (std::find(state.open.begin(), state.open.end(), write.id) == state.open.end()) continue;
            file.writes.push_back(CarriedWrite::of(write));
        }
        for (const auto& [read, write] : state.reading) file.writes.push_back(write);
        for (const auto& thing : WritesOnTheirWay::shared().unsettledThings(state.session)) file.unsettled.push_back({thing});
        for (const auto& create : CreateKeys::shared().carried(state.session)) file.creates.push_back({create, true});
        if (!file.writes.empty() || !file.unsettled.empty() || !file.creates.empty()) {
            file.userId = state.userId;
            file.signIn = state.signIn;
        }
    }
    file.elsewhere = state.waiting;
    writeCarried(file, file.writes.size() + file.elsewhere.size());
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

void tellAndDrop(const CarriedFile& carried) {
    if (!carried.userId) return;
    logNotice("Writes of the last run dropped: her session is over", carried.writes.size());
    // What left may have been carried out: it may not have been saved. Only what never left
    // could not be sent. Each is named by what it was, once a kind.
    for (const auto& write : carried.writes) {
        if (!write.left) tellAtLaunch(droppedAtLaunchKey(write));
    }
    for (const auto& write : carried.writes) {
        if (write.left) tellAtLaunch(unknownAtLaunchKey(write));
    }
    // A refusal is told as one; to her alone when she is the one signed in.
    const auto now = currentSession();
    tellRefusalsAtLaunch(carried, now.userId && now.userId == carried.userId);
}

// What other sessions left without an answer is told at a launch, one notice by what it says and
// by kind, each only when the launch has not told it already. It is told over the sign-in or to
// the student it belongs to; while another student is signed in it waits in the file for a launch
// that is hers or signed out: his screens would make it read as his, and it says nothing he could
// check. A write made while nobody was
// signed in was made on the way into an account (a sign-up, its confirmation), which is the
// account a launch finds signed in, if any.
void tellElsewhere(const CarriedFile& carried) {
    if (carried.elsewhere.empty()) return;
    const auto now = currentSession();
    bool signUp = false;
    std::vector<std::optional<WriteKind>> others;
    for (const auto& write : carried.elsewhere) {
        if (write.userId && now.userId && write.userId != now.userId) {
            launchCarry().waiting.push_back(write);
            continue;
        }
        if (write.signUp) {
            signUp = true;
        } else {
            others.push_back(write.kind);
        }
    }
    if (!launchCarry().waiting.empty()) {
        logNotice("Writes of an ended session kept for a launch that is its student's", launchCarry().waiting.size());
    }
    if (signUp) tellAtLaunch("signup_unknown_at_launch_message");
    for (const auto& kind : others) tellAtLaunch(unknownAtLaunchKey(kind));
}

// A write handed back has its answer (or was given up): the file no longer keeps it, and a refusal
// is told, once for the launch, while the session it was carried for lasts (once it has ended, the
// registry tells its refusals as it does every write's of an ended session).
void carriedEnded(WritesOnTheirWay::Id id, bool refused) {
    auto& state = launchCarry();
    if (std::erase(state.open, id) == 0) return;
    if (refused && isCurrentSession(state.session)) {
        const auto kind = state.kinds[id];
        tellAtLaunch(kind ? WritesOnTheirWay::refusedSignedInKey(*kind) : "writes_unknown_at_launch_message");
    }
    rewriteCarried();
}

// Hands the write back to its owner; its entry in the registry, none when no owner took it.
std::optional<WritesOnTheirWay::Id> handBack(const CarriedWrite& write, JobAdSaveManager* saveManager) {
    if (!write.record) return std::nullopt;
    const auto& kind = carriedKind(write.record->kind);
    return kind.handBack ? kind.handBack(*write.record, write.left, saveManager) : std::nullopt;
}

// An application the last run had no answer to: its offer is read back, and she is told it may not
// have been sent only when the read does not show it applied to, or gets no answer. Kept in the
// file while the read is on its way.
void readApplicationBack(const CarriedWrite& write) {
    const auto jobAdId = write.record ? carriedApplicationJobAd(*write.record) : std::nullopt;
    const auto& services = AppEnvironment::current().services;
    if (!jobAdId || !services->jobs.jobDetails) return tellAtLaunch(unknownAtLaunchKey(WriteKind::application));
    auto& state = launchCarry();
    const auto read = ++state.reads;
    state.reading.emplace(read, write);
    auto applied = std::make_shared<bool>(false);
    keepUntilDone<JobAdModel, JobServiceError>(
        services->jobs.jobDetails(*jobAdId), [applied](const JobAdModel& ad) { *applied = ad.status == Status::applied; },
        [applied, read, session = state.session](bool) {
            auto& state = launchCarry();
            if (state.reading.erase(read) == 0) return;
            if (!*applied && isCurrentSession(session)) tellAtLaunch(unknownAtLaunchKey(WriteKind::application));
            rewriteCarried();
        },
        KeptAs::read());
}

// A carried thing's read, which the registry settles it by: once the registry has heard what it
// shows, the file is written again, without the thing once it is settled.
WritesOnTheirWay::ReadBack rewritingAfter(WritesOnTheirWay::ReadBack read) {
    if (!read) return read;
    return [read = std::move(read)](std::function<void(WritesOnTheirWay::ReadShows)> shows) {
        read([shows = std::move(shows)](WritesOnTheirWay::ReadShows shown) {
            shows(shown);
            kept_detail::mainScheduler().schedule([] { rewriteCarried(); });
        });
    };
}

// Her last change on a thing as its owner makes it again: none when it cannot be (a resume whose
// file is gone, a record this build cannot read).
std::optional<WritesOnTheirWay::LastChange> rebuiltChange(const KeptRecord& record, JobAdSaveManager* saveManager) {
    const auto& kind = carriedKind(record.kind);
    return kind.rebuilt ? kind.rebuilt(record, saveManager) : std::nullopt;
}

// A write of hers that is not sent again (her goal, her profile's fields, her job alert...): when
// the last run left its thing unsettled with her change, the thing's check reads it and makes it
// again, and she hears of it only should it not be made. Otherwise her change is read back, and she
// is told it may not have been saved only when the read does not show it, or gets no answer. Kept
// in the file while the read is on its way.
void readChangeBack(const CarriedWrite& write, const std::set<std::string>& thingsChecked, JobAdSaveManager* saveManager) {
    if (!write.thing.empty() && thingsChecked.contains(write.thing)) return;
    auto change = write.record ? rebuiltChange(*write.record, saveManager) : std::nullopt;
    if (!change || !change->holds) return tellAtLaunch(unknownAtLaunchKey(write));
    auto& state = launchCarry();
    const auto read = ++state.reads;
    state.reading.emplace(read, write);
    change->holds([read, session = state.session, key = unknownAtLaunchKey(write)](WritesOnTheirWay::ReadShows shows) {
        auto& state = launchCarry();
        if (state.reading.erase(read) == 0) return;
        if (shows != WritesOnTheirWay::ReadShows::done && isCurrentSession(session)) tellAtLaunch(key);
        rewriteCarried();
    });
}

// The things the last run left unsettled, handed back to the registry with her last change on each
// and what her lost tries asked, as their owners rebuild them: each is checked once its window
// ends. A last change that cannot be made again is told, naming where she checks it.
// Which things are checked so, with her last change rebuilt.
std::set<std::string> carryUnsettledThings(const std::vector<CarriedThing>& things, const SessionIdentity& session,
                                           JobAdSaveManager* saveManager,
                                           std::map<std::string, KeptRecord>& madeByTheirCheck) {
    auto& writes = WritesOnTheirWay::shared();
    std::set<std::string> checked;
    // A main flow started again in the same session finds the file holding what this launch carried
    // and still has: not carried twice.
    const auto held = writes.unsettledThings(session);
    for (const auto& carried : things) {
        if (std::any_of(held.begin(), held.end(), [&](const auto& thing) { return thing.thing == carried.kept.thing; })) {
            checked.insert(carried.kept.thing);
            continue;
        }
        auto kept = carried.kept;
        std::optional<WritesOnTheirWay::LastChange> last;
        if (kept.last) last = rebuiltChange(*kept.last, saveManager);
        if (last) {
            checked.insert(kept.thing);
            last->holds = rewritingAfter(std::move(last->holds));
            // Her last change whose answer was lost is read and made again when the thing's window
            // ends. A write of hers still on its way at the quit is not that change (its thing's
            // last is the one before it): it is sent again by its own write.
            if (!kept.lastAnswered) madeByTheirCheck.insert_or_assign(kept.thing, *kept.last);
        }
        // An application is read back and told by its own carried write, never twice.
        const bool toldByItsWrite = kept.last && kept.last->kind == KeptRecord::Kind::application;
        if (kept.hadLast && !last && !toldByItsWrite) {
            tellAtLaunch(unknownAtLaunchKey(kept));
        }
        std::vector<WritesOnTheirWay::ReadBack> asked;
        for (const auto& record : kept.asked) {
            if (auto rebuilt = rebuiltChange(record, saveManager)) {
                asked.push_back(rewritingAfter(std::move(rebuilt->holds)));
            } else {
                kept.everyTryReadable = false;
            }
        }
        const bool rebuilt = last.has_value();
        writes.carryUnsettled(kept, session, std::move(last), std::move(asked),
                              kept.last ? carriedKind(kept.last->kind).write : WriteKind::change);
        // Until it settles, her screens of the thing show her carried change, not the server's.
        if (rebuilt) {
            if (const auto shown = carriedKind(kept.last->kind).shownUntilSettled) shown(*kept.last, saveManager);
        }
    }
    if (!things.empty()) logNotice("Things a lost try of the last run may land on handed back", things.size());
    return checked;
}

}  // namespace

void countRefusalsUntilTheEnd() {
    if (const auto session = currentSession(); session.userId) WritesOnTheirWay::shared().watchRefusals(session);
}

void keepUnansweredForNextLaunch() {
    const auto session = currentSession();
    const auto& writes = WritesOnTheirWay::shared();
    CarriedFile file;
    std::size_t count = 0;
    if (session.userId) {
        auto unanswered = writes.unanswered(session);
        // One a later answered write on its thing replaced is not hers to make again, nor to be
        // told of: the thing's check makes her last change again should this one land.
        std::erase_if(unanswered, [](const WritesOnTheirWay::Unanswered& write) { return write.left && write.answeredSince; });
        const auto refused = writes.watchedRefusals(session);
        const auto unsettled = writes.unsettledThings(session);
        const auto creates = CreateKeys::shared().carried(session);
        // The applications of hers this launch still reads back.
        std::vector<CarriedWrite> reading;
        if (takenHere() && launchCarry().session == session) {
            for (const auto& [read, write] : launchCarry().reading) reading.push_back(write);
        }
        const bool nothing = unanswered.empty() && refused == 0 && unsettled.empty() && creates.empty() && reading.empty();
        const auto signIn = nothing ? std::nullopt : signInIdentity(true);
        if (signIn) {
            for (const auto& thing : unsettled) file.unsettled.push_back({thing});
            for (const auto& create : creates) file.creates.push_back({create, true});
            file.userId = session.userId;
            file.signIn = *signIn;
            file.refused = refused;
            for (const auto& [kind, count] : writes.watchedRefusalsByKind(session)) {
                file.refusedKinds.push_back(writeKindName(kind));
            }
            for (const auto& write : unanswered) file.writes.push_back(CarriedWrite::of(write));
            file.writes.insert(file.writes.end(), reading.begin(), reading.end());
            count += unanswered.size() + reading.size();
        }
    }
    auto elsewhere = writes.unansweredElsewhere(session);
    // Signed out, what she did is for an account to come: only told, as the others' writes.
    if (!session.userId) {
        for (const auto& write : writes.unanswered(session)) elsewhere.push_back({std::nullopt, write.kind});
    }
    for (const auto& write : elsewhere) {
        file.elsewhere.push_back({write.userId, write.kind == WriteKind::signUp, write.kind});
    }
    count += elsewhere.size();

    if (takenHere()) {
        // What this launch carried and still has without an answer is in the registry already;
        // what waits for another student's launch stays.
        for (const auto& waiting : launchCarry().waiting) file.elsewhere.push_back(waiting);
    } else if (const auto earlier = readCarried().file) {
        // The launch ended before it took what the run before kept: it stays, first.
        const bool sameSession = !file.userId || (file.userId == earlier->userId && file.signIn == earlier->signIn);
        if (earlier->userId && sameSession) {
            file.userId = earlier->userId;
            file.signIn = earlier->signIn;
            file.refused += earlier->refused;
            file.refusedKinds.insert(file.refusedKinds.end(), earlier->refusedKinds.begin(), earlier->refusedKinds.end());
            file.writes.insert(file.writes.begin(), earlier->writes.begin(), earlier->writes.end());
            file.unsettled.insert(file.unsettled.begin(), earlier->unsettled.begin(), earlier->unsettled.end());
            file.creates.insert(file.creates.begin(), earlier->creates.begin(), earlier->creates.end());
        } else if (earlier->userId) {
            if (earlier->writes.empty()) file.elsewhere.push_back({earlier->userId, false});
            for (const auto& write : earlier->writes) file.elsewhere.push_back({earlier->userId, false, kindOf(write)});
        }
        file.elsewhere.insert(file.elsewhere.end(), earlier->elsewhere.begin(), earlier->elsewhere.end());
    }
    launchCarry().kept = true;
    if (file.empty() && !takenHere()) return;
    writeCarried(file, count);
    if (!file.empty()) logNotice("Writes without an answer kept for the next launch", count);
}

void tellAndDropCarriedWrites() {
    const auto carried = take().file;
    if (!carried) return;
    tellAndDrop(*carried);
    tellElsewhere(*carried);
    rewriteCarried();
}

void resumeCarriedWrites(const std::shared_ptr<JobAdSaveManager>& saveManager) {
    const auto carried = take().file;
    if (!carried) return;
    const auto session = currentSession();
    if (!carried->userId || session.userId != carried->userId || signInIdentity(false) != carried->signIn) {
        tellAndDrop(*carried);
        tellElsewhere(*carried);
        rewriteCarried();
        return;
    }
    auto& state = launchCarry();
    state.userId = carried->userId;
    state.signIn = carried->signIn;
    state.session = session;
    // A list is saved once, whole, where the last of its saves stood; an experience, as the last
    // of its edits left it; a change that is not sent again is read back as the last on its thing
    // left it. A job ad's actions are each made again, in order.
    const auto wholeOf = [](const CarriedWrite& write) -> std::optional<std::string> {
        if (!write.record) return std::nullopt;
        const auto& kind = carriedKind(write.record->kind);
        if (kind.whole) return std::string(kind.name) + ":" + write.record->field("id").value_or("");
        if (!kind.handBack && kind.rebuilt && !write.thing.empty()) return "thing:" + write.thing;
        return std::nullopt;
    };
    std::map<std::string, std::size_t> lastOfWhole;
    for (std::size_t i = 0; i < carried->writes.size(); ++i) {
        if (const auto whole = wholeOf(carried->writes[i])) lastOfWhole[*whole] = i;
    }
    // Refused during the quit's wait: told as refusals, to her, signed in.
    tellRefusalsAtLaunch(*carried, true);
    for (const auto& create : carried->creates) {
        if (create.known) CreateKeys::shared().carryOver(create.create);
    }
    // The launch's profile, and every one after it, settles a create it shows made.
    followExperienceCreatesShownByReads();
    if (const auto profile = signedInProfile()) settleExperienceCreatesShownBy(*profile);
    std::map<std::string, KeptRecord> madeByTheirCheck;
    const auto thingsChecked = carryUnsettledThings(carried->unsettled, session, saveManager.get(), madeByTheirCheck);
    std::vector<WritesOnTheirWay::Id> handedBack;
    for (std::size_t i = 0; i < carried->writes.size(); ++i) {
        const auto& write = carried->writes[i];
        if (const auto whole = wholeOf(write); whole && lastOfWhole[*whole] != i) continue;
        if (write.record && write.record->kind == KeptRecord::Kind::application) {
            readApplicationBack(write);
            continue;
        }
        // An offer the last run left unsettled with her last action on it is made by that thing's
        // check, as one of its rounds: sent here as well, it would go out once more at every launch,
        // outside the rounds, and be told again each time.
        if (const auto made = madeByTheirCheck.find(write.thing);
            write.record && write.record->kind == KeptRecord::Kind::jobAdAction && made != madeByTheirCheck.end() &&
            made->second == *write.record) {
            continue;
        }
        const auto entry = handBack(write, saveManager.get());
        if (!entry) {
            readChangeBack(write, thingsChecked, saveManager.get());
            continue;
        }
        handedBack.push_back(*entry);
        state.kinds[*entry] = kindOf(write);
    }
    state.open = handedBack;
    logNotice("Writes of the last run handed back to their owners", handedBack.size());
    tellElsewhere(*carried);
    rewriteCarried();
    // From now on the file holds what is still unsettled: a create's known outcome writes it again,
    // and so does a thing's change made again, while it is out and once it is not.
    CreateKeys::shared().onChange([] { rewriteCarried(); });
    WritesOnTheirWay::shared().onCarryChange([] { rewriteCarried(); });
    // Watched once the file says what is carried: one that has ended already writes it again.
    for (const auto id : handedBack) {
        WritesOnTheirWay::shared().whenEnded(id, [id](bool refused) { carriedEnded(id, refused); });
    }
}

}  // namespace kestrova
