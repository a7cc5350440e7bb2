#pragma once
// The one registry of what the student did that is on its way: her job ad actions, the saves of
// her lists, her applications and every other write she makes. An entry is made when she acts (an
// action a screen or a queue holds before it leaves counts from then on) and goes once the write
// has its answer, or never left. The logout's wait, the program's end and the notices that tell
// her what was not done all read it here, by session:
//
//     auto& writes = WritesOnTheirWay::shared();
//     const auto id = writes.made(WriteKind::jobAction, currentSession(), abandonIt);
//     writes.left(id);  ...  writes.answered(id, refused);
//
// A refusal is told to her once: by the screen that made the write while that screen is up, else
// by the registry where she is (`Telling`). Once a logout waits (`watchRefusals`), the session's
// refusals are gathered for the notice over the sign-in (`endSession`). One that lands after her
// session ended is told at once only when she is the one signed in again; otherwise it is kept
// for her (by user id, in the app group) and told at her next sign-in or launch
// (`tellKeptRefusals`), never on a screen the next student may be using. A write made signed out
// (a sign-up and its confirmation) whose session has since given way to a sign-in is told where
// she is, or gathered by the logout that waits. Main queue only.
//
// Its parts, each in a file of its own whose first comment states what it guarantees: the entries
// (WritesOnTheirWay.cpp), the turns, the one order of writes on a thing (…Turns.cpp), the
// reconciliation, the window, the read, the remake and the rounds (…Reconciliation.cpp), the view
// that screens show (…View.cpp), the telling of refusals and notices (…Telling.cpp) and the carry,
// what a quit keeps (…Carry.cpp).
#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/SessionIdentity.h"

namespace kestrova {

// What a write is, as far as telling her of it goes: what her notices name and where they send her
// to check it (a job ad action: My jobs; a list save: her languages or criteria, on the profile; an
// application: Applied; a shortlist answer: the offer; a profile write: her resume, experiences,
// fields, goal or shortlist opt-in, on the profile). A sign-up is the creation of her account, made
// signed out; any other change is named as one of her changes. The job-alert switch and the deletion
// of her account name themselves and where she checks them (the feed's card; the settings).
enum class WriteKind { jobAction, listSave, application, change, signUp, shortlistAnswer, profile, jobAlert, accountDeletion };

// The things of hers that one write changes as a whole (WritesOnTheirWay::onThing); an offer, a
// job ad or an experience is named with its id.
inline constexpr const char* kResumeThing = "resume";
inline constexpr const char* kGoalThing = "goal";
inline constexpr const char* kOptinThing = "optin";
inline constexpr const char* kJobAlertThing = "jobAlert";
inline constexpr const char* kProfileThing = "profile";
inline std::string experienceThing(const foundation::UUID& id) { return "experience:" + id.uuidString(); }

// What the program's end keeps of a write so that its owner can make it again at the next launch:
// which owner takes it and the fields that owner reads back (a job ad's id, a list as it stood).
// The carry to the next launch writes and reads it in one encoding.
struct KeptRecord {
    // A change of a thing of hers as a whole (her goal, her opt-in, her job alert, her profile's
    // fields, her answer to an offer, her resume) is kept by the quit when a lost try of an earlier
    // change on it may still land; the names of the kinds in the file never change. An application
    // is kept by the offer it went to, for the launch to read back, never to send again.
    enum class Kind { jobAdAction, languages, searchCriteria, experience, goal, optin, jobAlert, profileFields, shortlistAnswer, resume,
                      application };
    Kind kind;
    std::map<std::string, std::string> fields;

    // The field, or none when the record lacks it.
    std::optional<std::string> field(const std::string& name) const {
        const auto found = fields.find(name);
        if (found == fields.end()) return std::nullopt;
        return found->second;
    }
    bool operator==(const KeptRecord&) const = default;
};

class WritesOnTheirWay {
public:
    using Id = std::uint64_t;

    // How a refusal of the write is told. While the screen that made it is up, that screen tells it
    // in its own way (its answer's handler runs before the registry hears the answer); once it is
    // gone, the registry shows `notice` where she is, logged under `source` as "<what> refused
    // after its screen was left". An empty `notice` leaves the telling to the write's owner.
    struct Telling {
        std::string notice;
        std::string source;
        std::string what;
        // Whether a screen that tells the refusal itself is still up; none: no screen does.
        std::function<bool()> screenIsUp;

