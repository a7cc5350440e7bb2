#pragma once
// What the composition root plugs in of the shortlist opt-in: the job-alert and shortlist step and
// the two shortlist flows of the criteria flow, the flows of the missing items of the shortlist
// onboarding (resume, languages, criteria), and the profile's opt-in card with its flows.
namespace kestrova {

struct ProfileHub;

void installShortlistOptinFromFeatures();
// The profile's shortlist card and flows, into the hub the profile wiring installs.
void addShortlistOptinToProfileHub(ProfileHub& hub);

}  // namespace kestrova
