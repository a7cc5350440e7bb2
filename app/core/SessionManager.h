#pragma once
// The one answer to who is signed in: sign-in, start-up and every successful profile change send a
// whole `Session` into `sessionSubject`; logout sends the logged-out session and clears the token.
// It also picks up the profile that the share extension leaves in the app group after an upload.
//
// Thread: sessions are sent on the main queue only (the signed-in view models, the launch's
// main-queue step, didLogout, the hand-over's last step), so subscribers hear them there; debug
// builds stop a send from another thread. Reading the current value is safe anywhere.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/core/Session.h"
#include "app/core/SessionIdentity.h"
#include "clients/KeychainClient/KeychainClient.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThreadCheck.h"
#include "platform/foundation/SharedNotificationCenter.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/Never.h"

namespace foundation {
class UserDefaults;
}

namespace kestrova {

// The session's subject: a send checks the thread (see above) before it is remembered and passed on.
class SessionSubject : public reactive::CurrentValueSubject<Session, reactive::Never> {
public:
    using CurrentValueSubject::CurrentValueSubject;
    using CurrentValueSubject::send;
    // A session that takes the signed-in student's place (a logout, another student) first ends the
    // request pipeline's session epoch: a token refresh still running for the student who leaves
    // ends there, and writes nothing after.
    void send(Session session) const;
    // The session's hand (SessionIdentity): a fresh one at every sign-in, logout and start-up
    // answer, at every session but a profile change of the student already signed in. Two equal
    // readings on the main queue mean the session belonged to one student all along in between.
    std::uint64_t hand() const { return hand_->load(); }
    // The session's identity now; reading it changes nothing.
    SessionIdentity identity() const;

    // What orders the profile read back from the server against this program's own answers
    // (SignedInProfile.h), on one count of requests leaving and answers arriving, and what the
    // session still owes its screens of what the server holds. Main queue only.
    struct ProfileOrder {
        std::uint64_t ticks = 0;
        std::uint64_t readBackSentAt = 0;     // the latest read-back's request
        std::uint64_t readBackArrivedAt = 0;  // when the latest read-back was shown
        std::uint64_t readBackShownSentAt = 0;  // when the read-back shown last left
        std::uint64_t answerArrivedAt = 0;    // when an answer of this program was last shown
        std::uint64_t tick() { return ++ticks; }
        // The hand in which the latest read-back failed: it is owed until one succeeds.
        std::optional<std::uint64_t> readBackOwedIn;
        // Online tests whose page was closed before their result was read, one bit per test, and
        // the hand they were closed in; how many reads of the results are on their way.
        unsigned awaitedInnoTests = 0;
        std::uint64_t innoTestsAwaitedIn = 0;
        unsigned innoTestReads = 0;
        // The reads the app made by itself, after a wait, since a screen last asked for the results;
        // and which asking they follow (a timed read of an earlier one does nothing).
        unsigned innoTestTimedReads = 0;
        std::uint64_t innoTestAsking = 0;
    };
    ProfileOrder& profileOrder() const { return *profileOrder_; }

private:
    static bool keepsItsStudent(const Session& before, const Session& after) {
        const auto& was = before.state.profile();
        const auto& is = after.state.profile();
        return after.event == Session::Event::profileUpdated && was && is && was->userId == is->userId;
    }
    // Shared by the copies, as the subject itself is.
    std::shared_ptr<std::atomic<std::uint64_t>> hand_ =
        std::make_shared<std::atomic<std::uint64_t>>(SessionIdentity::freshHand());
    std::shared_ptr<ProfileOrder> profileOrder_ = std::make_shared<ProfileOrder>();
};

class SessionManager : public std::enable_shared_from_this<SessionManager> {
public:
    // The app group shared with the share extension, and the key of its profile hand-over.
    static constexpr const char* kSharedSuiteName = "group.com.kestrova.app";
    static constexpr const char* kUserProfileKey = "com.kestrova.userProfile.key";
    // The identity of the sign-in in force, in the app group: a random text made when something
    // must be kept for her sign-in (what the program's end leaves unanswered), removed at logout.
    static constexpr const char* kSignInIdentityKey = "com.kestrova.signIn.identity";

    // Starts as `notDetermined` / `initialisation`. Create it with std::make_shared: the hand-over
    // holds it weakly.
    explicit SessionManager(KeychainClient tokenKeychainAccessor);

    // The current session at once to each new subscriber, then every later one; never completes.
    reactive::AnyPublisher<Session, reactive::Never> publisher;
    SessionSubject sessionSubject;
    KeychainClient tokenKeychainAccessor;
    // Absent when the suite cannot be opened.
    std::shared_ptr<foundation::UserDefaults> sharedUserDefaults;
    // Where the hand-over is read: the utility-class global queue (a test gives a serial one).
    dispatch::DispatchQueue handOverQueue;

    // Publishes `loggedOut` / `logout`, then clears the token and the sign-in's identity; a failed
    // clear is only logged.
    void didLogout();

    // Reads the share extension's profile record on a utility-class global queue and returns at once.
    // The record is consumed (removed) whatever follows. When a student is signed in and the record
    // is that student's profile (same user id), the profile is read back from the server on the main
    // queue and published from there (`readProfileBack`): the record is the extension's answer, and
    // when it reached the extension says nothing of the server's order with the app's own changes.
    // Another student's record, or one left while nobody is signed in, is dropped: a profile would be
    // signed in without a token, or another student's profile shown. A record that does not decode is
    // dropped without trace.
    void updateProfileFromSharedDefaults();

    // While the app is in the foreground (main queue): reads the record now, and again each time
    // the share extension says it wrote one, so that an upload made beside the running app (the
    // extension from another program, or answered after the app came back) shows without
    // waiting for the next return to the foreground. The extension's post, not a timer: nothing
    // runs while nothing is written. Starting again while reading only reads now.
    void startReadingHandOvers();
    // Leaving the foreground: a record written from then on waits for the next return.
    void stopReadingHandOvers();

    // The profile of the current session. Reading it while nobody is signed in is a programming
    // error: it throws std::logic_error("User Profile not available").
    UserProfile currentUserProfile() const;

private:
    std::unique_ptr<foundation::SharedNotificationCenter::Observation> handOverObservation;
};

}  // namespace kestrova