        // Told by `screen` (held weakly), a screen's model, while its screen is up: on a navigation
        // stack or presented, covered by another or not. Once its screen was popped or dismissed
        // (back), a model that lives on tells nothing she sees, and the registry tells it where she
        // is. A model no view has drawn tells while it lives.
        static Telling byScreen(std::string notice, std::string source, std::string what,
                                std::weak_ptr<const void> screen);
    };
    // What a read of the server shows of a write whose answer was lost: carried out (every field it
    // sent is there), not shown there, or nothing (the read failed too). Only `done` settles it.
    enum class ReadShows { done, notDone, unknown };
    // How a write's lost answer is read back: reads what the server holds, on the main queue, and
    // calls `shows` once with what the read shows.
    using ReadBack = std::function<void(std::function<void(ReadShows)> shows)>;

    static WritesOnTheirWay& shared();

    // She made a write in `session`. `abandon`, for one that may wait before it leaves, takes it
    // out of its owner's queue when the session ends first (it is then counted as not sent).
    Id made(WriteKind kind, SessionIdentity session, std::function<void()> abandon = {});
    // The same, told as `telling` says when refused.
    Id made(WriteKind kind, SessionIdentity session, Telling telling, std::function<void()> abandon = {});
    // Its failure is not one to tell her where she is (its outcome is unknown, or later actions on
    // the same thing replace it); a logout waiting for it still counts it.
    void untold(Id id);
    // A refusal its owner learnt after the entry ended (a read showed the write was not done): told
    // as one landing now would be, while the session is still the one it was made in.
    void tellRefused(const Telling& telling, const SessionIdentity& session);
    // The same, with how its outcome is read back should its answer be lost.
    Id made(WriteKind kind, SessionIdentity session, std::function<void()> abandon, ReadBack readBack);
    Id made(WriteKind kind, SessionIdentity session, Telling telling, std::function<void()> abandon, ReadBack readBack);
    void readBackWith(Id id, ReadBack readBack);
    // What the program's end keeps of it for the next launch, read only then (none keeps nothing
    // to make again): the write as its owner would send it again.
    void keepAtTheEnd(Id id, std::function<std::optional<KeptRecord>()> record);
    void left(Id id);
    void answered(Id id, bool refused);
    // No try of it was answered (a time-out, a cut connection): the server may have carried it
    // out. Its read-back runs and the write stays on its way (the logout waits, the program's end
    // keeps it) until the read settles it; an `answered` meanwhile is the lost answer's and changes
    // nothing. `settled` then runs, while the session is still the write's, with whether the read
    // showed it done (else its outcome is unknown). A read that does not show the write may have come before the server
    // acted, so it is never a refusal: the write is kept with its outcome unknown, she is told where
    // she is that it may not have been saved, a logout no longer waits for it and the program's end
    // keeps it to send again. Without a read-back, nothing is known, and the same follows. A
    // write of a session that has ended is told to her alone as one that may not have been saved.
    // A read-back that never answers (its session changed hands, and its answer was dropped)
    // leaves the write open, as an answer that never came would.
    void unknownOutcome(Id id, std::function<void(bool done)> settled = {});
    // It will not leave, and nothing is to be told: its screen gave it up, or its session changed
    // hands before the session's end came through here.
    void dropped(Id id);

    bool hasOnTheirWay(const SessionIdentity& session) const;
    // `done` once no write of `session` is on its way (at once when none is).
    void whenAllAnswered(const SessionIdentity& session, std::function<void()> done);

    // What she is told when a session ends: by kind, the writes that never left and those refused.
    struct Untold {
        std::map<WriteKind, std::size_t> unsent;
        std::map<WriteKind, std::size_t> refused;
        // The lists her list saves among them changed (her languages, her criteria).
        std::set<KeptRecord::Kind> unsentLists;
        std::set<KeptRecord::Kind> refusedLists;
        bool empty() const { return unsent.empty() && refused.empty(); }
        // The notice's text key for those of `kind`, naming the list when they changed one.
        const char* notSentKeyOf(WriteKind kind) const;
        const char* refusedKeyOf(WriteKind kind) const;
    };
    // A logout waits for the session's writes: their refusals from now on are kept for its notice.
    void watchRefusals(const SessionIdentity& session);
    // The session ends: its writes that never left are abandoned; the answer is what she is told
    // over the sign-in. Those still on their way are told when refused (`setLateTeller`).
    Untold endSession(const SessionIdentity& session);

