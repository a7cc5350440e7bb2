#include "platform/ui/PresentationRule.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/SystemControllers.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIViewController.h"

namespace ui {

namespace {

// A presentation asked for while a question was up: shown once it is answered.
struct Waiting {
    std::weak_ptr<UIAlertController> question;
    std::weak_ptr<UIViewController> from;
    std::shared_ptr<UIViewController> controller;
    bool animated = true;
    std::function<void()> shown;
};

// Read and written on the main queue only, as every presentation is.
std::vector<Waiting>& waitingList() {
    static std::vector<Waiting> list;
    return list;
}

// The root of `controller`'s containers: the one that presents, and is presented, on their behalf.
std::shared_ptr<UIViewController> containersRoot(UIViewController& controller) {
    auto node = controller.shared_from_this();
    while (auto parent = node->parent()) node = parent;
    return node;
}

// What is presented over `base`, lowest first.
std::vector<std::shared_ptr<UIViewController>> presentedOver(UIViewController& base) {
    std::vector<std::shared_ptr<UIViewController>> chain;
    for (auto above = base.presentedViewController(); above; above = above->presentedViewController()) {
        chain.push_back(above);
    }
    return chain;
}

std::shared_ptr<UIAlertController> asQuestion(const std::shared_ptr<UIViewController>& controller) {
    return std::dynamic_pointer_cast<UIAlertController>(controller);
}

bool outlivesScreens(const std::shared_ptr<UIViewController>& controller) {
    const auto alert = asQuestion(controller);
    return alert && alert->outlivesScreens;
}

bool belongsToNoScreen(const std::shared_ptr<UIViewController>& controller) {
    const auto alert = asQuestion(controller);
    return alert && alert->belongsToNoScreen;
}

void tellOwnersTopMostFirst(const std::vector<std::shared_ptr<UIViewController>>& chain) {
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) tellOwnerOfDismissal(**it);
}

// Takes the notices that belong to no screen out of `chain`, in the order they were shown.
std::vector<std::shared_ptr<UIViewController>> takeNoticesOut(std::vector<std::shared_ptr<UIViewController>>& chain) {
    std::vector<std::shared_ptr<UIViewController>> notices;
    std::erase_if(chain, [&](const std::shared_ptr<UIViewController>& controller) {
        if (!belongsToNoScreen(controller)) return false;
        notices.push_back(controller);
        return true;
    });
    return notices;
}

// A notice that belongs to no screen, taken down with the screens' presentations: up again over
// what is up now (or waiting for the answer of what is up). One that can no longer be shown (the
// expired session's alert is up) is told to its owner.
void showAgain(UIViewController& from, const std::shared_ptr<UIViewController>& notice) {
    if (!presentOverTopMost(from, notice, false)) tellOwnerOfDismissal(*notice);
}

// Shown again from where it was asked, over whatever is top-most now; its owner hears it go when it
// can no longer be shown.
void presentAgain(Waiting& waiting) {
    const auto from = waiting.from.lock();
    if (from && presentOverTopMost(*from, waiting.controller, waiting.animated, std::move(waiting.shown))) return;
    tellOwnerOfDismissal(*waiting.controller);
}

// What waited for `question` (or for a question that went without a word) goes on, in the order asked.
void goOnAfter(const UIAlertController* question) {
    auto& list = waitingList();
    std::vector<Waiting> next;
    for (auto it = list.begin(); it != list.end();) {
        const auto asked = it->question.lock();
        if (!asked || asked.get() == question) {
            next.push_back(std::move(*it));
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& waiting : next) presentAgain(waiting);
}

void waitForAnswer(const std::shared_ptr<UIAlertController>& question, UIViewController& from,
                   const std::shared_ptr<UIViewController>& controller, bool animated, std::function<void()> shown) {
    waitingList().push_back({question, from.weak_from_this(), controller, animated, std::move(shown)});
    std::weak_ptr<UIAlertController> asked = question;
    question->afterAnswer = [asked] {
        if (auto answered = asked.lock()) goOnAfter(answered.get());
    };
}

// Drops `controller` from what waits; true when it waited.
bool stopWaiting(const UIViewController& controller) {
    auto& list = waitingList();
    const auto before = list.size();
    std::erase_if(list, [&](const Waiting& waiting) { return waiting.controller.get() == &controller; });
    return list.size() != before;
}

}  // namespace

std::shared_ptr<UIViewController> topMostPresenter(UIViewController& from) {
    auto presenter = containersRoot(from);
    while (auto above = presenter->presentedViewController()) presenter = above;
    return presenter;
}

bool presentOverTopMost(UIViewController& from, const std::shared_ptr<UIViewController>& controller, bool animated,
                        std::function<void()> shown) {
    if (!controller || isShownOrWaiting(*controller)) return false;
    const auto presenter = topMostPresenter(from);
    // A controller that presents (or is the presenter) is on screen already and cannot be presented again.
    if (presenter.get() == controller.get() || controller->presentedViewController()) return false;
    if (const auto question = asQuestion(presenter)) {
        if (question->outlivesScreens) return false;
        waitForAnswer(question, from, controller, animated, std::move(shown));
        return true;
    }
    presenter->present(controller, animated);
    if (controller->presentingViewController() != presenter) return false;
    if (shown) shown();
    return true;
}

bool isShownOrWaiting(const UIViewController& controller) {
    if (controller.presentingViewController()) return true;
    return std::any_of(waitingList().begin(), waitingList().end(),
                       [&](const Waiting& waiting) { return waiting.controller.get() == &controller; });
}

void takeDown(UIViewController& presented, bool animated, std::function<void()> completion) {
    const auto shown = containersRoot(presented);
    const auto presenter = shown->presentingViewController();
    if (!presenter) {
        stopWaiting(*shown);
        if (completion) completion();
        return;
    }
    auto over = presentedOver(*shown);
    const auto notices = takeNoticesOut(over);
    presenter->dismiss(animated, std::move(completion));
    tellOwnersTopMostFirst(over);
    // Its own owner took the question away: what waited for it goes on as after an answer.
    over.insert(over.begin(), shown);
    for (const auto& went : over) {
        if (const auto question = asQuestion(went)) {
            question->afterAnswer = nullptr;
            goOnAfter(question.get());
        }
    }
    for (const auto& notice : notices) showAgain(*presenter, notice);
}

void takeDownAllOver(UIViewController& root, bool animated, OutlivingAlerts alerts) {
    auto base = containersRoot(root);
    auto chain = presentedOver(*base);
    if (alerts == OutlivingAlerts::stay) {
        // Only what is over the top-most such alert goes: taking down what it was shown over would take it too.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if (!outlivesScreens(*it)) continue;
            base = *it;
            chain.erase(chain.begin(), it.base());
            break;
        }
    }
    // What waited to be shown was asked of the screens that go: it goes with them.
    auto waited = std::exchange(waitingList(), {});
    for (const auto& went : chain) {
        if (const auto question = asQuestion(went)) question->afterAnswer = nullptr;
    }
    // The notices that belong to no screen come back once the screens' presentations are down,
    // unless the session ends with them.
    const auto notices = alerts == OutlivingAlerts::stay ? takeNoticesOut(chain) : decltype(chain){};
    const bool anyDown = !chain.empty() || !notices.empty();
    if (anyDown) base->dismiss(animated);
    // Once all are down: an owner that closes its flow finds nothing left to take down.
    if (!chain.empty()) tellOwnersTopMostFirst(chain);
    for (const auto& notice : notices) showAgain(*base, notice);
    for (auto& waiting : waited) {
        if (alerts == OutlivingAlerts::stay &&
            (outlivesScreens(waiting.controller) || belongsToNoScreen(waiting.controller))) {
            presentAgain(waiting);
        } else {
            tellOwnerOfDismissal(*waiting.controller);
        }
    }
}

void tellOwnerOfDismissal(UIViewController& controller) {
    if (auto* browser = dynamic_cast<SFSafariViewController*>(&controller)) {
        if (auto delegate = browser->delegate.lock()) delegate->safariViewControllerDidFinish(*browser);
        return;
    }
    if (auto* composer = dynamic_cast<MFMailComposeViewController*>(&controller)) {
        if (auto delegate = composer->mailComposeDelegate.lock()) {
            delegate->mailComposeControllerDidFinish(*composer, MFMailComposeResult::cancelled, std::nullopt);
        }
        return;
    }
    if (auto* alert = dynamic_cast<UIAlertController*>(&controller)) {
        // The question went unanswered: its asker hears the answer that changes nothing.
        const auto& actions = alert->actions();
        const auto cancel = std::find_if(actions.begin(), actions.end(), [](const auto& action) {
            return action->style == UIAlertAction::Style::cancel;
        });
        if (cancel != actions.end()) {
            const auto action = *cancel;
            if (action->handler) action->handler(*action);
            return;
        }
    }
    const auto presentation = controller.presentationController();
    if (auto delegate = presentation->delegate.lock()) delegate->presentationControllerDidDismiss(*presentation);
}

}  // namespace ui
