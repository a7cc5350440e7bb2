#pragma once
// What the driver's files share: the node kinds a person acts on, and the mail composer a
// hosted screen wraps. Internal to the Views library; no public header includes it.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/SystemControllers.h"
#include "platform/views/HostingController.h"
#include "platform/views/Node.h"

namespace views::detail {

inline const std::vector<std::string> kControls = {"Button",      "NavigationLink", "Toggle", "TextField",
                                                   "SecureField", "TextEditor",     "Picker", "Menu"};

inline bool isOneOf(const std::string& kind, const std::vector<std::string>& kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

inline bool hasGesture(const NodeData& d) {
    return !isOneOf(d.kind, kControls) && (d.action || d.dragChanged || d.dragEnded || d.longPress);
}

// The mail composer among the controllers a hosted screen represents, if any.
std::shared_ptr<ui::MFMailComposeViewController> representedMail(const std::shared_ptr<UIHostingController>& hosting);

}  // namespace views::detail
