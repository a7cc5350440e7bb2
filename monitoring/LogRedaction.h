#pragma once
// Uploaded log entries leave the device, so a URL in them that can carry a credential (the
// sign-in callback "connect_signin" with its OAuth code, a signed-in page with its access token,
// any query naming a token, code, secret or password) loses its query and fragment. Other URLs
// and all other text are kept as they are.
#include <string>
#include <string_view>

#include "platform/logging/MetadataValue.h"

namespace kestrova {

std::string withoutCredentialQueries(std::string_view text);
// The sign-in callback ("connect_signin") without its query and fragment, which hold the OAuth
// code; any other URL as it is. Tracking and attribution record launch URLs through this.
std::string withoutSignInQuery(std::string_view url);
// Every text inside the value, at any depth; keys are kept.
logging::MetadataValue valueWithoutCredentialQueries(const logging::MetadataValue& value);

}  // namespace kestrova
