#include "app/apply/ApplyScreens.h"

#include "app/apply/ApplicationCongratulationView.h"
#include "app/apply/FastApplyWithCoverLetterView.h"
#include "app/apply/FastApplyWithTextView.h"
#include "app/apply/TwoClicksApplyView.h"
#include "platform/lumaform/HostingScreenController.h"

namespace kestrova {

std::shared_ptr<lumaform::HostingScreenController> makeTwoClicksApplyScreen(std::shared_ptr<TwoClicksApplyViewModel> model) {
    auto screen = lumaform::HostingScreenController::make(views::Node(TwoClicksApplyViewContainer{}).environmentObject(model));
    screen->disableKeyboardAvoidance();
    return screen;
}

std::shared_ptr<lumaform::HostingScreenController> makeFastApplyWithCoverLetterScreen(
    std::shared_ptr<FastApplyWithCoverLetterViewModel> model) {
    auto screen = lumaform::HostingScreenController::make(views::Node(FastApplyWithCoverLetterViewContainer{}).environmentObject(model));
    screen->disableKeyboardAvoidance();
    return screen;
}

std::shared_ptr<lumaform::HostingScreenController> makeFastApplyWithTextScreen(std::shared_ptr<FastApplyWithTextViewModel> model) {
    auto screen = lumaform::HostingScreenController::make(views::Node(FastApplyWithTextViewContainer{}).environmentObject(model));
    screen->disableKeyboardAvoidance();
    return screen;
}

std::shared_ptr<lumaform::HostingScreenController> makeApplicationCongratulationScreen(
    std::shared_ptr<ApplicationCongratulationViewModel> model) {
    return lumaform::HostingScreenController::make(views::Node(ApplicationCongratulationViewContainer{}).environmentObject(model));
}

}  // namespace kestrova
