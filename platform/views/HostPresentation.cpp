// The host's presentations: the alerts, sheets and full-screen covers its tree asks for, presented
// over the top-most screen above its controller (ui::presentOverTopMost, as the app's own
// presentations are; asked while an alert waits for its answer, they wait for it too) and closed
// when the tree no longer asks, when the person closes them, or when they are taken down with what
// they were shown over (ui::takeDown, which tells this host; an alert's cancel button is its answer).
#include <set>

#include "platform/ui/PresentationRule.h"
#include "platform/ui/SystemTexts.h"
#include "platform/ui/UIAlertController.h"
#include "platform/views/Host.h"
#include "platform/views/HostSupport.h"
#include "platform/views/HostingController.h"
#include "platform/views/Localizer.h"

namespace views {

struct Host::Presented {
    std::shared_ptr<ui::UIViewController> controller;
    std::shared_ptr<UIHostingController> hosting;
    std::shared_ptr<ui::UIAdaptivePresentationControllerDelegate> delegate;
    PresentationSpec desc;
    bool closed = false;
};

namespace {
class SwipeObserver : public ui::UIAdaptivePresentationControllerDelegate {
public:
    explicit SwipeObserver(std::function<void()> onDismiss) : onDismiss_(std::move(onDismiss)) {}
    void presentationControllerDidDismiss(ui::UIPresentationController&) override {
        if (onDismiss_) onDismiss_();
    }

private:
    std::function<void()> onDismiss_;
};
}  // namespace

Host::~Host() {
    for (auto& [key, p] : presented_) {
        if (p->hosting) p->hosting->dismissHandler = nullptr;
        // Still waiting for an alert's answer: the screen that asked for it is gone, so it never shows.
        if (!p->controller->presentingViewController()) ui::takeDown(*p->controller, false);
    }
}

void Host::present(const std::string& key, const PresentationSpec& desc, const EnvironmentValues& env) {
    if (!controller_) return;
    auto entry = std::make_shared<Presented>();
    entry->desc = desc;
    std::weak_ptr<Host> weak = weak_from_this();
    if (desc.kind == PresentationSpec::Kind::alert) {
        auto content = desc.alert();
        auto text = [verbatim = content.verbatim](const std::string& t) { return verbatim ? t : localized(t); };
        auto alert = ui::UIAlertController::make(text(content.title), text(content.message));
        auto buttons = content.buttons;
        if (buttons.empty()) buttons.push_back(AlertButton::defaultButton({}));
        // A button without a title is the system's own, which no table of the app names.
        auto title = [&](const AlertButton& button) {
            if (!button.title.empty()) return text(button.title);
            return ui::systemText(button.role == AlertButton::Role::cancel ? "Cancel" : "OK");
        };
        for (auto& button : buttons) {
            auto style = button.role == AlertButton::Role::cancel        ? ui::UIAlertAction::Style::cancel
                         : button.role == AlertButton::Role::destructive ? ui::UIAlertAction::Style::destructive
                                                                         : ui::UIAlertAction::Style::defaultStyle;
            auto action = button.action;
            alert->addAction(ui::UIAlertAction::make(title(button), style, [weak, key, action](ui::UIAlertAction&) {
                if (auto host = weak.lock()) host->closePresentation(key, false);
                if (action) action();
            }));
        }
        entry->controller = alert;
    } else {
        auto hosting = UIHostingController::make(desc.content());
        auto childEnv = env;
        childEnv.presentationMode = {};
        hosting->host()->environment() = childEnv;
        hosting->modalPresentationStyle = desc.kind == PresentationSpec::Kind::sheet ? ui::UIModalPresentationStyle::pageSheet
                                                                                     : ui::UIModalPresentationStyle::fullScreen;
        hosting->dismissHandler = [weak, key] {
            if (auto host = weak.lock()) host->closePresentation(key, true);
        };
        entry->hosting = hosting;
        entry->controller = hosting;
    }
    // A sheet pulled down by the person, or either taken down unanswered with what it was shown
    // over (a link, a logout): closed here too, its flag cleared.
    entry->delegate = std::make_shared<SwipeObserver>([weak, key] {
        if (auto host = weak.lock()) host->closePresentation(key, false);
    });
    entry->controller->presentationController()->delegate = entry->delegate;
    presented_[key] = entry;
    // Over whatever is up already (a browser, another sheet), or once the alert up is answered:
    // asked of the screen under it, the platform would drop it and the flag would stay set with
    // nothing on screen.
    if (!ui::presentOverTopMost(*controller_, entry->controller, true)) {
        // Still asked for: the next update presents it.
        presented_.erase(key);
        if (entry->hosting) entry->hosting->dismissHandler = nullptr;
    }
}

void Host::closePresentation(const std::string& key, bool dismissController) {
    auto it = presented_.find(key);
    if (it == presented_.end()) return;
    auto entry = it->second;
    presented_.erase(it);
    if (entry->closed) return;
    entry->closed = true;
    if (entry->hosting) entry->hosting->dismissHandler = nullptr;
    if (dismissController) ui::takeDown(*entry->controller, true);
    if (entry->desc.markDismissed && entry->desc.isPresented && entry->desc.isPresented()) entry->desc.markDismissed();
    if (entry->desc.onDismiss) entry->desc.onDismiss();
}

void Host::updatePresentations() {
    struct Wanted {
        std::string key;
        PresentationSpec desc;
        std::string identity;
    };
    std::vector<Wanted> wanted;
    std::set<std::string> keys;
    auto collect = [&](const Node& n) {
        const auto& d = n.data();
        for (size_t k = 0; k < d.presentations.size(); ++k) {
            std::string key = d.identity + "#p" + std::to_string(k);
            keys.insert(key);
            wanted.push_back({key, d.presentations[k], d.identity});
        }
    };
    detail::walk(tree_, collect);
    // A bar item presents as well (a help button's mail composer or alert).
    for (auto& entry : toolbar_) detail::walk(entry.node, collect);
    std::vector<std::string> stale;
    for (auto& [key, entry] : presented_) {
        if (!keys.count(key)) stale.push_back(key);
    }
    for (auto& key : stale) closePresentation(key, true);
    for (auto& w : wanted) {
        bool want = w.desc.isPresented && w.desc.isPresented();
        auto it = presented_.find(w.key);
        if (want && it == presented_.end()) {
            auto envIt = nodeEnvironments_.find(w.identity);
            present(w.key, w.desc, envIt != nodeEnvironments_.end() ? *envIt->second : environment_);
        } else if (want && it != presented_.end()) {
            auto entry = it->second;
            entry->desc = w.desc;
            if (entry->hosting) entry->hosting->setRootView(w.desc.content());
        } else if (!want && it != presented_.end()) {
            closePresentation(w.key, true);
        }
    }
}

}  // namespace views
