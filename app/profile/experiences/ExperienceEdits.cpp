/*
 * Turns an experience's edit into forms that outlast the screen that made it: a check against a
 * profile read from the server, a record kept across runs, and a text note on the write. The path
 * across a quit is keptExperienceEdit, which encodes the form as JSON, then carriedEdit, which
 * decodes it at the next launch for the two carry-over functions. Both of those send the form
 * through upsertExperience, judge it done with holdsExperienceEdit, and set the note once the
 * registry has given them an entry.
 */
#include "app/profile/experiences/ExperienceEdits.h"

#include <algorithm>
#include <exception>
#include <string>

#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/KeptRequest.h"
#include "app/core/SessionIdentity.h"
#include "app/core/SignedInProfile.h"
#include "models/SharedModels/ContractType.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

// These keys are stored in kept records, so renaming kFormField would make carriedEdit find no
// form in a record written before the change.
constexpr const char* kIdField = "id";
constexpr const char* kFormField = "form";

}  // namespace

bool holdsExperienceEdit(const UserProfile& server, const UpsertExperienceForm& form) {
    const auto& sent = form.experience;
    if (!sent.id) return false;
    // The experience is matched by id first. A profile that does not list it gives false, as does
    // a form without an id.
    const auto kept = std::find_if(server.experiences.begin(), server.experiences.end(),
                                   [&](const Experience& experience) { return experience.id == *sent.id; });
    if (kept == server.experiences.end()) return false;
    // Contract types are compared by key alone, so a different display name does not count as a
    // difference. Two absent contract types compare equal; one absent and one present do not.
    const auto contractKey = [](const std::optional<ContractType>& contract) {
        return contract ? std::optional<std::string>(contract->key) : std::nullopt;
    };
    // The organisation counts as the same by its name and the place by its Google place id; their
    // other details are not compared. End times compare as optionals: an edit sent without an end
    // does not match a kept experience that still ends in June 2023.
    return kept->type == sent.type && kept->title == sent.title && kept->organization.name == sent.organization.name &&
           kept->location.locationGooglePlaceId == sent.location.locationGooglePlaceId && kept->startTime == sent.startTime &&
           kept->endTime == sent.endTime && contractKey(kept->contractTypeObject) == contractKey(sent.contractTypeObject);
}

std::optional<KeptRecord> keptExperienceEdit(const UpsertExperienceForm& form) {
    if (!form.experience.id) return std::nullopt;
    coding::JSONEncoder encoder;
    // The id is written beside the form as well as inside it, but carriedEdit reads the form field
    // alone and takes the id from there.
    return KeptRecord{KeptRecord::Kind::experience,
                      {{kIdField, form.experience.id->uuidString()}, {kFormField, encoder.encodeToString(form)}}};
}

std::string experienceWriteNote(const std::optional<UpsertExperienceForm>& form) {
    return form ? coding::JSONEncoder().encodeToString(*form) : std::string("deletion");
}

std::optional<UpsertExperienceForm> experienceEditNoted(const std::string& note) {
    // A form's note is a JSON object and so begins with a brace, while a deletion's note begins
    // with "d". The first character tells them apart before any decoding, and an empty note stops
    // here too.
    if (note.empty() || note.front() != '{') return std::nullopt;
    try {
        return coding::JSONDecoder().decode<UpsertExperienceForm>(note);
    } catch (const std::exception&) {
        // A note that begins like JSON but does not decode reads as no edit, so the exception does
        // not reach the screen asking.
        return std::nullopt;
    }
}

namespace {

// The edit a record keeps, none when it is no edit of an experience with an id. An edit the file no
// longer reads as one is not sent: the launch tells her instead.
std::optional<UpsertExperienceForm> carriedEdit(const KeptRecord& record) {
    if (record.kind != KeptRecord::Kind::experience) return std::nullopt;
    const auto json = record.field(kFormField);
    if (!json) return std::nullopt;
    try {
        auto form = coding::JSONDecoder().decode<UpsertExperienceForm>(*json);
        // Both callers dereference the id without testing it again, so a form lacking one has to
        // be turned away here.
        if (!form.experience.id) return std::nullopt;
        return form;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<WritesOnTheirWay::Id> carryOverExperienceEdit(const KeptRecord& record) {
    const auto form = carriedEdit(record);
    if (!form) return std::nullopt;
    const auto& services = AppEnvironment::current().services;
    if (!services->userProfile.upsertExperience) environmentFieldMissing("services.userProfile.upsertExperience");
    // The late-landing mark, the write and the registry entry all concern this same thing, built
    // from the experience's id. The mark is set before the new write is entered.
    const auto thing = experienceThing(*form->experience.id);
    // The run that sent it may have left a try the server is still to act on.
    WritesOnTheirWay::shared().mayLandLate(thing, currentSession(), kept_detail::mainScheduler().now());
    // No screen of this run made it: its refusal is the launch's to tell.
    const auto entry = keepProfileWriteUntilDone(
        WriteKind::profile, thing, services->userProfile.upsertExperience(*form, std::nullopt, {}), nullptr, nullptr,
        [sent = *form](const UserProfile& server) { return holdsExperienceEdit(server, sent); }, {}, false, {}, record);
    // Its read-back was given as it was entered: the note is what this adds.
    WritesOnTheirWay::shared().setNote(entry, experienceWriteNote(form));
    // The entry is returned after its note is set, so a caller that gets an id can already count
    // on the note being there.
    return entry;
}

std::optional<WritesOnTheirWay::LastChange> carriedExperienceEditChange(const KeptRecord& record) {
    const auto form = carriedEdit(record);
    if (!form) return std::nullopt;
    // The check owns a copy of the form, because it is used after this call returns. The read-back
    // and the resend below share it, so both judge the same edit.
    std::function<bool(const UserProfile&)> holds = [sent = *form](const UserProfile& server) { return holdsExperienceEdit(server, sent); };
    return WritesOnTheirWay::LastChange{profileReadBack(holds),
                                        [sent = *form, holds, record] {
                                            const auto& services = AppEnvironment::current().services;
                                            // The service is looked up when the resend runs, not
                                            // when the change is built. Without it nothing is sent
                                            // and no entry is made.
                                            if (!services->userProfile.upsertExperience) return;
                                            const auto thing = experienceThing(*sent.experience.id);
                                            const auto entry = keepProfileWriteUntilDone(
                                                WriteKind::profile, thing, services->userProfile.upsertExperience(sent, std::nullopt, {}),
                                                nullptr, nullptr, holds, {}, false, {}, record);
                                            WritesOnTheirWay::shared().setNote(entry, experienceWriteNote(sent));
                                        },
                                        record};
}

}  // namespace kestrova
