#pragma once
// The texts the system draws on its own controls (a navigation bar's back button, a bar's Done, a
// sheet's Cancel, its permission prompt). They belong to the system, not to the app's string tables,
// and follow the person's language as a phone's do.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/foundation/Locale.h"

namespace ui {

// The two-letter code of the language the system speaks now: among the eleven the app ships its
// texts in, the one that foundation::firstPreferredLanguage picks from the preferred languages
// (foundation::Locale::preferredLanguages, read at each call), as the app picks its own; "en"
// when none of them is preferred.
std::string systemLanguage();

// `english` in the language the system speaks (systemLanguage). A text the system has no
// translation of (an activity the app added) reads as given.
std::string systemText(std::string_view english);
// The same, with the "%@" in it replaced by `argument` (the app's name in a prompt).
std::string systemText(std::string_view english, std::string_view argument);
// "page 2 of 4", as the system reads a pager's dots out in its language; "no pages" for none.
std::string pageOfPages(std::size_t page, std::size_t count);
// The locale of the numbers the system writes (a file's size): the language it speaks, in the
// region of the preference that chose it ("pl-PL" gives pl_PL), else of the environment's locale.
foundation::Locale systemLocale();

// The translation of `sentence` in a language the system has it in, else `english` as given: for a
// text whose English carries details (a transport's own message) that the translations leave out.
std::string systemTextOr(std::string_view sentence, std::string_view english);

}  // namespace ui
