#pragma once
// The hosting controllers the job details flow pushes for applying: each screen's container with its
// model injected, hosted as every coordinator hosts a screen (Coordinator::host).
#include <memory>

namespace lumaform {
class HostingScreenController;
}

namespace kestrova {

class TwoClicksApplyViewModel;
class ApplicationCongratulationViewModel;
class FastApplyWithCoverLetterViewModel;
class FastApplyWithTextViewModel;

std::shared_ptr<lumaform::HostingScreenController> makeTwoClicksApplyScreen(std::shared_ptr<TwoClicksApplyViewModel> model);
std::shared_ptr<lumaform::HostingScreenController> makeFastApplyWithCoverLetterScreen(
    std::shared_ptr<FastApplyWithCoverLetterViewModel> model);
std::shared_ptr<lumaform::HostingScreenController> makeFastApplyWithTextScreen(std::shared_ptr<FastApplyWithTextViewModel> model);
std::shared_ptr<lumaform::HostingScreenController> makeApplicationCongratulationScreen(
    std::shared_ptr<ApplicationCongratulationViewModel> model);

}  // namespace kestrova
