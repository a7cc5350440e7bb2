#pragma once
// An experience's edit as a write of hers on the experience: how a read of her profile shows it
// done, and what the program's end keeps of it so that the next launch makes it again. An edit is
// the whole experience as the form sent it, so making it again (once more, or after a quit) leaves
// the server as her last edit did.
#include <functional>
#include <optional>

#include "UserProfileService/ProfileForms.h"
#include "UserProfileService/UserProfile.h"
#include "app/core/WritesOnTheirWay.h"

namespace kestrova {

// Whether the server's profile holds the experience `form` names with every field it sent: a read
// that matches on some only may come before the server acted.
bool holdsExperienceEdit(const UserProfile& server, const UpsertExperienceForm& form);

// What the end keeps of an edit of an experience (a form with the experience's id); none for a
// form without one (a create carries its own key and is not made again).
std::optional<KeptRecord> keptExperienceEdit(const UpsertExperienceForm& form);

// What a screen opened on the experience shows of an edit on its way: the note its write is entered
// with (WritesOnTheirWay::onThing), and the form read back from it (none for a deletion's).
std::string experienceWriteNote(const std::optional<UpsertExperienceForm>& form);
std::optional<UpsertExperienceForm> experienceEditNoted(const std::string& note);

// At a launch still hers: the edit the last run ended without an answer, made again as a write of
// this run on the experience, after which the experience is read again once a try of the last run
// can no longer land. Its entry in the registry; none when the record does not read as an edit.
std::optional<WritesOnTheirWay::Id> carryOverExperienceEdit(const KeptRecord& record);

// Her last answered edit of an experience as the last run's quit kept it: how a launch checks the
// server holds it and makes it again. None when the record does not read as an edit.
std::optional<WritesOnTheirWay::LastChange> carriedExperienceEditChange(const KeptRecord& record);

}  // namespace kestrova
