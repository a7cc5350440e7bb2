#pragma once
// The two share buttons of declarative screens: `ShareButton`, an icon for bars and toolbars,
// and `ShareLinkButton`, a titled filled button that shares the resume upload link. Both are
// UIKit buttons whose tap goes to an `ActivityCoordinator`, which records the share and presents
// the system share sheet.
#include <memory>

#include "platform/ui/UIControl.h"
#include "platform/views/Node.h"

namespace kestrova {

class ActivityViewModel;

class ActivityCoordinator {
public:
    explicit ActivityCoordinator(std::shared_ptr<ActivityViewModel> viewModel) : viewModel(std::move(viewModel)) {}

    std::shared_ptr<ActivityViewModel> viewModel;

    // The button's touch-up-inside action; the sender anchors the popover on a tablet.
    void didTapOnShareButton(const std::shared_ptr<ui::UIView>& sender);
};

// A filled button with its image to the right of its title; green while pressed.
class PrimaryStyleButton : public ui::UIButton {
public:
    PrimaryStyleButton();
    std::string className() const override { return "PrimaryStyleButton"; }

    // The platform's highlighted setter: the base state first, then the background colour.
    void setHighlighted(bool highlighted) override;
    void layoutSubviews() override;
};

struct ShareButton {
    std::shared_ptr<ActivityViewModel> viewModel;

    // The UIKit button of the representable, wired to the coordinator.
    static std::shared_ptr<ui::UIButton> makeUIView(const std::shared_ptr<ActivityCoordinator>& coordinator);
    views::Node body() const;
};

struct ShareLinkButton {
    std::shared_ptr<ActivityViewModel> viewModel;

    static std::shared_ptr<PrimaryStyleButton> makeUIView(const std::shared_ptr<ActivityCoordinator>& coordinator);
    views::Node body() const;
};

}  // namespace kestrova
