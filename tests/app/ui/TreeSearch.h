#pragma once
// Reading a screen's evaluated tree: every node that matches, in tree order.
#include <functional>
#include <string>
#include <vector>

#include "platform/views/Node.h"

namespace uitest {

inline void collect(const views::Node& node, const std::function<bool(const views::Node&)>& match,
                    std::vector<views::Node>& out) {
    if (match(node)) out.push_back(node);
    for (auto& child : node.children()) collect(child, match, out);
}

inline std::vector<views::Node> nodesWhere(const views::Node& root, const std::function<bool(const views::Node&)>& match) {
    std::vector<views::Node> out;
    collect(root, match, out);
    return out;
}

inline std::vector<views::Node> nodesOfKind(const views::Node& root, const std::string& kind) {
    return nodesWhere(root, [&](const views::Node& n) { return n.kind() == kind; });
}

// The records of one modifier as "name(key: value, ...)" texts, in order.
inline std::vector<std::string> records(const views::Node& node, const std::string& name) {
    std::vector<std::string> out;
    for (auto* m : node.modifiersNamed(name)) out.push_back(m->description());
    return out;
}

}  // namespace uitest
