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
    logging::labelled(AppEnvironment::current().monitoring->logger, source).error(what + " refused after its screen was left", metadata);
    showNoticeWhereSheIs(messageKey, source);
}

void showNoticeWhereSheIs(const std::string& key, const std::string& owner) {
    std::shared_ptr<ui::UIViewController> root;
    if (const auto window = ui::UIApplication::shared().keyWindow()) root = window->rootViewController();
    if (!root) {
        const auto& env = AppEnvironment::current();
        if (env.monitoring.isSet() && env.monitoring->logger.isEnabled(logging::Level::error)) {
            logging::labelled(env.monitoring->logger, owner).error("No screen to show a notice on", {{"notice", key}});
        }
        return;
    }
    auto alert = ui::UIAlertController::make("", localized(key), ui::UIAlertController::Style::alert);
    alert->addAction(
        ui::UIAlertAction::make(localized("ok_button_title"), ui::UIAlertAction::Style::defaultStyle, nullptr));
    // Hers whatever screen she is on: no link or return to the root takes it away unanswered.
    alert->belongsToNoScreen = true;
    presentOnTop(*root, alert, owner);
}

}  // namespace kestrova