    // The program ends: the writes of `session` without an answer, in the order she made them,
    // with whether each left (its outcome unknown), and the refusals a waiting logout gathered.
    struct Unanswered {
        WriteKind kind;
        bool left = false;
        std::optional<KeptRecord> record;  // none: nothing to send again
        Id id = 0;
        // A later write of hers on the same thing was answered: that one is what she last did,
        // and this one, should it land, is a try the quit's check of the thing undoes.
        bool answeredSince = false;
        // The thing it changes (empty: none), and what it changes there as a quit keeps it
        // (LastChange::kept), for a launch to read back a write it does not send again.
        std::string thing{};
        std::optional<KeptRecord> change{};
    };
    std::vector<Unanswered> unanswered(const SessionIdentity& session) const;
    std::size_t watchedRefusals(const SessionIdentity& session) const;
    // The same, by kind, for the notices that name them.
    std::map<WriteKind, std::size_t> watchedRefusalsByKind(const SessionIdentity& session) const;
    // Whether a logout (or the program's end) gathers the refusals of `session` for its notice.
    bool refusalsWatched(const SessionIdentity& session) const { return watched_.contains(session.hand.value_or(0)); }
    // `ended` once the write is no longer on its way (answered, dropped or abandoned), with whether
    // it was refused; at once, not refused, when it is not here. What a launch carried is kept on
    // disk until then.
    void whenEnded(Id id, std::function<void(bool refused)> ended);
    // The program ends: the writes without an answer of every session but `current` (a logout's
    // whose wait ran out, those made signed out before a sign-in), in the order made, with the
    // student each belongs to (none: made while nobody was signed in). Never sent again.
    struct Elsewhere {
        std::optional<foundation::UUID> userId;
        WriteKind kind;
    };
    std::vector<Elsewhere> unansweredElsewhere(const SessionIdentity& current) const;

    // One order per thing. A thing is what one write changes as a whole on the server ("resume",
    // "goal", "shortlist:<offer id>", "experience:<id>", "jobAd:<id>"...): two writes on it that
    // reach the server out of the order she made them leave the server with the earlier one, while
    // her screens show the later. So whichever screen makes a write on a thing, it leaves only once
    // every write made before it on that thing has ended (answered, refused, or its tries ran out):
    // the order is taken when the entry is made, at her tap, not when a screen lets it go. The
    // save tickets and the lists' saves order their own queues the same way; they name their
    // thing here too, for the screens and for a try that lands late.
    //
    // The write on `thing`, with `read`: what it asks, read from the server (`done` once the server
    // holds it). A write on a thing is never entered without it: it is how its lost answer is read
    // back (unless the entry was given a read-back already) and how the thing's window tells her
    // change from what the server held. `note` says which of the thing's writes it is to a screen
    // that shows it on its way (the answer she gave, say). Entered without a read, the write is its
    // caller's fault: see `enteredWithoutItsRead`.
    void onThing(Id id, std::string thing, ReadBack read, std::string note = {});
    // The note of a write on its thing already (entered with its read), for a screen that shows it
    // on its way.
    void setNote(Id id, std::string note);
    // A write on `thing` was entered without its read. A debug build stops here, naming the thing,
    // so that the caller is found by its first test. An optimised build logs the refusal and lets
    // the write go on, in its turn on the thing: dropping it, or letting it leave out of turn, would
    // lose her change or let it overtake an earlier one, while without its read a lost answer is
    // only told as one that could not be checked.
    static void enteredWithoutItsRead(const std::string& thing);
    // The `made` overloads without a read are for writes on no thing; one on a thing gets its read
    // here, or through KeptAs::on.
    // `go` once no write made before it on its thing is still being tried (at once when none is,
    // or when it names no thing). Never, when the entry goes first (dropped, abandoned).
    void whenItsTurn(Id id, std::function<void()> go);
    // Its tries are over, whatever their outcome: the next write on its thing may leave.
    void triesEnded(Id id);
    // Whether a later write of the same session on its thing is here (made since, not yet ended):
    // that one, not this, is where the thing's writes end.
    bool madeSince(Id id) const;
    // The note of the last write of the current session on `thing` still being tried or read back;
    // none when none is. A screen opened on the thing shows it on its way meanwhile.
    std::optional<std::string> onItsWay(const std::string& thing) const;
    // `free` once no write on `thing` is on its way (at once when none is).
    void whenThingFree(const std::string& thing, std::function<void()> free);
    // For a screen opened on `thing`: `shown(true)` at once when a write on it is on its way, then
    // `shown(false)` once none is, while `owner` lives; nothing when none is on its way. A thing
    // whose read found no answer is read again: the screen appearing is its next chance.
    void followThing(const std::string& thing, std::weak_ptr<const void> owner, std::function<void(bool onItsWay)> shown);

