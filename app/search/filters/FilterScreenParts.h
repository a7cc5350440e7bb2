#pragma once
// The layout every tickable filter screen shares: rows in a scroll view over a confirm button,
// and the navigation bar of a pushed filter screen.
#include <functional>
#include <string>
#include <vector>

#include "app/core/AccessibilityIdentifier.h"
#include "platform/views/Node.h"

namespace kestrova::search_detail {

// One tickable row: a main button in the check-mark cell style.
views::Node checkmarkRow(const std::string& title, bool isSelected, std::function<void()> action,
                         const AccessibilityIdentifier& identifier);
// The rows in a scroll view, then the confirm button, disabled while `disabled`.
views::Node filterScreen(std::vector<views::Node> rows, const std::string& confirmTitle, bool disabled,
                         std::function<void()> confirm, const AccessibilityIdentifier& confirmIdentifier);
// A pushed filter screen's bar: visible, with the title inline.
views::Node pushedFilterScreen(const views::Node& content, const std::string& title);

}  // namespace kestrova::search_detail
