#pragma once
// The company description arrives as an HTML fragment (older records: plain text) but the company
// block shows it as plain text: this reads the fragment as a person would, without its markup.
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// The text of each block of the fragment (paragraph, heading, list item, a link standing alone),
// one block per line, entities decoded and whitespace runs folded; a forced line break stays.
// Text without markup or entities is returned unchanged, its own line breaks kept. Nothing when
// no text is left.
std::optional<std::string> htmlPlainText(std::string_view html);

}  // namespace kestrova