    // A try whose answer was lost may still be acted on by the server for a while: landing after
    // her next change, it would undo it. Until two time-outs after it left, and at least one after
    // its loss was seen (now), the thing is not settled; the window only moves on, a later lost try
    // extending it. Once it ends (on the environment's scheduler), her last change on the thing is
    // read back, and when the server holds what a lost try of hers asked instead, her last one is
    // made again, silently (she was told of it already). `lost` reads whether the server holds what
    // the lost try asked: when the lost tries say so, a thing that holds none of them was changed
    // since by someone else (the share extension, another device) and is left as it is; a try that
    // gives none (a toggle, whose only other state is the earlier one) counts as held. A write
    // carried across a quit counts as one whose loss is seen at the launch.
    // `lostKept` is what the lost try asked as the quit keeps it (none: it cannot say).
    void mayLandLate(const std::string& thing, SessionIdentity session, double leftAt, ReadBack lost = {},
                     std::optional<KeptRecord> lostKept = std::nullopt);
    struct LastChange {
        // Shows `done` when the server holds the change.
        ReadBack holds;
        std::function<void()> makeAgain;
        // The change as a quit keeps it, for the next launch to check and make again as this run
        // would; none: a launch cannot make it again (it is then told, naming where to check).
        std::optional<KeptRecord> kept{};
        // Shows `done` when the server still holds what it held before this change; none: the
        // owner cannot say, and a server that does not hold her change is taken to hold that.
        // Read only when no try of the change was answered: another state then is a change made
        // elsewhere, which stands.
        ReadBack before{};
        // How the thing ended once the registry read it (see `view`): `hers` true when the server
        // holds this change; false when the server's state stands over it (changed elsewhere, or
        // her change could not be made in two rounds), and the owner's screens take what its
        // last read of the thing showed. Called once per end, on the main queue.
        std::function<void(bool hers)> settled{};
        // The thing as this change leaves it, in its owner's type (see `state`); none: the owner
        // keeps no state of the thing here.
        std::shared_ptr<const std::any> state{};
    };
    // The same, of a try of write `id` (on its thing, in its session): what its own tries asked is
    // what she wants while it is her last change, never an earlier change to undo.
    void mayLandLate(Id id, double leftAt, ReadBack lost = {}, std::optional<KeptRecord> lostKept = std::nullopt);
    // What write `id` changes, as her last change on its thing: it becomes the thing's last once the
    // write ends, however it ends but refused (answered, read back, or still unknown), since the
    // server may hold it; a refused one leaves the last before it. Given again (an answer that says
    // what the server made of it), the later one counts.
    void lastChangeIs(Id id, LastChange change);
    // Her change on `thing` is the last, from now on, for a write the registry does not end.
    void lastAnswered(const std::string& thing, LastChange change);

    // What every screen of a thing shows of it is the registry's view: while the thing is
    // unsettled, her last change with an "on its way" mark; once settled, what the server holds,
    // which its owner learns from `LastChange::settled` and gives its screens. A thing is unsettled
    // while a write on it is being tried or read back, while its outcome is unknown, while a lost
    // try of it may still land, and while the read that ends that wait has found no answer:
    //
    //     writes.watch(jobAdThing, screen, [](const WritesOnTheirWay::ThingView& view) {
    //         onItsWayMark.set(view.unsettled);   // and show the owner's state of the thing
    //     });
    struct ThingView {
        bool unsettled = false;
        // The read at the end of its window found no answer: it is read again at the next chance
        // (a screen of the thing appearing or watching it, `readAgain`, the next launch).
        bool waitsForARead = false;
        bool operator==(const ThingView&) const = default;
    };
    // The view of `thing` in the current session.
    ThingView view(const std::string& thing) const;
    // Whether a write of the current session on `thing` lost its answer and no read showed it done
    // yet: its read-back is on its way, or its outcome is unknown.
    bool outcomeUnknown(const std::string& thing) const;

