#pragma once
// The signed-in student's profile as the screens read and change it, through the environment's
// session manager:
//
//     if (const auto profile = signedInProfile()) ...              // none after a logout meanwhile
//     signedInProfiles().sink(...)                                  // the current one, then each change
//
// A profile the server answers with reaches the session only while the session still belongs to
// the student who sent the request: take the owner when the request leaves, hand it back with
// the answer.
//
//     keepUntilDone(request, [sender = sessionOwner()](const UserProfile& answered) {
//         publishProfile(answered, sender);                         // dropped, logged, after a logout
//     }, ...);                                                      // or another sign-in meanwhile
#include <cstdint>
#include <functional>
#include <optional>

#include "UserProfileService/UserProfile.h"
#include "UserProfileService/UserProfileServiceError.h"
#include "app/core/SessionIdentity.h"
#include "app/core/WritesOnTheirWay.h"
#include "models/SharedModels/InnoTest.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"

namespace kestrova {

// The profile of the current session; none while nobody is signed in.
std::optional<UserProfile> signedInProfile();
// The profiles of the sessions, each differing from the one before: the current one at once,
// synchronously, then every change.
reactive::AnyPublisher<UserProfile, reactive::Never> signedInProfiles();

// A profile request's sender: the session it left in, and when, on the session's own count of
// profile requests and answers: what orders a request against the profile read back from the
// server (`readProfileBack`).
struct SessionOwner {
    SessionIdentity session;
    std::uint64_t sentAt = 0;
};
// The sender now, on the main queue: taken when a request that changes the profile is sent (it
// moves the count on; `currentSession()` only reads).
SessionOwner sessionOwner();

// Sends a profile the server answered with into the session, as every profile change does
// (`updated` / `profileUpdated`), on the main queue like every session, when the session still
// belongs to `sender`, the owner taken when the request was sent. Otherwise (a logout, or another
// sign-in meanwhile) the profile is dropped and the drop logged with the student's id; the answer
// is false then.
// Two answers are in the server's order only when one request left after the other's answer came:
// an answer whose request was on its way when a profile read back from the server arrived may be
// older or newer than it, so the profile is read back once more, and that answer is shown; the
// answer itself is shown meanwhile when the read it follows had left before its request.
bool publishProfile(const UserProfile& profile, const SessionOwner& sender);

// Reads the signed-in student's profile back from the server, on the main queue, and sends it into
// the session as `publishProfile` does: for a profile the other program changed (an upload there),
// whose answer reached that program at a moment that says nothing of the server's order with this
// program's own answers, or one a failed request may have changed. A read-back overtaken by a later
// one, or by an answer of this program that arrived while it was on its way, shows nothing: it is
// read again after that answer.
// The latest read-back that fails is owed to the session it was sent for: `readProfileBackIfOwed`
// sends it again, until one succeeds. `ended`, when given, runs on the main queue once this read
// has its answer, with whether the server's profile was read; neither runs once the session
// changed hands.
void readProfileBack(std::function<void(bool read)> ended = {});

// How a write of the profile whose answer was lost is read back (WritesOnTheirWay::unknownOutcome):
// the profile is read back as above, and `carriedOut` judges the profile the session then holds,
// the server's. A read that fails, or a session that changed hands, shows nothing.
WritesOnTheirWay::ReadBack profileReadBack(std::function<bool(const UserProfile& server)> carriedOut);

// Keeps a write of the profile to its end (keepUntilDone), entered in the registry of her writes as
// `kind` with `profileReadBack(carriedOut)`: an answer lost after the request left is never taken
// for a refusal. The answered profile is published to the sender's session before `onValue`, and
// `onEnd` follows with whether it failed. After a lost answer the write is sent again; when no try
// is answered the profile is read back: `carriedOut` must judge every field the write sent. Shown
// carried out, `onValue` runs with the server's profile and `onEnd(false)`; otherwise `onEnd(false)`
// alone, the registry keeping the write and telling her it may not have been saved. A deletion
// (`isDeletion`) that a later try finds already done ends with the server's profile read back.
// The write is on `thing` (KeptAs::on): it leaves after the writes made before it on the same
// thing, and while a try of one may still land late, its answered write is read back once that
// try can no longer land, and made again where the server holds something else.
// `keptAtTheEnd`, for a write its owner can make again at the next launch, is what the program's
// end keeps of it while it has no answer (that made again after a late try too); without it the
// launch only tells her of it. Its entry in the registry.
WritesOnTheirWay::Id keepProfileWriteUntilDone(WriteKind kind, std::string thing,
                                               reactive::AnyPublisher<UserProfile, UserProfileServiceError> request,
                                               std::function<void(const UserProfile&)> onValue, std::function<void(bool failed)> onEnd,
                                               std::function<bool(const UserProfile& server)> carriedOut,
                                               WritesOnTheirWay::Telling telling = {}, bool isDeletion = false,
                                               std::function<void()> onceSlow = {},
                                               std::optional<KeptRecord> keptAtTheEnd = std::nullopt,
                                               std::optional<KeptRecord> keptAsChange = std::nullopt);
// `keptAsChange` is the write as a quit keeps it once answered, should a lost try of an earlier one
// on the thing still be able to land (WritesOnTheirWay::LastChange::kept); by default `keptAtTheEnd`.

// Her resume uploaded from a file of hers, as a quit keeps it: its name, where the file is, and the
// resume the server held before it (`before`, none when she had none). A launch finds the file
// there to upload it again, or tells her to check her profile. The server holds the upload when its
// resume has that name and is not the one it held before: each upload is stored under a place of
// its own, so a resume of the same name kept from earlier does not count.
KeptRecord keptResumeUpload(const std::string& fileName, const std::string& path, const std::optional<Resume>& before);
std::optional<WritesOnTheirWay::LastChange> carriedResumeChange(const KeptRecord& record);

// Sends a read-back again when the latest one failed in this session and none succeeded since; at
// each appearance of the profile and of the feed, and at each return to the foreground, so that a
// profile the server replaced is not shown past the next of them.
void readProfileBackIfOwed();

// Whether a profile read back from the server was shown since `owner` was taken, in its session:
// what the session and the profile service hold is the server's since then.
bool profileReadBackSince(const SessionOwner& owner);

// Reads the online tests' results once a test's page was closed (`syncInnoTests`). The provider may
// record the result a moment after the page said the test was finished, and a read may fail (the
// service then publishes no result): until the result of `test` has been read, the results are read
// again, one read at a time, in this session only. A read that finds it missing is followed by a few
// reads after growing waits, while she is likely still on the screen she came back to; and
// `readAwaitedInnoTestResults` reads at each appearance of the profile and of the feed and at each
// return to the foreground (asked while one is on its way, once more after it when it finds the
// result still missing), each starting those timed reads anew.
void readInnoTestResultsAfterTest(const InnoTest& test);
void readAwaitedInnoTestResults();

}  // namespace kestrova
