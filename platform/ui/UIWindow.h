#pragma once
#include <memory>

#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"

namespace ui {

class UIWindowScene;

// The device's screen.
struct UIScreen {
    static UIScreen& main();
    CGRect bounds{{0, 0}, kDefaultScreenSize};
    double scale = 3;
};

// The device: what kind it is. A phone unless a test says otherwise.
enum class UIUserInterfaceIdiom { unspecified, phone, pad };
struct UIDevice {
    static UIDevice& current();
    UIUserInterfaceIdiom userInterfaceIdiom = UIUserInterfaceIdiom::phone;
};

class UIWindow : public UIView {
public:
    UIWindow() { frame = CGRect{{0, 0}, kDefaultScreenSize}; }
    explicit UIWindow(std::weak_ptr<UIWindowScene> scene);
    static std::shared_ptr<UIWindow> make(std::weak_ptr<UIWindowScene> scene = {});
    ~UIWindow() override;

    std::string className() const override { return "UIWindow"; }

    // The device's insets (status bar area and home indicator); a test may set others.
    UIEdgeInsets deviceSafeAreaInsets = kDefaultSafeAreaInsets;
    UIEdgeInsets safeAreaInsets() const override { return deviceSafeAreaInsets; }

    // Replacing the root of a visible window makes the old one disappear and the new one appear;
    // the root's view fills the window.
    void setRootViewController(std::shared_ptr<UIViewController> controller);
    std::shared_ptr<UIViewController> rootViewController() const { return root_; }

    void makeKeyAndVisible();
    bool isKeyWindow() const;
    std::shared_ptr<UIWindowScene> windowScene() const { return scene_.lock(); }

    // The controller on top: the root, then whatever is presented over it, last first.
    std::shared_ptr<UIViewController> topViewController() const;

    UIUserInterfaceStyle overrideUserInterfaceStyle = UIUserInterfaceStyle::unspecified;

private:
    void installRootView();
    std::weak_ptr<UIWindowScene> scene_;
    std::shared_ptr<UIViewController> root_;
};

}  // namespace ui