    // The thing itself, in its owner's type: the one copy of its state in the app, which every
    // owner and screen reads here rather than keeping its own. `state` is what screens show: while
    // the thing is unsettled, her last change (her newest write on it not refused or dropped, else
    // the last one that ended); once settled, what the server last showed. The owner says what each
    // write changes the thing to from the moment she makes it (`herChange`), and what an answer or a
    // read showed the server holds (`serverShows`); a write answered as done, or a thing settled as
    // hers, shows her change on the server by itself. Each is of the current session only; none:
    // nothing of it is known in this session, and a screen shows the thing as it read it. Watchers
    // of the thing hear every change of it.
    template <class State>
    void herChange(Id id, State state) {
        setHerChange(id, std::make_shared<const std::any>(std::move(state)));
    }
    template <class State>
    void serverShows(const std::string& thing, State state) {
        setServerShows(thing, std::make_shared<const std::any>(std::move(state)));
    }
    template <class State>
    std::optional<State> state(const std::string& thing) const {
        return as<State>(stateOf(thing));
    }
    // Her last change on it, settled or not.
    template <class State>
    std::optional<State> herLast(const std::string& thing) const {
        return as<State>(herLastOf(thing));
    }
    // What the server last showed of it, whatever is on its way.
    template <class State>
    std::optional<State> serverState(const std::string& thing) const {
        return as<State>(serverOf(thing));
    }
    // Her change on it made now but built only when the write leaves (a whole list her change is
    // made on): until the owner builds it (herChange), the thing as `change` leaves her last change
    // before this write, else what the server last showed, else `otherwise()`. It follows them, so a
    // write before it that is refused or dropped leaves its state too.
    template <class State>
    void herChangeOnHerLast(Id id, std::function<void(State&)> change, std::function<State()> otherwise) {
        setHerChangeOnHerLast(id, [change = std::move(change), otherwise = std::move(otherwise)](const std::any* before) {
            const auto* known = before ? std::any_cast<State>(before) : nullptr;
            State state = known ? *known : otherwise();
            change(state);
            return std::make_shared<const std::any>(std::move(state));
        });
    }
    // Her last change on the thing of write `id` as it stood before that write: her newest write on it
    // made before this one, or the last of hers that ended while the thing is still unsettled by it;
    // none when the server's state is hers (settled, or nothing of hers known).
    template <class State>
    std::optional<State> herLastBefore(Id id) const {
        return as<State>(herLastBeforeHandle(id).get());
    }
    // Whether write `id` is still here (on its way, or its outcome unknown).
    bool has(Id id) const { return entries_.contains(id); }
    // What a launch got back of the last run's things holds no state; an owner that rebuilt one
    // (a carried save) says what it was.
    template <class State>
    void herLastIs(const std::string& thing, State state) {
        setHerLast(thing, std::make_shared<const std::any>(std::move(state)));
    }
    // `changed` with the thing's view at once and each time it changes, while `owner` lives. A
    // thing whose read found no answer is read again now: a screen watching it is its next chance.
    void watch(const std::string& thing, std::weak_ptr<const void> owner, std::function<void(const ThingView&)> changed);
    // A screen of `thing` appeared: a thing whose read found no answer is read again.
    void readAgain(const std::string& thing);
    // The same, of every such thing of the current session: the app came back to the foreground.
    void readAgainAll();

