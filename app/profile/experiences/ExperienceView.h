#pragma once
// The experience form: role, contract type, organisation, start and end months, the current-role
// switch and the place, with the choice sheets its model opens.
#include "app/profile/experiences/ExperienceViewModel.h"
#include "platform/ui/UITextField.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

// A field whose keyboard is its input view (a month wheel): while it edits, the wheel is placed in
// a keyboard host view, so it reports its preselected row as it is shown.
class ExperienceMonthTextField : public ui::UITextField {
public:
    std::string className() const override { return "UITextField"; }

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    std::shared_ptr<ui::UIView> keyboardHost_ = std::make_shared<ui::UIView>();
};

struct ExperienceView {
    views::EnvironmentObject<ExperienceViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
