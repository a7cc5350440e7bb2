#pragma once
// What the composition root plugs into the profile: the cards and flows of the features that are
// in the app (the criteria and the languages, the place search), each wired through the
// profile's hub. A feature that lands later adds its entry here.
namespace kestrova {

void installProfileHubFromFeatures();

}  // namespace kestrova