    // A thing of `session` still unsettled as the program ends, as the quit keeps it: her last
    // change, what her lost tries asked, and when a try of them can no longer land, on the app's
    // date (AppEnvironment::date: seconds since 2001), which the next launch reads the same way.
    struct UnsettledThing {
        std::string thing;
        double windowEndsAt = 0;
        std::optional<KeptRecord> last;
        // Whether the thing had a last change of hers at all; with `last` none, one a launch cannot
        // make again.
        bool hadLast = false;
        std::vector<KeptRecord> asked;
        // Every lost try said what it asked (`asked` holds them all).
        bool everyTryReadable = true;
        // A try of her last change was answered, or a read showed it. Otherwise the server may never
        // have acted on it, and the launch reads the thing before it counts it settled.
        bool lastAnswered = false;
        // How many times her last change was made again with no answer, across launches.
        int rounds = 0;
        bool operator==(const UnsettledThing&) const = default;
    };
    std::vector<UnsettledThing> unsettledThings(const SessionIdentity& session) const;
    // A launch of the same session hands back a thing the last run left unsettled, its change and
    // asks rebuilt by their owners: it is checked once its window ends (at once when it has), as a
    // thing of this run would be.
    // `lastKind` is what her last change is, for what she is told should it not be made.
    void carryUnsettled(const UnsettledThing& kept, SessionIdentity session, std::optional<LastChange> last,
                        std::vector<ReadBack> asked, WriteKind lastKind = WriteKind::change);
    // `changed` runs whenever what `unsettledThings` lists moves outside a read of a thing: her last
    // change made again (listed while its write is here), and that write no longer on its way. A
    // launch's carry keeps its file as it says.
    void onCarryChange(std::function<void()> changed) { carryChanged_ = std::move(changed); }
    // The run ends here as far as the things go: what the quit kept of them is all a launch finds
    // (a test's quit and relaunch in one process).
    void forgetUnsettled() {
        // A write no answer will settle was kept by the quit; the launch takes it back from there.
        for (auto entry = entries_.begin(); entry != entries_.end();) {
            if (!entry->second.unknown) {
                ++entry;
                continue;
            }
            endWatchers_.erase(entry->first);
            entry = entries_.erase(entry);
        }
        unsettled_.clear();
        lasts_.clear();
        rounds_.clear();
        remade_.clear();
        shown_.clear();
        herLasts_.clear();
        ++unsettledRun_;
    }

    // Tells her of a write of an ended session refused since; the default shows the kind's notice
    // over the top-most screen of the key window.
    void setLateTeller(std::function<void(WriteKind)> tell);
    // Shows a notice where she is (the key of its text); the default is showNoticeWhereSheIs.
    void setNoticeTeller(std::function<void(const std::string& notice)> tell);
    // She is signed in (a launch, a sign-in): the refusals kept for her since her last session
    // ended are told now, each kind once, and forgotten.
    void tellKeptRefusals();

