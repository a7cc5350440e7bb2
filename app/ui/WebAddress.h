#pragma once
// Addresses that come from the server are opened only when they are web pages: an http or https
// URL with a host. Anything else (a custom scheme, a file, javascript:) is not presented.
#include "platform/foundation/URL.h"

namespace kestrova {

bool isWebPageAddress(const foundation::URL& url);
// A "mailto:" address, in any letter case: handed to the system's mail app where a link is known
// to be one.
bool isMailAddress(const foundation::URL& url);

}  // namespace kestrova
