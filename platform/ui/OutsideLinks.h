#pragma once
// What the system does with a link opened outside the app (another app, a person's `open` at the
// terminal): the app's own scheme and the web links it claims as its own (its universal-link
// domains) reach its scene, as a link it is launched with does; anything else goes where the URL
// registry sends it (a web page to the browser). The app's own calls to open a URL do not come
// here: a site page the app cannot show goes to the browser, not back to the app.
#include <functional>

#include "platform/foundation/URL.h"

namespace ui {

// The web links the app claims; none until set, and none again after UIApplication::reset().
void setClaimedWebLinks(std::function<bool(const foundation::URL&)> claims);
void openFromOutside(const foundation::URL& url);

}  // namespace ui