    // The notice's text key for writes of `kind` that were not sent, or were refused, before or
    // after a logout: said signed out, over the sign-in.
    static const char* notSentKey(WriteKind kind);
    static const char* refusedKey(WriteKind kind);
    // The same refusal told while she is signed in (right after a sign-in, at a launch): it sends
    // her where to check it, never to sign in.
    static const char* refusedSignedInKey(WriteKind kind);
    // The notice's text key for a write of `kind` whose answer was lost: `readMade` when a read of
    // the server did not show it (it may have come before the server acted), else it could not be
    // checked. The one without a kind is a change's that was not checked.
    static const char* maybeNotSavedKey(WriteKind kind, bool readMade);
    static const char* maybeNotSavedKey();
    // The notice's text key once her last change of `kind` was made again twice with no answer:
    // it was not made, and the screens show what the server holds.
    static const char* notMadeKey(WriteKind kind);
    // The same, naming the list a list save changed (her languages, her criteria); for another
    // kind of write, or none, the key of its kind.
    static const char* notSentKey(WriteKind kind, std::optional<KeptRecord::Kind> list);
    static const char* refusedKey(WriteKind kind, std::optional<KeptRecord::Kind> list);
    static const char* refusedSignedInKey(WriteKind kind, std::optional<KeptRecord::Kind> list);
    static const char* notMadeKey(WriteKind kind, std::optional<KeptRecord::Kind> list);

private:
    template <class State>
    static std::optional<State> as(const std::any* state) {
        if (!state) return std::nullopt;
        if (const auto* typed = std::any_cast<State>(state)) return *typed;
        return std::nullopt;
    }
    void setHerChange(Id id, std::shared_ptr<const std::any> state);
    void setServerShows(const std::string& thing, std::shared_ptr<const std::any> state);
    void setHerLast(const std::string& thing, std::shared_ptr<const std::any> state);
    using OnHerLast = std::function<std::shared_ptr<const std::any>(const std::any* before)>;
    void setHerChangeOnHerLast(Id id, OnHerLast build);
    // Her newest change on `thing` made before write `before`, or ended before it: the entry's, or
    // the last that ended when that is newer; `endedOnlyWhileUnsettled` counts the ended one only
    // while the thing is still unsettled apart from write `before`.
    std::shared_ptr<const std::any> hersBefore(const std::string& thing, Id before, bool endedOnlyWhileUnsettled) const;
    std::shared_ptr<const std::any> herLastBeforeHandle(Id id) const;
    const std::any* stateOf(const std::string& thing) const { return stateHandle(thing).get(); }
    const std::any* herLastOf(const std::string& thing) const { return herLastHandle(thing).get(); }
    const std::any* serverOf(const std::string& thing) const;
    // Each set makes a new one: a watcher that holds the one it was told of hears any change.
    std::shared_ptr<const std::any> stateHandle(const std::string& thing) const;
    std::shared_ptr<const std::any> herLastHandle(const std::string& thing) const;
    // readAgainAll whenever the app comes back to the foreground, for as long as the program runs.
    static void readAgainInTheForeground();
    struct Entry {
        WriteKind kind;
        SessionIdentity session;
        bool left = false;
        std::function<void()> abandon;
        std::function<std::optional<KeptRecord>()> record;
        Telling telling{};
        ReadBack readBack;
        bool readingBack = false;
        // Its owner heard it done (a newer read of the thing) while the read-back was out: that
        // read-back, asked before, cannot undo it.
        bool shownDone = false;
        // No try was answered and no read showed it done: kept for the program's end.
        bool unknown = false;
        // What she is told of it then, and whether she was: a logout that ends the session first
        // keeps it for her next sign-in.
        std::string unknownNotice{};
        bool unknownTold = false;
        // Made again, silently, once a late try undid her answered change: she was told of that
        // change already, so an unknown outcome of this one tells her nothing more.
        bool quiet = false;
        std::string thing{};
        std::string note{};
        bool triesDone = false;
        // What it changes on its thing, her last change once it ends (lastChangeIs).
        std::optional<LastChange> change{};
        // The thing as it leaves it (herChange); built on her last change before it while `onHerLast`
        // is set (herChangeOnHerLast), again each time that moved (`builtOn`).
        mutable std::shared_ptr<const std::any> state{};
        OnHerLast onHerLast{};
        mutable std::shared_ptr<const std::any> builtOn{};
        mutable bool built = false;
    };
    Id enter(Entry entry);
    // The state of an entry as it stands now (one built on her last is built again when that moved).
    std::shared_ptr<const std::any> stateOfEntry(Id id, const Entry& entry) const;
    void tellWaiters();
    void tellRefusal(const Entry& entry);
    void showNotice(const std::string& notice, const std::string& source);
    void settleReadBack(Id id, ReadShows shows, const std::function<void(bool done)>& settled);
    void keepUnknown(Id id, bool readMade);
    void tellEnded(Id id, bool refused);
    bool beingTried(const Entry& entry) const;
    bool earlierBeingTried(Id id, const std::string& thing) const;
    // Lets go the writes whose turn came and tells the screens of the things now free.
    void releaseTurns();
    void armLateCheck(const std::string& thing);
    void checkLate(const std::string& thing);
    // Reads `read` until it is answered, with the tries a write has: `shows` with the first answer,
    // or `unknown` once every try went unanswered.
    void readUntilAnswered(ReadBack read, int triedAgain, std::function<void(ReadShows)> shows);
    // Reads the asks from `next` on: `held(done)` at the first the server holds, `held(notDone)`
    // when it holds none, `held(unknown)` when a read found no answer.
    void readEarlier(std::shared_ptr<const std::vector<ReadBack>> asks, std::size_t next, std::function<void(ReadShows held)> held);
    // The server holds what it held before her last change, or what a lost try of hers asked: her
    // last change is made again, or after two such rounds she is told it was not made.
    void makeLastAgainOrGiveUp(const std::string& thing);
    void makeLastAgain(const std::string& thing);
    // The thing is settled by a read: its unknown writes end untold, its owner hears how it ended.
    void settleThing(const std::string& thing, bool hers);
    // The read found no answer: the thing stays unsettled until it is read at the next chance.
    void waitForARead(const std::string& thing);
    // The watchers whose thing's view changed hear it.
    void tellWatchers();
    // The entry's change is now the last on its thing (it ended, and was not refused); `answered`:
    // a try of it was answered, or a read showed it.
    void noteLast(Id id, const Entry& entry, bool answered);

