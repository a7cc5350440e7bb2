#pragma once
// A navigation stack: push, pop, replace; the delegate hears will-show and did-show while
// the transition coordinator names the controller being left.
#include <memory>
#include <vector>

#include "platform/ui/UIViewController.h"

namespace ui {

class UINavigationController;

class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;
    virtual void navigationControllerWillShow(UINavigationController&, const std::shared_ptr<UIViewController>&,
                                              bool /*animated*/) {}
    virtual void navigationControllerDidShow(UINavigationController&, const std::shared_ptr<UIViewController>&,
                                             bool /*animated*/) {}
};

// The bar's look as screens set it; nothing is drawn.
struct UINavigationBarAppearance {
    std::optional<UIColor> backgroundColor;
    std::optional<UIColor> titleColor;
    std::string titleTypography;
    bool transparentBackground = false;
    bool hidesShadow = false;
    std::optional<UIColor> shadowColor;
    TextAttributes titleTextAttributes;
    TextAttributes largeTitleTextAttributes;
};

// What `UINavigationBar::appearance()` records for every bar of the app: bars created later
// start from it.
struct UINavigationBarAppearanceProxy {
    std::optional<UINavigationBarAppearance> standardAppearance;
    std::optional<UINavigationBarAppearance> scrollEdgeAppearance;
    std::optional<UINavigationBarAppearance> compactAppearance;
    std::optional<UIColor> barTintColor;
    std::optional<UIColor> tintColor;
    std::optional<UIColor> backgroundColor;
    TextAttributes titleTextAttributes;
    TextAttributes largeTitleTextAttributes;
    std::optional<std::string> shadowImage;  // an image name; "" for none
    std::optional<bool> isTranslucent;
};

class UINavigationBar : public UIView {
public:
    UINavigationBar();
    std::string className() const override { return "UINavigationBar"; }
    // The global proxy; test isolation resets it.
    static UINavigationBarAppearanceProxy& appearance();
    static void resetAppearance() { appearance() = {}; }

    bool prefersLargeTitles = false;
    bool isTranslucent = true;
    std::optional<UIColor> barTintColor;
    TextAttributes titleTextAttributes;
    TextAttributes largeTitleTextAttributes;
    std::optional<std::string> shadowImage;
    std::optional<UINavigationBarAppearance> standardAppearance;
    std::optional<UINavigationBarAppearance> scrollEdgeAppearance;
    std::optional<UINavigationBarAppearance> compactAppearance;
};

class UINavigationController : public UIViewController {
public:
    UINavigationController();
    explicit UINavigationController(std::shared_ptr<UIViewController> root);
    static std::shared_ptr<UINavigationController> make(std::shared_ptr<UIViewController> root = nullptr);

    std::string className() const override { return "UINavigationController"; }

    std::vector<std::shared_ptr<UIViewController>> viewControllers() const { return stack_; }
    std::shared_ptr<UIViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
    // The controller on screen: a modal one over the stack, else the top of the stack.
    std::shared_ptr<UIViewController> visibleViewController() const;

    void pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
    std::shared_ptr<UIViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToRootViewController(bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToViewController(const std::shared_ptr<UIViewController>& target,
                                                                       bool animated);
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated);

    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);
    UINavigationBar& navigationBar() { return *bar_; }
    std::shared_ptr<UINavigationBar> navigationBarView() const { return bar_; }

    std::weak_ptr<UINavigationControllerDelegate> delegate;
    bool interactivePopGestureEnabled = true;

    // The user's edge swipe back; false when there is nothing to go back to.
    bool performBackGesture();
    // The back button of the bar; false when it is not shown.
    bool tapBackButton();
    bool showsBackButton() const;

    std::shared_ptr<UIViewControllerTransitionCoordinator> transitionCoordinator() const override {
        return transition_;
    }

    void loadView() override;

protected:
    std::vector<std::shared_ptr<UIViewController>> childrenShowing() const override;

private:
    // The top controller's view fills the container's; the one it replaces leaves.
    void showTopView(const std::shared_ptr<UIViewController>& previous);
    void transition(std::vector<std::shared_ptr<UIViewController>> newStack, bool animated, bool interactive);

    std::vector<std::shared_ptr<UIViewController>> stack_;
    std::shared_ptr<UINavigationBar> bar_;
    bool barHidden_ = false;
    std::shared_ptr<UIViewControllerTransitionCoordinator> transition_;
};

}  // namespace ui
