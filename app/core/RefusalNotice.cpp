#include "app/core/RefusalNotice.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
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
    // Each notice up, with how many it tells (those of the same text folded into it).
    struct Up {
        std::weak_ptr<ui::UIAlertController> alert;
        int tells = 1;
    };
    std::map<std::string, Up> up;
    struct Waiting {
        std::string key;
        std::string owner;
        int tells = 1;
    };
    std::vector<Waiting> waiting;  // in the order told
    bool held = false;
};

// The notices whose words tell of one change, and the words of the same notice for two or more:
// once a second notice of the same text folds into one, it says "your changes", not "your change".
const char* severalOf(const std::string& key) {
    static const std::map<std::string, const char*> several{
        {"job_actions_may_not_be_saved_message", "job_actions_may_not_be_saved_several_message"},
        {"job_actions_may_not_be_saved_after_read_message", "job_actions_may_not_be_saved_after_read_several_message"},
        {"job_actions_not_made_message", "job_actions_not_made_several_message"},
        {"profile_changes_may_not_be_saved_message", "profile_changes_may_not_be_saved_several_message"},
        {"profile_changes_may_not_be_saved_after_read_message", "profile_changes_may_not_be_saved_after_read_several_message"},
        {"shortlist_answer_may_not_be_sent_message", "shortlist_answer_may_not_be_sent_several_message"},
        {"shortlist_answer_may_not_be_sent_after_read_message", "shortlist_answer_may_not_be_sent_after_read_several_message"},
        {"changes_may_not_be_saved_message", "changes_may_not_be_saved_several_message"},
        {"changes_may_not_be_saved_after_read_message", "changes_may_not_be_saved_after_read_several_message"},
        {"refused_job_save_message", "refused_job_save_several_message"},
        {"refused_job_unsave_message", "refused_job_unsave_several_message"},
        {"refused_job_dismiss_message", "refused_job_dismiss_several_message"},
        {"refused_shortlist_answer_message", "refused_shortlist_answer_several_message"},
        {"refused_experience_message", "refused_experience_several_message"},
        {"refused_experience_deletion_message", "refused_experience_deletion_several_message"},
    };
    const auto found = several.find(key);
    return found == several.end() ? nullptr : found->second;
}

// The text of a notice that tells `tells` of the same kind.
std::string noticeText(const std::string& key, int tells) {
    const char* several = tells > 1 ? severalOf(key) : nullptr;
    return localized(several ? several : key);
}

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

namespace {

void show(const std::string& key, const std::string& owner, int tells) {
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
    // One of the same text is up or waits: it tells this one too, and says how many it tells.
    if (const auto found = notices.up.find(key); found != notices.up.end()) {
        if (const auto up = found->second.alert.lock(); up && ui::isShownOrWaiting(*up)) {
            found->second.tells += tells;
            up->message = noticeText(key, found->second.tells);
            logNotice(owner, "Notice folded into the one up", key);
            return;
        }
    }
    if (const auto waiting = std::find_if(notices.waiting.begin(), notices.waiting.end(),
                                          [&](const auto& waiting) { return waiting.key == key; });
        waiting != notices.waiting.end()) {
        waiting->tells += tells;
        logNotice(owner, "Notice folded into the one waiting", key);
        return;
    }
    if (notices.held) {
        notices.waiting.push_back({key, owner, tells});
        logNotice(owner, "Notice waits for the logout to end", key);
        return;
    }
    if (const auto question = questionNothingCovers(*root)) {
        // Shown right after its answer, over what that answer leaves up.
        notices.waiting.push_back({key, owner, tells});
        logNotice(owner, "Notice waits for the question up", key);
        auto previous = std::move(question->afterAnswer);
        question->afterAnswer = [previous = std::move(previous)] {
            if (previous) previous();
            showWaitingNotices();
        };
        return;
    }
    auto alert = ui::UIAlertController::make("", noticeText(key, tells), ui::UIAlertController::Style::alert);
    alert->addAction(
        ui::UIAlertAction::make(localized("ok_button_title"), ui::UIAlertAction::Style::defaultStyle, nullptr));
    // Hers whatever screen she is on: no link or return to the root takes it away unanswered.
    alert->belongsToNoScreen = true;
    if (presentOnTop(*root, alert, owner)) notices.up[key] = {alert, tells};
}

}  // namespace

void showNoticeWhereSheIs(const std::string& key, const std::string& owner) { show(key, owner, 1); }

void holdNotices(bool held) {
    board().held = held;
    if (!held) showWaitingNotices();
}

void showWaitingNotices() {
    if (board().held) return;
    auto waiting = std::exchange(board().waiting, {});
    for (const auto& notice : waiting) show(notice.key, notice.owner, notice.tells);
}

}  // namespace kestrova
