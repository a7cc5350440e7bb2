#pragma once
// The start-date step's screen: the month field whose keyboard is the month wheel, the error
// banner of a failed save, and the confirm button.
#include <memory>

#include "app/criteria/BeginningDateViewModel.h"
#include "platform/ui/UITextField.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

// A field whose keyboard is its input view: while it edits, the input view is placed in a
// keyboard host view, so a picker there reports its preselected row as it is shown.
class InputViewTextField : public ui::UITextField {
public:
    std::string className() const override { return "UITextField"; }

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    std::shared_ptr<ui::UIView> keyboardHost_ = std::make_shared<ui::UIView>();
};

struct BeginningDateView {
    views::EnvironmentObject<BeginningDateViewModel> viewModel;
    views::Node body() const;
};

struct BeginningDateViewContainer {
    views::EnvironmentObject<BeginningDateViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
