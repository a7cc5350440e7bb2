/*
 * Writes a page token as kind, dot, key, and reads it back by checking that prefix; the key is
 * neither escaped nor checked.
 */
#include "tools/platform-server/PageCursor.h"

namespace platformserver {

std::optional<PageCursor> readPageCursor(const nlohmann::json& body, std::string_view kind) {
    const auto token = body.find("page_token");
    if (token == body.end() || token->is_null()) return PageCursor{};
    if (!token->is_string()) return std::nullopt;
    const std::string& text = token->get_ref<const std::string&>();
    if (text.empty()) return PageCursor{};
    // The size test runs first, keeping the index in range: for kind "jobs", "jobs." stops here,
    // while "jobs.a.b" yields "a.b".
    if (text.size() <= kind.size() + 1 || text.compare(0, kind.size(), kind) != 0 || text[kind.size()] != '.')
        return std::nullopt;
    return PageCursor{text.substr(kind.size() + 1)};
}

std::string pageToken(std::string_view kind, std::string_view key) {
    std::string token(kind);
    token += '.';
    token += key;
    return token;
}

}  // namespace platformserver
