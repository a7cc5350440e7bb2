#pragma once
// Texts are stored by key; screens and the driver show them through this hook, which the
// program points at its string tables. Until then a key reads as itself.
#include <functional>
#include <string>

namespace views {

void setLocalizer(std::function<std::string(const std::string& key)> localizer);
std::string localized(const std::string& key);

}  // namespace views
