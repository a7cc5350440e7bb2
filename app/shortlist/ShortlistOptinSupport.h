#pragma once
// What the opt-in screens share: the rule of the information a shortlist needs, the talent-status request turned into one result, and the first-opt-in signals.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "UserProfileService/ProfileSettingForms.h"
#include "UserProfileService/UserProfile.h"
#include "UserProfileService/UserProfileServiceError.h"
#include "app/core/WritesOnTheirWay.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Result.h"

namespace kestrova {

class TrackingEvent;

namespace shortlist_detail {

using TalentStatusResult = reactive::Result<UserProfile, SetTalentStatusError>;
using ProfileResult = reactive::Result<UserProfile, UserProfileServiceError>;

// A resume, a spoken language or complete criteria is missing; a missing opt-in alone is not.
bool isIncompleteForShortlist(const UserProfile& profile);
// The profile holds all the shortlist needs; no profile holds nothing.
bool isCompleteForShortlist(const std::optional<UserProfile>& profile);

// `setTalentStatus` of the environment's profile service, its outcome as one value (the chain
// never fails); an unset closure throws, naming itself. A refusal for the school's lock, and an opt-in
// that went through, are remembered for the signed-in student's school (below).
reactive::AnyPublisher<TalentStatusResult, reactive::Never> setTalentStatus(const SetTalentStatusForm& form);

// Sends the opt-in choice and keeps the request to its end, whatever becomes of the screen that sent
// it: the answered profile reaches the session only while the session is still the sender's.
// `answered` runs on the main queue with the outcome, and whether its profile was dropped for that
// (an answer for a session that is over changes nothing of what the next student sees). A lost
// answer is read back first and answered as the read shows it: with the server's profile, or as a
// refusal; a read that fails too is answered as dropped, with its unknown-outcome failure (the
// registry tells her it may not have been saved). A refusal is told by `screen` while it is up
// (`answered` runs first), else where she is, by the registry of her writes: her school's refusal
// in its own words, any other as not saved; `source` names the screen for the log. `onceSlow`, for a
// screen that holds her meanwhile, is heard once a try waited out the whole time-out.
void sendTalentStatus(const SetTalentStatusForm& form,
                      std::function<void(const TalentStatusResult& result, bool dropped)> answered, std::string source,
                      std::weak_ptr<const void> screen, std::function<void()> onceSlow = {});

// The platform refused an opt-in because the student's school locks shortlists: remembered on this
// device by school (a later successful opt-in there forgets it), so that no screen keeps inviting
// the student to what the school forbids. Main queue only.
bool schoolLocksShortlists(const UserProfile& profile);
void rememberSchoolLock(const UserProfile& profile, bool locked);

// The job-alert newsletter switched on or off, the same way.
reactive::AnyPublisher<ProfileResult, reactive::Never> setJobsNewsletter(bool subscribed);
// Sends that switch and keeps it to its end, whatever becomes of the screen or card that sent it:
// the answered profile reaches the session only while the session is still the sender's, and
// `answered` runs on the main queue with the outcome only then (an answer for a session that is
// over is dropped, logged). A refusal is told as `telling` says; when no try was answered, the
// outcome is a failure whose `isUnknownOutcome()` holds, and the registry tells her it may not have
// been saved. Every screen that switches the newsletter goes through here.
// `onceSlow`, for a screen that holds her while it is on its way, is heard once a try waited out the
// whole time-out: the screen lets her go on from then. Its entry in the registry, which a screen
// showing her change follows to its end (WritesOnTheirWay::whenEnded).
WritesOnTheirWay::Id sendJobsNewsletter(bool subscribed, std::function<void(const ProfileResult& result)> answered,
                                        WritesOnTheirWay::Telling telling, std::function<void()> onceSlow = {});

// Her opt-in and her job alert as a quit keeps them once answered, and how a launch checks the server
// holds them and switches them again. None for another record.
KeptRecord keptOptin(const SetTalentStatusForm& form);
KeptRecord keptJobAlert(bool subscribed);
std::optional<WritesOnTheirWay::LastChange> carriedSwitchChange(const KeptRecord& record);

// The shortlist-enabled screen was shown on this device once (`shortlistableCongratulation`).
bool congratulationWasShown();
// Marks it shown.
void storeCongratulationShown();
// The first opt-in: the attribution event `shortlistable`.
void reportShortlistable();

void track(const TrackingEvent& event);

}  // namespace shortlist_detail
}  // namespace kestrova
