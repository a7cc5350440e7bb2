#pragma once
// The language the platform names its own entries in for one request: the catalogues' job
// categories, company categories, contract types and experience levels, the criteria a profile
// saved from them, and the contract type of an offer (one of the catalogue's). The platform writes
// them in French and in English; a request gets the one its Accept-Language ranks first, English
// when it names neither. What an employer wrote (an offer's title, company, places, description)
// stays as written.
#include <string_view>

namespace platformserver {

enum class NameLanguage { english, french };

// From an Accept-Language value ("fr-FR, en;q=0.8"): the higher quality wins, the earlier entry
// of two equal ones; a language with quality 0 is refused.
NameLanguage nameLanguage(std::string_view acceptLanguage);

}  // namespace platformserver
