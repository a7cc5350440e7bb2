#pragma once
// A view controller that hosts a declarative view.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIViewController.h"
#include "platform/views/Host.h"

namespace views {

class UIHostingController : public ui::UIViewController {
public:
    explicit UIHostingController(Node rootView);
    ~UIHostingController() override;
    static std::shared_ptr<UIHostingController> make(Node rootView);

    std::string className() const override { return "UIHostingController"; }

    void setRootView(Node rootView);
    const Node& rootView() const { return host_->root(); }
    const std::shared_ptr<Host>& host() const { return host_; }

    // The hosted screen handles the keyboard itself: the hosting view no longer moves up. The
    // view (loaded if needed) is switched to the class "<its class>_IgnoresKeyboard", made and
    // registered once per view class for the life of the process and reused after.
    void disableKeyboardAvoidance();
    // The "_IgnoresKeyboard" classes registered so far, in order of registration.
    static std::vector<std::string> keyboardIgnoringClasses();
    bool isKeyboardAvoidanceDisabled() const { return keyboardAvoidanceDisabled_; }

    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Set by a view that presented this controller: closing from the content goes through it.
    std::function<void()> dismissHandler;
    // The content's presentation mode asks to go: dismiss if presented, else pop.
    void dismissFromContent();

private:
    std::shared_ptr<Host> host_;
    bool keyboardAvoidanceDisabled_ = false;
};

}  // namespace views
