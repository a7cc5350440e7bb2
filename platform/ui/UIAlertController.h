#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIViewController.h"

namespace ui {

class UIAlertAction {
public:
    enum class Style { defaultStyle, cancel, destructive };
    UIAlertAction(std::string title, Style style, std::function<void(UIAlertAction&)> handler)
        : title(std::move(title)), style(style), handler(std::move(handler)) {}
    static std::shared_ptr<UIAlertAction> make(std::string title, Style style,
                                               std::function<void(UIAlertAction&)> handler = nullptr) {
        return std::make_shared<UIAlertAction>(std::move(title), style, std::move(handler));
    }
    std::string title;
    Style style;
    std::function<void(UIAlertAction&)> handler;
    bool isEnabled = true;
    std::string accessibilityIdentifier;
};

class UIAlertController : public UIViewController {
public:
    enum class Style { actionSheet, alert };
    UIAlertController(std::string title, std::string message, Style style);
    static std::shared_ptr<UIAlertController> make(std::string title, std::string message, Style style = Style::alert) {
        return std::make_shared<UIAlertController>(std::move(title), std::move(message), style);
    }
    std::string className() const override { return "UIAlertController"; }

    std::string message;
    Style preferredStyle() const { return style_; }
    void addAction(std::shared_ptr<UIAlertAction> action) { actions_.push_back(std::move(action)); }
    const std::vector<std::shared_ptr<UIAlertAction>>& actions() const { return actions_; }
    std::shared_ptr<UIAlertAction> preferredAction;

    // An alert of the app itself rather than of one screen (the session ended): taking down what is
    // over the screens leaves it, and nothing that arrives while it is up is shown over it, since
    // its answer ends everything that would be shown under it.
    bool outlivesScreens = false;
    // A notice or question that belongs to no screen: the app's own (something the student did
    // failed once its screen was gone) or the system's (its permission prompt). Taken down with
    // everything over the screens (a link, going back to the root, a sheet closed under it), it is
    // shown again over what is up then, still waiting for its answer; its owner hears nothing, as
    // it was never answered. Unlike `outlivesScreens`, what arrives while it is up waits for its
    // answer as for a screen's alert.
    bool belongsToNoScreen = false;
    // Run once the person's choice was handled, after the action's handler: what waited for the
    // answer goes on (PresentationRule.h). Cleared as it runs.
    std::function<void()> afterAnswer;

    // The user's choice: the alert goes away first, then the action's handler runs.
    // Returns false for a disabled action or one that is not on this alert.
    bool select(const std::shared_ptr<UIAlertAction>& action);

private:
    Style style_;
    std::vector<std::shared_ptr<UIAlertAction>> actions_;
};

}  // namespace ui
