#pragma once
// Every seam the app fills at run time, filled in one place before the first flow starts: the
// sign-up screens onboarding gives the sign-in flow, the job search's place search that the
// location screens present, the profile's hub (cards, flows, pickers), and the shortlist opt-in's
// step and flows. A flow never installs one on its way: onboarding's criteria steps run before
// the tabs do, and need the place search and the shortlist step as much as the tabs' flows.
// Installing again replaces what was there with the same.
namespace kestrova {

void installAppSeams();

}  // namespace kestrova
