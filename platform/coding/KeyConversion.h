#pragma once
// The two wire-key rules of the RPC API: records name members in camelCase, the wire in snake_case.
#include <string>
#include <string_view>

namespace coding {

// A new word starts at every capital; a run of capitals followed by a lower-case letter is one word
// ending before the run's last capital; digits and lower-case letters never start a word; words are
// lower-cased and joined with "_". appVersion -> app_version, pageURLText -> page_url_text,
// userID -> user_id. ASCII letters only are case-mapped; other bytes are copied.
std::string convertToSnakeCase(std::string_view key);

// Split at each "_" (leading and trailing underscores kept in place, empty parts dropped); the first
// part lower-cased, each further part with an upper-case first letter and a lower-case rest; joined.
// A key with no "_" between its first and last other character is returned unchanged.
// user_id -> userId, _app_version_ -> _appVersion_, URL -> URL. ASCII letters only are case-mapped.
std::string convertFromSnakeCase(std::string_view key);

// Whether convertFromSnakeCase(wireKey) == key, without building the converted text.
bool fromSnakeCaseEquals(std::string_view wireKey, std::string_view key);

}  // namespace coding
