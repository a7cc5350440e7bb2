#include "app/core/RefusalNotice.h"

#include <memory>

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/Presentation.h"
#include "monitoring/Monitoring.h"
#include "platform/dispatch/MainThreadCheck.h"
#include "platform/logging/Labelled.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace kestrova {

void tellRefusalWhereSheIs(const std::string& messageKey, const std::string& source, const std::string& what,
                           logging::Metadata metadata) {
    dispatch::requireMainThread("tellRefusalWhereSheIs");
    const auto logger = logging::labelled(AppEnvironment::current().monitoring->logger, source);
    logger.error(what + " refused after its screen was left", metadata);
    std::shared_ptr<ui::UIViewController> root;
    for (const auto& window : ui::UIApplication::shared().windows()) {
        if (window->isKeyWindow()) root = window->rootViewController();
    }
    if (!root) {
        logger.error("No screen to tell the refusal on", {{"what", what}});
        return;
    }
    auto alert = ui::UIAlertController::make("", localized(messageKey), ui::UIAlertController::Style::alert);
    alert->addAction(
        ui::UIAlertAction::make(localized("ok_button_title"), ui::UIAlertAction::Style::defaultStyle, nullptr));
    // Hers whatever screen she is on: no link or return to the root takes it away unanswered.
    alert->belongsToNoScreen = true;
    presentOnTop(*root, alert, source);
}

}  // namespace kestrova
