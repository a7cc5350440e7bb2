#pragma once
// The step bar a multi-step flow puts in a navigation item's title view: "step x of y" above a
// thin progress bar. Built in code once per step; never changed afterwards.
#include <memory>

#include "platform/ui/UIControl.h"
#include "platform/ui/UIView.h"

namespace kestrova {

class NavigationStepView : public ui::UIView {
public:
    struct ViewModel {
        int currentStep = 1;  // counted from 1
        int totalStep = 1;
    };

private:
    struct Token {};

public:
    // Lays the caption and the bar out at once; use `make`, which adds the subviews.
    NavigationStepView(Token, ViewModel viewModel);
    static std::shared_ptr<NavigationStepView> make(ViewModel viewModel);
    std::string className() const override { return "NavigationStepView"; }

    const std::shared_ptr<ui::UILabel> titleLabel;
    const std::shared_ptr<ui::UIProgressView> progressView;
    const ViewModel viewModel;

    // The bar's fill: current over total, kept between 0 and 1; a flow without steps shows an
    // empty bar.
    static double progress(const ViewModel& viewModel);

private:
    void setUpLayout();
};

}  // namespace kestrova
