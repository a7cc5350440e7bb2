#include "app/core/RefusalNotice.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/Presentation.h"
#include "monitoring/Monitoring.h"
#include "platform/logging/Labelled.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/PresentationRule.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace kestrova {

namespace {

// The app's notices where she is, by text key: the one up (or waiting for a screen's question), and
// those waiting for a question nothing may cover to be answered. Main queue only.
struct NoticeBoard {
    std::map<std::string, std::weak_ptr<ui::UIAlertController>> up;
    std::vector<std::pair<std::string, std::string>> waiting;  // key, owner; in the order told
    bool held = false;
};

NoticeBoard& board() {
    static NoticeBoard notices;
    return notices;
}

void logNotice(const std::string& owner, const std::string& message, const std::string& key) {
    const auto& env = AppEnvironment::current();
    if (env.monitoring.isSet() && env.monitoring->logger.isEnabled(logging::Level::notice)) {
        logging::labelled(env.monitoring->logger, owner).notice(message, {{"notice", key}});
    }
}

// The question up that nothing may be shown over (its answer ends what it was shown over).
std::shared_ptr<ui::UIAlertController> questionNothingCovers(ui::UIViewController& root) {
    auto alert = std::dynamic_pointer_cast<ui::UIAlertController>(ui::topMostPresenter(root));
    return alert && alert->outlivesScreens ? alert : nullptr;
}

}  // namespace

bool aQuestionNothingCoversIsUp() {
    const auto window = ui::UIApplication::shared().keyWindow();
    const auto root = window ? window->rootViewController() : nullptr;
    return root && questionNothingCovers(*root) != nullptr;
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
    auto& notices = board();
    // One of the same text is up or waits: it tells this one too.
    if (const auto up = notices.up[key].lock(); up && ui::isShownOrWaiting(*up)) {
        logNotice(owner, "Notice folded into the one up", key);
        return;
    }
    if (std::any_of(notices.waiting.begin(), notices.waiting.end(), [&](const auto& waiting) { return waiting.first == key; })) {
        logNotice(owner, "Notice folded into the one waiting", key);
        return;
    }
    if (notices.held) {
        notices.waiting.emplace_back(key, owner);
        logNotice(owner, "Notice waits for the logout to end", key);
        return;
    }
    if (const auto question = questionNothingCovers(*root)) {
        // Shown right after its answer, over what that answer leaves up.
        notices.waiting.emplace_back(key, owner);
        logNotice(owner, "Notice waits for the question up", key);
        auto previous = std::move(question->afterAnswer);
        question->afterAnswer = [previous = std::move(previous)] {
            if (previous) previous();
            showWaitingNotices();
        };
        return;
    }
    auto alert = ui::UIAlertController::make("", localized(key), ui::UIAlertController::Style::alert);
    alert->addAction(
        ui::UIAlertAction::make(localized("ok_button_title"), ui::UIAlertAction::Style::defaultStyle, nullptr));
    // Hers whatever screen she is on: no link or return to the root takes it away unanswered.
    alert->belongsToNoScreen = true;
    if (presentOnTop(*root, alert, owner)) notices.up[key] = alert;
}

void holdNotices(bool held) {
    board().held = held;
    if (!held) showWaitingNotices();
}

void showWaitingNotices() {
    if (board().held) return;
    auto waiting = std::exchange(board().waiting, {});
    for (const auto& [key, owner] : waiting) showNoticeWhereSheIs(key, owner);
}

}  // namespace kestrova
