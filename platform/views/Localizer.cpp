/*
 * Holds one replaceable lookup function in a function-local static, so it exists on first use,
 * even from another file's static initialiser.
 */
#include "platform/views/Localizer.h"

namespace views {

namespace {
std::function<std::string(const std::string&)>& slot() {
    static std::function<std::string(const std::string&)> localizer;
    return localizer;
}
}  // namespace

void setLocalizer(std::function<std::string(const std::string& key)> localizer) { slot() = std::move(localizer); }

std::string localized(const std::string& key) {
    if (auto& f = slot()) return f(key);
    return key;
}

}  // namespace views
