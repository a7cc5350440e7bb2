/*
 * Keeps the working copy of an experience being filled in and turns it into a request form once it
 * is complete. Screens change it through ExperienceStore::update, the setters keep the dates and
 * the current-role flag in step, and upsertExperienceForm gives nothing until every required part
 * is there.
 */
#include "app/profile/experiences/ExperienceStore.h"

#include "models/ProtobufTimestamp/ProtobufTimestamp.h"

namespace kestrova {

void NewExperience::recomputeDates() {
    // A start of 1 March 2023 with an end of 1 February 2023 sets the flag; equal dates do not.
    // With either date missing the flag is false, so a half-filled form shows no date error.
    invalidExperienceDates_ = startDate_ && endDate_ && *endDate_ < *startDate_;
}

void NewExperience::setStartDate(std::optional<foundation::Date> date) {
    startDate_ = date;
    recomputeDates();
}

void NewExperience::setEndDate(std::optional<foundation::Date> date) {
    endDate_ = date;
    recomputeDates();
}

void NewExperience::setIsCurrentlyWorkingAtThisRole(bool value) {
    isCurrentlyWorkingAtThisRole_ = value;
    // Turning the flag off does not bring back the end date that turning it on cleared, so the
    // form is incomplete until an end is chosen again.
    if (!value) return;
    setEndDate(std::nullopt);
    invalidExperienceDates_ = false;
}

std::optional<UpsertExperienceForm> NewExperience::upsertExperienceForm() const {
    if (title.empty() || !contractType || !organization || !location || !startDate_ || invalidExperienceDates_) return std::nullopt;
    if (!isCurrentlyWorkingAtThisRole_ && !endDate_) return std::nullopt;
    std::optional<ProtobufTimestamp> endTime;
    if (endDate_) endTime = ProtobufTimestamp(*endDate_);
    return UpsertExperienceForm(id, type_, title, *organization, *location, ProtobufTimestamp(*startDate_), endTime, contractType);
}

ExperienceStore::ExperienceStore() : experience(*this, NewExperience{}) {}

namespace {

// A form filled from a stored experience or from one she sent: both name the same fields.
template <class Record>
NewExperience formOf(const Record& record) {
    NewExperience copy;
    copy.id = record.id;
    copy.title = record.title;
    // The dates go through the setters so that the coherence flag is right for a loaded record
    // too.
    copy.setStartDate(record.startTime.date());
    if (record.endTime) copy.setEndDate(record.endTime->date());
    copy.location = record.location;
    // A record without an end time is read as the current role, the counterpart of sending no end
    // time for one.
    copy.setIsCurrentlyWorkingAtThisRole(!record.endTime.has_value());
    copy.organization = record.organization;
    copy.contractType = record.contractTypeObject;
    return copy;
}

}  // namespace

ExperienceStore::ExperienceStore(const Experience& record) : experience(*this, formOf(record)) {}

ExperienceStore::ExperienceStore(const UpsertExperience& sent) : experience(*this, formOf(sent)) {}

void ExperienceStore::update(const std::function<void(NewExperience&)>& change) {
    // The change works on a copy that is set once, so a change touching several fields is
    // published as a single new value.
    auto copy = experience.get();
    change(copy);
    experience.set(std::move(copy));
}

}  // namespace kestrova
