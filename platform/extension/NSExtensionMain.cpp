#include "platform/extension/NSExtensionMain.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

namespace extension {

namespace {

constexpr const char* kExtensionSceneConfiguration = "Extension Configuration";

class ExtensionApplicationDelegate : public ui::UIApplicationDelegate {
public:
    ui::UISceneConfiguration configurationForConnecting(ui::UIApplication&, const ui::UISceneSession& session) override {
        return {kExtensionSceneConfiguration, session.role};
    }
};

// Puts the principal controller in the scene's window once the scene connects.
class ExtensionSceneDelegate : public ui::UISceneDelegate {
public:
    ExtensionSceneDelegate(std::function<std::shared_ptr<ui::UIViewController>()> makePrincipal,
                           std::shared_ptr<NSExtensionContext> context)
        : makePrincipal_(std::move(makePrincipal)), context_(std::move(context)) {}

    void sceneWillConnectTo(ui::UIScene& scene, const ui::UISceneSession&, const ui::UISceneConnectionOptions&) override {
        auto windowScene = std::dynamic_pointer_cast<ui::UIWindowScene>(scene.shared_from_this());
        window_ = ui::UIWindow::make(windowScene);
        auto principal = makePrincipal_ ? makePrincipal_() : nullptr;
        if (!principal) return;
        attachExtensionContext(principal, context_);
        window_->setRootViewController(principal);
        window_->makeKeyAndVisible();
    }

    void sceneDidDisconnect(ui::UIScene&) override {
        if (auto root = window_ ? window_->rootViewController() : nullptr) detachExtensionContext(*root);
    }

private:
    std::function<std::shared_ptr<ui::UIViewController>()> makePrincipal_;
    std::shared_ptr<NSExtensionContext> context_;
    std::shared_ptr<ui::UIWindow> window_;
};

}  // namespace

int NSExtensionMain(int argc, char** argv, NSExtensionMainArguments arguments) {
    auto context = std::make_shared<NSExtensionContext>(std::move(arguments.inputItems), std::move(arguments.requestDidEnd));
    ui::UIApplicationMainArguments application;
    application.makeDelegate = [] { return std::make_shared<ExtensionApplicationDelegate>(); };
    application.sceneDelegates[kExtensionSceneConfiguration] = [makePrincipal = std::move(arguments.makePrincipal),
                                                                context] {
        return std::make_shared<ExtensionSceneDelegate>(makePrincipal, context);
    };
    application.runLoop = std::move(arguments.runLoop);
    return ui::UIApplicationMain(argc, argv, std::move(application));
}

}  // namespace extension
