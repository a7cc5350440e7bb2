#pragma once
// Values of the session's default headers that the network client assembles.
#include <string>
#include <vector>

namespace http {

// "br;q=1.0, gzip;q=0.9, deflate;q=0.8": the codings the session decodes, in preference order.
std::string defaultAcceptEncoding();
// The codings this build of the HTTP client decodes, as a session advertises them on a request
// whose caller set no Accept-Encoding: "gzip, deflate", then ", br" where libcurl has brotli.
std::string decodedContentCodings();
// The preferred languages, at most six, in order, with qualities 1.0 down to 0.5:
// "fr-FR;q=1.0, en;q=0.9". Empty for no languages.
std::string acceptLanguage(const std::vector<std::string>& preferredLanguages);

}  // namespace http
