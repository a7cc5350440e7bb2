/*
 * Turns a tap on either share button into a tracked share and a system share sheet. `body` gives
 * the representable a coordinator built on the view model, and `makeUIView` builds the UIKit
 * button and connects it through `wire`. On a tap the coordinator records the share, sets up the
 * sheet for the device, finds the key window's root controller and presents from there. The filled
 * button handles its own pressed colour and image placement.
 */
#include "app/ui/ShareButton.h"

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/Presentation.h"
#include "app/ui/ActivityViewModel.h"
#include "clients/Localization/Localization.h"
#include "monitoring/Monitoring.h"
#include "platform/lumaform/Design.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UIApplication.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {
// The pressed colour of the filled button.
const ui::UIColor kPressedGreen{"pressed green", 0.27, 0.71, 0.23, 1.0};

// Shared by both buttons, whatever their class. The closure is stored in the button, so a strong
// capture of the button would form a cycle and keep it alive.
template <class Button>
void wire(const std::shared_ptr<Button>& button, const std::shared_ptr<ActivityCoordinator>& coordinator) {
    std::weak_ptr<ui::UIView> weakButton = button;
    std::weak_ptr<ActivityCoordinator> weakCoordinator = coordinator;
    button->addTarget(
        coordinator,
        [weakButton, weakCoordinator](ui::UIControl&) {
            // Nothing happens once the coordinator is gone. The button is locked separately and
            // may arrive as null.
            if (auto c = weakCoordinator.lock()) c->didTapOnShareButton(weakButton.lock());
        },
        ui::UIControlEvents::touchUpInside);
}
}  // namespace

void ActivityCoordinator::didTapOnShareButton(const std::shared_ptr<ui::UIView>& sender) {
    // Recorded on every tap, before and whether or not the sheet can be shown.
    viewModel->trackShare();

    // The cast decides the type stored in the `std::any`: reading it back needs exactly a shared
    // pointer to `UIActivityItemSource`, not one to the view model's class.
    auto sheet = std::make_shared<ui::UIActivityViewController>(
        std::vector<std::any>{std::static_pointer_cast<ui::UIActivityItemSource>(viewModel)});
    sheet->excludedActivityTypes = viewModel->excludedActivityTypes();
    switch (ui::UIDevice::current().userInterfaceIdiom) {
        case ui::UIUserInterfaceIdiom::pad:
            // The style comes before the popover controller is asked for, because UIKit ties that
            // controller to the popover style.
            sheet->modalPresentationStyle = ui::UIModalPresentationStyle::popover;
            if (auto popover = sheet->popoverPresentationController()) popover->sourceView = sender;
            break;
        case ui::UIUserInterfaceIdiom::phone:
            sheet->modalPresentationStyle = ui::UIModalPresentationStyle::pageSheet;
            break;
        default:
            sheet->modalPresentationStyle = ui::UIModalPresentationStyle::automatic;
            break;
    }

    // Stays null when there is no key window or when the key window has no root controller; both
    // cases end in the logged error below.
    std::shared_ptr<ui::UIViewController> root;
    for (auto& window : ui::UIApplication::shared().windows()) {
        if (window->isKeyWindow()) {
            root = window->rootViewController();
            break;
        }
    }
    if (!root) {
        const auto& monitoring = AppEnvironment::current().monitoring;
        monitoring->logger.error("Fail to present UIActivityViewController");
        return;
    }
    presentOnTop(*root, sheet, "ActivityCoordinator");
}

PrimaryStyleButton::PrimaryStyleButton() : ui::UIButton(ui::UIButtonType::custom) {
    backgroundColor = lumaform::uiColor(0);
    setTitleColor(ui::UIColor::white(), ui::UIControlState::normal);
    tintColor = ui::UIColor::white();
    // Only the weight and size are taken from the design font; the title uses the scaled font made
    // from them.
    const auto font = lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2));
    titleFont = lumaform::scaledFont(lumaform::FontWeight(font.weight), font.size).description();
    clipsToBounds = true;
    cornerRadius = lumaform::LumaformConstant::cornerRadius;
    // The image keeps its look while the button is pressed (no dimming on highlight).
}

// Both states set the colour explicitly, so releasing the button restores the normal fill.
void PrimaryStyleButton::setHighlighted(bool highlighted) {
    isHighlighted = highlighted;
    backgroundColor = highlighted ? kPressedGreen : lumaform::uiColor(0);
}

void PrimaryStyleButton::layoutSubviews() {
    // The base layout runs first because the code below reads the frames of the image and the
    // title.
    ui::UIButton::layoutSubviews();
    const double padding = lumaform::LumaformConstant::defaultPadding;
    auto image = imageView();
    auto title = titleLabel();
    if (image && title) {
        // Swaps the usual order of image and title. With an image 28 wide and a title 60 wide, the
        // title's insets of -28 and 28 slide it left into the image's place, while the image's
        // left inset of padding + 60 and right inset of -60 carry it past the title.
        const double w = image->frame.width(), t = title->frame.width();
        titleEdgeInsets = {0, -w, 0, w};
        imageEdgeInsets = {0, padding + t, 0, -t};
    }
    // The right side gets double padding to make room for the gap opened between title and image.
    contentEdgeInsets = {12, padding, 12, 2 * padding};
}

std::shared_ptr<ui::UIButton> ShareButton::makeUIView(const std::shared_ptr<ActivityCoordinator>& coordinator) {
    auto button = ui::UIButton::make();
    if (auto image = lumaform::makeUIImage(lumaform::LumaformImage(100))) {
        // Template rendering discards the image's own colours and draws it in the button's tint.
        button->setImage(image->resized(lumaform::size28)->withRenderingMode(ui::UIImageRenderingMode::alwaysTemplate),
                         ui::UIControlState::normal);
    }
    button->accessibilityIdentifier = "share_button";
    button->accessibilityLabel = localized("accessibility_button_share");
    wire(button, coordinator);
    return button;
}

views::Node ShareButton::body() const {
    // Copies the shared pointer so that the factory closure doesn't depend on this struct's
    // lifetime.
    auto model = viewModel;
    // The coordinator is made once per button identity: it keeps the first view model.
    return views::ViewRepresentable<ui::UIButton, ActivityCoordinator>(
        "ShareButton", [model] { return std::make_shared<ActivityCoordinator>(model); },
        [](const std::shared_ptr<ActivityCoordinator>& c) { return makeUIView(c); });
}

std::shared_ptr<PrimaryStyleButton> ShareLinkButton::makeUIView(const std::shared_ptr<ActivityCoordinator>& coordinator) {
    auto button = std::make_shared<PrimaryStyleButton>();
    button->setTitle(localized("upload_resume_mode_view_mail_button_title"),
                     ui::UIControlState::normal);
    button->setImage(lumaform::makeUIImage(lumaform::LumaformImage(66)), ui::UIControlState::normal);
    wire(button, coordinator);
    return button;
}

views::Node ShareLinkButton::body() const {
    auto model = viewModel;
    return views::ViewRepresentable<PrimaryStyleButton, ActivityCoordinator>(
        "ShareLinkButton", [model] { return std::make_shared<ActivityCoordinator>(model); },
        [](const std::shared_ptr<ActivityCoordinator>& c) { return makeUIView(c); });
}

}  // namespace kestrova
