#pragma once
// The pieces both fast apply screens are made of: the head of the form (banner, resume block,
// divider, the subtitle of the screen's own input), the apply button at the bottom, and the
// container with the navigation title and the one sheet. Each screen lays out its own input.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/apply/FastApplyViewModel.h"
#include "platform/views/Node.h"

namespace kestrova {

struct FastApplyScreen {
    static std::vector<views::Node> formHead(const FastApplyViewModel& model, const std::string& subtitle);
    static views::Node applyButton(const std::shared_ptr<FastApplyViewModel>& model, std::function<void()> apply);
    static views::Node container(views::Node content, const std::shared_ptr<FastApplyViewModel>& model);
};

}  // namespace kestrova
