/*
 * Carries a student's two profile switches, the shortlist opt-in and the job-alert newsletter,
 * from a tap to a settled answer. Each send first registers a write, then runs the service call
 * through `keepUntilDone`, parks the answer in a shared `heard` slot and acts on it once the
 * request has ended. One rule, that the server's flag equals the requested value, decides every
 * read-back. `keptOptin` and `keptJobAlert` write records that `carriedSwitchChange` turns back
 * into a check and a resend. School locks and the congratulation mark live in the user defaults,
 * reached through closures that may be unset.
 */
#include "app/shortlist/ShortlistOptinSupport.h"

#include <optional>
#include <utility>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "UserProfileService/ProfileCompletion.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/EndedByItsRead.h"
#include "app/core/KeptRequest.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/reactive/Empty.h"
#include "platform/reactive/Just.h"
#include "services/Services/Services.h"

namespace kestrova::shortlist_detail {

bool isIncompleteForShortlist(const UserProfile& profile) {
    using Missing = ProfileCompletion::MissingData;
    // One missing item is enough: a profile with a resume and languages but no search criteria is
    // incomplete.
    const ProfileCompletion completion(profile);
    return completion.isMissing(Missing::resume()) || completion.isMissing(Missing::languages()) ||
           completion.isMissing(Missing::searchCriteria());
}

bool isCompleteForShortlist(const std::optional<UserProfile>& profile) { return profile && !isIncompleteForShortlist(*profile); }

namespace {

// Heard on the answer's thread; remembered on the main queue, before the caller's own handling
// (which hops there after this), and only for the student who asked.
void noteSchoolLock(const foundation::UUID& studentProfileId, bool locked) {
    dispatch::DispatchQueue::main().async([studentProfileId, locked] {
        // The profile is read when the block runs, not when the answer came. Another student may
        // have signed in between, and the id comparison then keeps the first one's refusal from
        // being stored for the second one's school.
        const auto profile = signedInProfile();
        if (profile && profile->studentProfileId == studentProfileId) rememberSchoolLock(*profile, locked);
    });
}

}  // namespace

reactive::AnyPublisher<TalentStatusResult, reactive::Never> setTalentStatus(const SetTalentStatusForm& form) {
    const auto& services = AppEnvironment::current().services;
    if (!services->userProfile.setTalentStatus) environmentFieldMissing("services.userProfile.setTalentStatus");
    const auto student = form.studentProfileId;
    return services->userProfile.setTalentStatus(form)
        .map([student](const UserProfile& profile) {
            // Only a profile that is opted in shows that the school allows it. A successful
            // opt-out answers with the flag off and leaves a remembered lock alone.
            if (profile.isShortlistOptin) noteSchoolLock(student, false);
            return TalentStatusResult::success(profile);
        })
        .catchError([student](const SetTalentStatusError& error) {
            // Other refusals say nothing about the school, so what is remembered stays as it is.
            if (error.kind() == SetTalentStatusError::Kind::shortlistDisabled) noteSchoolLock(student, true);
            return reactive::Just<TalentStatusResult>(TalentStatusResult::failure(error));
        });
}

// The end handler takes one of two ways to `answered`: a clear answer goes there directly, while a
// failure with an unknown outcome goes through `endLost`, so that the server is read before the
// screen hears anything. `heard` is shared because the value handler fills it and both end
// handlers read it.
void sendTalentStatus(const SetTalentStatusForm& form,
                      std::function<void(const TalentStatusResult& result, bool dropped)> answered, std::string source,
                      std::weak_ptr<const void> screen, std::function<void()> onceSlow) {
    auto& writes = WritesOnTheirWay::shared();
    const auto session = currentSession();
    // A lost answer is read back: the choice went through when the server's profile holds it.
    const auto entry = writes.made(WriteKind::profile, session, nullptr,
                                   profileReadBack([optin = form.isShortlistOptin](const UserProfile& server) {
                                       return server.isShortlistOptin == optin;
                                   }));
    // Heard at the end: a failure the server said nothing about, after a try that lost its answer,
    // leaves the outcome unknown, which the last answer alone does not say.
    auto heard = std::make_shared<std::optional<std::pair<TalentStatusResult, bool>>>();
    auto lost = endedByItsRead(entry, [heard, answered](KeptEnd settled) {
        if (!*heard) return;
        const auto profile = signedInProfile();
        // Both conditions are needed: without a signed-in profile there is nothing to build the
        // success from, and the call falls through to the stored failure with `dropped` set.
        if (!settled.failed && profile) return answered(TalentStatusResult::success(*profile), false);
        // Neither way: the registry told her it may not have been saved.
        answered(heard->value().first, true);
    });
    keepUntilDone(setTalentStatus(form),
                  [heard, sender = sessionOwner()](const TalentStatusResult& result) {
                      // `sender` is captured when the request is made, so the profile is published
                      // for whoever asked, not for whoever is signed in when the answer lands. A
                      // refusal is not marked dropped here: the left side is false and
                      // `publishProfile` is not called.
                      const bool dropped = result.isSuccess() && !publishProfile(result.value(), sender);
                      *heard = std::pair{result, dropped};
                  },
                  [heard, answered, session, source = std::move(source), screen = std::move(screen),
                   endLost = std::move(lost.onEnd)](KeptEnd end) {
                      if (!*heard) return;
                      const auto [result, dropped] = **heard;
                      // A result carries its failure as a value: the end is told as the lost one it is.
                      if (result.isFailure() && (end.outcomeUnknown || result.error().isUnknownOutcome())) {
                          // Only a failure is doubtful after a lost try, since that try may have
                          // reached the server. A success is final and goes on to `answered`
                          // below.
                          return endLost(KeptEnd{true, true});
                      }
                      answered(result, dropped);
                      if (result.isSuccess()) return;
                      // Which words tell it depends on the refusal, known only now: told as the
                      // entry's telling would, after the screen's own handler (a logout waiting
                      // for it counts it with the entry).
                      const bool schoolRefuses = result.error().kind() == SetTalentStatusError::Kind::shortlistDisabled;
                      WritesOnTheirWay::shared().tellRefused(
                          WritesOnTheirWay::Telling::byScreen(
                              schoolRefuses ? "shortlist_locked_by_uni_error_description" : "refused_shortlist_optin_message",
                              source, "Shortlist choice", screen),
                          session);
                  },
                  std::move(lost.as)
                      .on(kOptinThing, profileReadBack([optin = form.isShortlistOptin](const UserProfile& server) {
                              return server.isShortlistOptin == optin;
                          }))
                      .lastChangeCheckedBy(profileReadBack([optin = form.isShortlistOptin](const UserProfile& server) {
                                               // The resend holds the whole form by value because
                                               // it may run long after this call has returned. It
                                               // passes no screen and an empty handler, so its
                                               // outcome is not tied to the screen that made the
                                               // choice.
                                               return server.isShortlistOptin == optin;
                                           }),
                                           [form] { sendTalentStatus(form, [](const TalentStatusResult&, bool) {}, "WritesOnTheirWay", {}); },
                                           keptOptin(form))
                      .onceSlow(std::move(onceSlow)));
}

// Opting in gives "optin" = "true" and the student's id as text. `carriedSwitchChange` reads the
// same keys and spellings, so a change here has to be made there too, or the record yields
// nothing.
KeptRecord keptOptin(const SetTalentStatusForm& form) {
    return KeptRecord{KeptRecord::Kind::optin,
                      {{"optin", form.isShortlistOptin ? "true" : "false"}, {"studentProfileId", form.studentProfileId.uuidString()}}};
}

KeptRecord keptJobAlert(bool subscribed) { return KeptRecord{KeptRecord::Kind::jobAlert, {{"subscribed", subscribed ? "true" : "false"}}}; }

std::optional<WritesOnTheirWay::LastChange> carriedSwitchChange(const KeptRecord& record) {
    const auto on = [&](const char* name) -> std::optional<bool> {
        const auto value = record.field(name);
        // Only the two exact spellings count. A missing field or any other text gives no value, so
        // an unreadable record is not taken for "off" and sent as an opt-out.
        if (value == "true") return true;
        if (value == "false") return false;
        return std::nullopt;
    };
    if (record.kind == KeptRecord::Kind::optin) {
        const auto optin = on("optin");
        const auto id = foundation::UUID::fromString(record.field("studentProfileId").value_or(""));
        // The form needs both the choice and the student it belongs to; with either one missing
        // there is nothing to check or resend.
        if (!optin || !id) return std::nullopt;
        const SetTalentStatusForm form{*optin, *id};
        return WritesOnTheirWay::LastChange{
            profileReadBack([optin = *optin](const UserProfile& server) { return server.isShortlistOptin == optin; }),
            [form] { sendTalentStatus(form, [](const TalentStatusResult&, bool) {}, "WritesOnTheirWay", {}); }, record};
    }
    if (record.kind == KeptRecord::Kind::jobAlert) {
        const auto subscribed = on("subscribed");
        if (!subscribed) return std::nullopt;
        // The resend passes no `answered`; `sendJobsNewsletter` tests for that and still publishes
        // the profile.
        return WritesOnTheirWay::LastChange{
            profileReadBack([subscribed = *subscribed](const UserProfile& server) { return server.isSubscribedJobNewsletter == subscribed; }),
            [subscribed = *subscribed] { sendJobsNewsletter(subscribed, nullptr, {}); }, record};
    }
    return std::nullopt;
}

bool schoolLocksShortlists(const UserProfile& profile) {
    const auto& defaults = AppEnvironment::current().userDefaults;
    // Without a school id there is no key to look under, and an unset reader counts as no lock.
    if (profile.school.id.empty() || !defaults->dictionnary) return false;
    const auto locked = defaults->dictionnary(KeyValueStorage::Key::shortlistLockedSchools);
    return locked && locked->count(profile.school.id) > 0;
}

void rememberSchoolLock(const UserProfile& profile, bool locked) {
    const auto& defaults = AppEnvironment::current().userDefaults;
    if (profile.school.id.empty() || !defaults->dictionnary || !defaults->setValue) return;
    // The whole dictionary is read, changed and written back, so two overlapping calls could lose
    // one school's entry. Staying on the main queue prevents that.
    auto schools = defaults->dictionnary(KeyValueStorage::Key::shortlistLockedSchools).value_or(foundation::PropertyListDictionary{});
    // Storage is written only for a real change: reporting "not locked" for a school without an
    // entry ends here.
    if (locked == (schools.count(profile.school.id) > 0)) return;
    // The key's presence is the lock. Unlocking erases the entry instead of storing false, because
    // `schoolLocksShortlists` counts keys and does not look at their values.
    if (locked) schools[profile.school.id] = foundation::PropertyList(true);
    else schools.erase(profile.school.id);
    defaults->setValue(foundation::PropertyList(std::move(schools)), KeyValueStorage::Key::shortlistLockedSchools);
}

reactive::AnyPublisher<ProfileResult, reactive::Never> setJobsNewsletter(bool subscribed) {
    const auto& services = AppEnvironment::current().services;
    // The direction picks one of two service calls, and the message for an unset one follows the
    // same flag, so it names the call that was needed.
    const auto& call = subscribed ? services->userProfile.subscribeJobsNewsletter : services->userProfile.unsubscribeJobsNewsletter;
    if (!call) environmentFieldMissing(subscribed ? "services.userProfile.subscribeJobsNewsletter" : "services.userProfile.unsubscribeJobsNewsletter");
    return call()
        .map([](const UserProfile& profile) { return ProfileResult::success(profile); })
        .catchError([](const UserProfileServiceError& error) { return reactive::Just<ProfileResult>(ProfileResult::failure(error)); });
}

// Unlike the opt-in, the telling is handed to the registry at the start, since its words do not
// depend on which refusal comes back. The returned id is that of the entry made here, before the
// request starts.
WritesOnTheirWay::Id sendJobsNewsletter(bool subscribed, std::function<void(const ProfileResult& result)> answered,
                                        WritesOnTheirWay::Telling telling, std::function<void()> onceSlow) {
    const auto holdsIt = [subscribed](const UserProfile& server) { return server.isSubscribedJobNewsletter == subscribed; };
    // A lost answer is read back: the switch went through when the server's profile holds it.
    const auto entry =
        WritesOnTheirWay::shared().made(WriteKind::jobAlert, currentSession(), std::move(telling), nullptr, profileReadBack(holdsIt));
    auto as = KeptAs::entered(entry).on(kJobAlertThing, profileReadBack(holdsIt)).lastChangeCheckedBy(
        profileReadBack(holdsIt), [subscribed] { sendJobsNewsletter(subscribed, nullptr, {}); }, keptJobAlert(subscribed));
    if (onceSlow) as = std::move(as).onceSlow(std::move(onceSlow));
    // Heard at the end: a failure the server said nothing about, after a try that lost its answer,
    // leaves the outcome unknown, which the last answer alone does not say.
    auto heard = std::make_shared<std::optional<ProfileResult>>();
    keepUntilDone(setJobsNewsletter(subscribed),
                  [heard, sender = sessionOwner()](const ProfileResult& result) {
                      // The profile is published as soon as the answer arrives, and even when
                      // nobody passed `answered`.
                      if (result.isSuccess()) publishProfile(result.value(), sender);
                      *heard = result;
                  },
                  [heard, answered = std::move(answered)](KeptEnd end) {
                      if (!answered || !*heard) return;
                      // If the first try times out and a later one is refused, the caller gets the
                      // unknown outcome in place of that refusal. A success is passed on
                      // unchanged.
                      if (end.outcomeUnknown && (*heard)->isFailure()) {
                          return answered(ProfileResult::failure(UserProfileServiceError::unknownOutcome()));
                      }
                      answered(**heard);
                  },
                  std::move(as));
    return entry;
}

bool congratulationWasShown() {
    const auto& defaults = AppEnvironment::current().userDefaults;
    // Any stored text counts as shown. The value is not compared, so rewording what
    // `storeCongratulationShown` writes would not bring the screen back.
    return defaults->getString && defaults->getString(KeyValueStorage::Key::shortlistableCongratulation).has_value();
}

void storeCongratulationShown() {
    const auto& defaults = AppEnvironment::current().userDefaults;
    if (defaults->setValue) {
        defaults->setValue(foundation::PropertyList(std::string("hasBeenDisplayed")), KeyValueStorage::Key::shortlistableCongratulation);
    }
}

void reportShortlistable() {
    const auto& attribution = AppEnvironment::current().attributionClient;
    // An unset closure skips the event quietly, whereas the profile calls above report theirs
    // through `environmentFieldMissing`.
    if (attribution->trackEvent) attribution->trackEvent(AttributionClient::Event::shortlistable);
}

void track(const TrackingEvent& event) {
    AppEnvironment::current().analytics->track(event);
}

}  // namespace kestrova::shortlist_detail