    // A change is being made again after a late try (checkLate): what is entered now is quiet.
    bool remaking_ = false;
    Id next_ = 1;
    std::map<Id, Entry> entries_;  // in the order made
    std::vector<std::pair<SessionIdentity, std::function<void()>>> waiters_;
    std::map<std::uint64_t, Untold> watched_;  // by hand
    std::vector<SessionIdentity> ended_;
    std::function<void(WriteKind)> lateTeller_;
    std::function<void(const std::string&)> noticeTeller_;
    std::multimap<Id, std::function<void(bool refused)>> endWatchers_;
    std::vector<std::pair<Id, std::function<void()>>> turns_;
    std::vector<std::pair<std::string, std::function<void()>>> freeWatchers_;
    // A try of hers whose answer was lost: the write it was of (0: none of this run's, or not
    // said) and what it asked, as a read (none: it cannot say) and as the quit keeps it.
    struct LostTry {
        Id write = 0;
        ReadBack asked;
        std::optional<KeptRecord> kept;
    };
    struct Unsettled {
        SessionIdentity session;
        double lateUntil = 0;
        bool armed = false;
        std::vector<LostTry> tries;
        // The read of the thing is on its way; it found no answer, and waits for the next chance.
        bool reading = false;
        bool waitsForARead = false;
    };
    // The lost tries of `thing` in `session`, a new record when the thing was another session's.
    Unsettled& unsettledOf(const std::string& thing, const SessionIdentity& session);
    void extendWindow(const std::string& thing, Unsettled& unsettled, double until);
    std::map<std::string, Unsettled> unsettled_;
    // Her last change on each thing, from the write it ended (0: registered by its owner, or carried).
    struct Last {
        SessionIdentity session;
        LastChange change;
        Id write = 0;
        std::uint64_t generation = 0;
        // A try of it was answered, or a read showed it: the server took it. Otherwise its outcome
        // is unknown, and a server that does not hold it may hold what it held before it.
        bool answered = true;
        WriteKind kind = WriteKind::change;
    };
    // Her last change on `thing`, none when this session has made none.
    const Last* lastOf(const std::string& thing) const;
    // The lost tries of `thing` that are not her last change's own.
    std::vector<const LostTry*> triesBefore(const Unsettled& unsettled, const Last* last) const;
    std::map<std::string, Last> lasts_;
    std::uint64_t lastGeneration_ = 0;
    // The latest write answered as done on each thing, with the hand it was made in.
    std::map<std::string, std::pair<std::uint64_t, Id>> answeredOnThing_;
    // A check armed before forgetUnsettled belongs to a run that is over.
    std::uint64_t unsettledRun_ = 0;
    // How many times her last change on each thing was made again without an answer since she made it.
    std::map<std::string, int> rounds_;
    // A thing whose last change is being made again: no longer unsettled_ (the new write has its own
    // tries and window), yet a quit, or a launch killed meanwhile, must still find it. What the
    // window that ended held of it, kept while a write of the session on the thing is still here.
    struct Remade {
        SessionIdentity session;
        std::vector<KeptRecord> asked;
        bool everyTryReadable = true;
        // Her unknown writes on it are ended and the owner is entering the new one.
        bool making = false;
    };
    std::map<std::string, Remade> remade_;
    std::function<void()> carryChanged_;
    bool remadeStillOut(const std::string& thing, const SessionIdentity& session) const;
    // What the server last showed of each thing, with the session that read it.
    struct Shown {
        SessionIdentity session;
        std::shared_ptr<const std::any> state;
        // The write it is the change of (0: none of this run's): a write made after it is newer.
        Id write = 0;
    };
    std::map<std::string, Shown> shown_;
    // The thing as her last change that ended left it.
    std::map<std::string, Shown> herLasts_;
    struct Watcher {
        std::string thing;
        std::weak_ptr<const void> owner;
        std::function<void(const ThingView&)> changed;
        ThingView shown;
        std::shared_ptr<const std::any> state;
    };
    std::vector<Watcher> watchers_;
};

}  // namespace kestrova
