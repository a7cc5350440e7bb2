#include "app/core/SignedInProfile.h"

#include <memory>
#include <string>

#include "app/core/AppEnvironment.h"
#include "app/core/EndedByItsRead.h"
#include "app/core/KeptRequest.h"
#include "app/core/SessionManager.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/FileManager.h"
#include "platform/logging/Labelled.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Unit.h"
#include "services/Services/Services.h"

namespace kestrova {

std::optional<UserProfile> signedInProfile() {
    return AppEnvironment::current().sessionManager->sessionSubject.value().state.profile();
}

reactive::AnyPublisher<UserProfile, reactive::Never> signedInProfiles() {
    return AppEnvironment::current()
        .sessionManager->publisher.compactMap([](const Session& session) { return session.state.profile(); })
        .removeDuplicates();
}

SessionOwner sessionOwner() {
    const auto& subject = AppEnvironment::current().sessionManager->sessionSubject;
    return SessionOwner{subject.identity(), subject.profileOrder().tick()};
}

namespace {

// Nobody was signed in when it was sent, or the session changed hands since: the answer belongs to
// a session that is over, and would sign in a profile without its token or show one student's
// profile to another.
bool belongsToSession(const UserProfile& profile, const SessionOwner& sender) {
    if (sender.session.userId && isCurrentSession(sender.session)) return true;
    const auto& logger = AppEnvironment::current().monitoring->logger;
    if (logger.isEnabled(logging::Level::notice)) {
        logging::labelled(logger, "SignedInProfile")
            .notice("Answered profile dropped: the session changed since its request was sent",
                    {{"userId", profile.userId.uuidString()}});
    }
    return false;
}

void send(const UserProfile& profile) {
    AppEnvironment::current().sessionManager->sessionSubject.send(
        Session{Session::State::updated(profile), Session::Event::profileUpdated});
}

}  // namespace

bool publishProfile(const UserProfile& profile, const SessionOwner& sender) {
    if (!belongsToSession(profile, sender)) return false;
    auto& order = AppEnvironment::current().sessionManager->sessionSubject.profileOrder();
    if (sender.sentAt < order.readBackArrivedAt) {
        // A read shown since this request left may have been carried out before or after it: the
        // server's order is read. One that left before it shows no write of hers this answer
        // lacks, but those sent after it, whose own answers follow: the answer is shown meanwhile,
        // so her change is not hidden behind an older state for the read's time.
        if (order.readBackShownSentAt < sender.sentAt) {
            send(profile);
            order.answerArrivedAt = order.tick();
        }
        readProfileBack();
        return true;
    }
    send(profile);
    order.answerArrivedAt = order.tick();
    return true;
}

void readProfileBack(std::function<void(bool read)> ended) {
    const auto& env = AppEnvironment::current();
    if (!env.services->userProfile.getProfile) environmentFieldMissing("services.userProfile.getProfile");
    const SessionOwner sender = sessionOwner();
    if (!sender.session.userId) {
        if (ended) ended(false);
        return;
    }
    auto& order = env.sessionManager->sessionSubject.profileOrder();
    order.readBackSentAt = sender.sentAt;
    // The latest read-back decides what is owed: this one, once it has its answer.
    order.readBackOwedIn.reset();
    keepUntilDone(
        env.services->userProfile.getProfile(),
        [sender](const UserProfile& profile) {
            if (!belongsToSession(profile, sender)) return;
            auto& order = AppEnvironment::current().sessionManager->sessionSubject.profileOrder();
            if (order.readBackSentAt != sender.sentAt) return;  // a later read-back is on its way
            if (sender.sentAt < order.answerArrivedAt) return readProfileBack();
            send(profile);
            order.readBackShownSentAt = sender.sentAt;
            order.readBackArrivedAt = order.tick();
        },
        [sender, ended = std::move(ended)](bool failed) {
            auto& order = AppEnvironment::current().sessionManager->sessionSubject.profileOrder();
            if (failed && order.readBackSentAt == sender.sentAt) {
                order.readBackOwedIn = sender.session.hand;
                const auto& logger = AppEnvironment::current().monitoring->logger;
                if (logger.isEnabled(logging::Level::notice)) {
                    logging::labelled(logger, "SignedInProfile").notice("Profile read-back failed: it is sent again at the next appearance or foreground");
                }
            }
            if (ended) ended(!failed);
        },
        KeptAs::read());
}

WritesOnTheirWay::ReadBack profileReadBack(std::function<bool(const UserProfile& server)> carriedOut) {
    return [carriedOut = std::move(carriedOut)](std::function<void(WritesOnTheirWay::ReadShows)> shows) {
        readProfileBack([carriedOut, shows = std::move(shows)](bool read) {
            using ReadShows = WritesOnTheirWay::ReadShows;
            // A read-back overtaken by a newer answer leaves the session at least as new as the server's.
            const auto profile = signedInProfile();
            if (!read || !profile) return shows(ReadShows::unknown);
            shows(carriedOut(*profile) ? ReadShows::done : ReadShows::notDone);
        });
    };
}

WritesOnTheirWay::Id keepProfileWriteUntilDone(WriteKind kind, std::string thing,
                                               reactive::AnyPublisher<UserProfile, UserProfileServiceError> request,
                                               std::function<void(const UserProfile&)> onValue, std::function<void(bool failed)> onEnd,
                                               std::function<bool(const UserProfile& server)> carriedOut,
                                               WritesOnTheirWay::Telling telling, bool isDeletion, std::function<void()> onceSlow,
                                               std::optional<KeptRecord> keptAtTheEnd, std::optional<KeptRecord> keptAsChange) {
    if (!keptAsChange) keptAsChange = keptAtTheEnd;
    auto& writes = WritesOnTheirWay::shared();
    const auto entry = writes.made(kind, currentSession(), std::move(telling), nullptr, profileReadBack(carriedOut));
    if (keptAtTheEnd) writes.keepAtTheEnd(entry, [keptAtTheEnd] { return keptAtTheEnd; });
    auto answered = std::make_shared<bool>(false);
    // Should a try that lost its answer land after this one, this one is what is made again:
    // the same request, told to nobody (she heard its outcome already). What it asked is also
    // what tells a late try of it from a change made elsewhere since.
    const WritesOnTheirWay::LastChange change{
        profileReadBack(carriedOut),
        [kind, thing, request, carriedOut, isDeletion, keptAtTheEnd, keptAsChange] {
            keepProfileWriteUntilDone(kind, thing, request, nullptr, nullptr, carriedOut, {}, isDeletion, {}, keptAtTheEnd, keptAsChange);
        },
        keptAsChange};
    auto lost = endedByItsRead(entry, [onValue, onEnd](KeptEnd settled) {
        if (!settled.failed) {
            if (const auto profile = signedInProfile(); profile && onValue) onValue(*profile);
        }
        // Done, or not known either way (the registry tells her it may not have been saved).
        if (onEnd) onEnd(false);
    });
    auto as = std::move(lost.as).on(thing, change.holds).lastChangeCheckedBy(change.holds, change.makeAgain, change.kept);
    if (isDeletion) as = std::move(as).deletion();
    if (onceSlow) as = std::move(as).onceSlow(std::move(onceSlow));
    keepUntilDone<UserProfile, UserProfileServiceError>(
        request,
        [onValue, answered, sender = sessionOwner()](const UserProfile& profile) {
            *answered = true;
            publishProfile(profile, sender);
            if (onValue) onValue(profile);
        },
        // Whether the outcome is unknown is the end's, over all the tries: a try the server said
        // nothing about after a lost one leaves it unknown, whatever the last failure was.
        [answered, onValue, onEnd, endLost = std::move(lost.onEnd)](KeptEnd end) {
            const bool failed = end.failed;
            if (!failed && !*answered) {
                // A deletion found done by a later try has no profile of its own: the server's is read.
                readProfileBack([onValue, onEnd](bool) {
                    if (const auto profile = signedInProfile(); profile && onValue) onValue(*profile);
                    if (onEnd) onEnd(false);
                });
                return;
            }
            if (!failed || !end.outcomeUnknown) {
                if (onEnd) onEnd(failed);
                return;
            }
            endLost(end);
        },
        std::move(as));
    return entry;
}

void readProfileBackIfOwed() {
    const auto& subject = AppEnvironment::current().sessionManager->sessionSubject;
    const auto& owed = subject.profileOrder().readBackOwedIn;
    if (owed && *owed == subject.hand()) readProfileBack();
}

bool profileReadBackSince(const SessionOwner& owner) {
    const auto& subject = AppEnvironment::current().sessionManager->sessionSubject;
    return owner.session.userId && owner.session.hand == subject.hand() && subject.profileOrder().readBackArrivedAt > owner.sentAt;
}

namespace {

unsigned innoTestBit(InnoTest::Kind kind) { return kind == InnoTest::Kind::orlenna ? 1u : 2u; }

// The hand in which a screen asked for the awaited results while a read was on its way. That read
// may have been answered before the result was recorded, however late its answer comes in: when it
// finds the result still missing, one more read follows it. Main queue only.
std::optional<std::uint64_t> askedDuringARead;

// A read that leaves an awaited result missing is followed by reads the app makes by itself. Below
// the service a failed read (a time-out, a lost connection, a server error) and a result the
// provider has not recorded yet look the same, "no result", and either may clear within moments or
// last: so a few reads, each after twice the wait of the one before (2, 4, 8 and 16 seconds, half a
// minute in all). They cover the screen she came back to from the test while she looks at it, and
// stop before they would poll for a student who left the app open: after them, the next appearance
// of the profile or the feed, or the next return to the foreground, reads again and starts them
// anew. Few and soon over, they need not follow which screen is up: what they read shows on every
// screen that shows the results.
constexpr unsigned kTimedReads = 4;
constexpr double kFirstTimedReadWait = 2;  // seconds

// The results of this session's online tests, with the ones still awaited in their hand: another
// hand starts with none.
SessionSubject::ProfileOrder& innoTestsOfThisHand() {
    const auto& subject = AppEnvironment::current().sessionManager->sessionSubject;
    auto& order = subject.profileOrder();
    if (order.innoTestsAwaitedIn != subject.hand()) {
        order.innoTestsAwaitedIn = subject.hand();
        order.awaitedInnoTests = 0;
        order.innoTestReads = 0;
        order.innoTestTimedReads = 0;
    }
    return order;
}

void readInnoTestResults(bool askedByAScreen);

void noteInnoTestRead(const char* message, const logging::Metadata& metadata = {}) {
    const auto& logger = AppEnvironment::current().monitoring->logger;
    if (logger.isEnabled(logging::Level::notice))
        logging::labelled(logger, "SignedInProfile").notice(message, metadata);
}

// After the last read on its way found an awaited result missing.
void readAgainAfterAWait(std::uint64_t hand) {
    auto& order = innoTestsOfThisHand();
    if (order.innoTestTimedReads >= kTimedReads) {
        noteInnoTestRead("Online test result still missing: read again at the next appearance or foreground");
        return;
    }
    const double wait = kFirstTimedReadWait * static_cast<double>(1u << order.innoTestTimedReads);
    ++order.innoTestTimedReads;
    noteInnoTestRead("Online test result still missing: read again after a wait",
                     {{"seconds", std::to_string(static_cast<int>(wait))}});
    AppEnvironment::current().scheduler->scheduleAfter(wait, [hand, asking = order.innoTestAsking] {
        if (!signedInProfile()) return;
        const auto& order = innoTestsOfThisHand();
        // Another session; a screen that asked since, whose read has tries of its own; a read on its
        // way, which decides what follows it; the result read.
        if (order.innoTestsAwaitedIn != hand || order.innoTestAsking != asking || order.innoTestReads > 0 ||
            order.awaitedInnoTests == 0)
            return;
        readInnoTestResults(false);
    });
}

void readInnoTestResults(bool askedByAScreen) {
    const auto& env = AppEnvironment::current();
    if (!env.services->userProfile.syncInnoTests) environmentFieldMissing("services.userProfile.syncInnoTests");
    auto& order = innoTestsOfThisHand();
    if (askedByAScreen) {
        ++order.innoTestAsking;
        order.innoTestTimedReads = 0;
    }
    ++order.innoTestReads;
    const auto hand = order.innoTestsAwaitedIn;
    // A read of her results: nothing of hers to wait for at a logout or to keep at a quit.
    keepUntilDone<reactive::Unit, reactive::Never>(env.services->userProfile.syncInnoTests(), {}, [hand](bool) {
        const auto& env = AppEnvironment::current();
        auto& order = innoTestsOfThisHand();
        if (order.innoTestsAwaitedIn != hand) return;
        if (order.innoTestReads > 0) --order.innoTestReads;
        // The service's results are this read's, or a later one's.
        std::optional<InnoTestsResult> results;
        const auto current = env.services->userProfile.innoTestsResult.sink(
            [&results](const std::optional<InnoTestsResult>& value) { results = value; });
        if (results) {
            if (!results->orlennaState.isEmpty()) order.awaitedInnoTests &= ~innoTestBit(InnoTest::Kind::orlenna);
            if (!results->tavinState.isEmpty()) order.awaitedInnoTests &= ~innoTestBit(InnoTest::Kind::tavin);
        }
        // The last read on its way decides what follows.
        if (order.innoTestReads > 0) return;
        const bool askedMeanwhile = askedDuringARead == hand;
        if (askedMeanwhile) askedDuringARead.reset();
        if (order.awaitedInnoTests == 0) return;
        if (askedMeanwhile) return readInnoTestResults(true);
        readAgainAfterAWait(hand);
    }, KeptAs::read());
}

}  // namespace

void readInnoTestResultsAfterTest(const InnoTest& test) {
    if (signedInProfile()) innoTestsOfThisHand().awaitedInnoTests |= innoTestBit(test.kind());
    readInnoTestResults(true);
}

void readAwaitedInnoTestResults() {
    if (!signedInProfile()) return;
    const auto& order = innoTestsOfThisHand();
    if (order.awaitedInnoTests == 0) return;
    if (order.innoTestReads > 0) {
        askedDuringARead = order.innoTestsAwaitedIn;
        return;
    }
    readInnoTestResults(true);
}

namespace {

// Where the server keeps a resume: its place differs for every upload, whatever the file's name.
std::string placeOf(const Resume& resume) { return resume.url.path(); }

}  // namespace

KeptRecord keptResumeUpload(const std::string& fileName, const std::string& path, const std::optional<Resume>& before) {
    return KeptRecord{KeptRecord::Kind::resume, {{"fileName", fileName}, {"path", path}, {"before", before ? placeOf(*before) : ""}}};
}

std::optional<WritesOnTheirWay::LastChange> carriedResumeChange(const KeptRecord& record) {
    if (record.kind != KeptRecord::Kind::resume) return std::nullopt;
    const auto fileName = record.field("fileName");
    const auto path = record.field("path");
    if (!fileName || !path || path->empty()) return std::nullopt;
    auto& files = foundation::FileManager::defaultManager();
    // Her file gone (a picked copy the system cleared), nothing can be uploaded again for her.
    if (!files.fileExists(*path)) return std::nullopt;
    std::string content;
    try {
        content = files.contents(*path).base64EncodedString();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const auto& services = AppEnvironment::current().services;
    if (!services->userProfile.cvdrop) return std::nullopt;
    const CvdropForm form{*fileName, content};
    // A file of a build that kept only the name is compared by its name.
    std::function<bool(const UserProfile&)> holdsIt = [name = *fileName, before = record.field("before")](const UserProfile& server) {
        return server.resume && server.resume->fileName == name && (!before || placeOf(*server.resume) != *before);
    };
    return WritesOnTheirWay::LastChange{profileReadBack(holdsIt),
                                        [form, holdsIt, record] {
                                            keepProfileWriteUntilDone(WriteKind::profile, kResumeThing,
                                                                      AppEnvironment::current().services->userProfile.cvdrop(form),
                                                                      nullptr, nullptr, holdsIt, {}, false, {}, std::nullopt, record);
                                        },
                                        record};
}

}  // namespace kestrova
