/*
 * Runs one extension request as a UI application that shows the principal view controller in a
 * window. NSExtensionMain settles the controller's factory, from its arguments or from the
 * registry under the name in the main bundle's Info.json, and makes the request's context. Both
 * reach the scene delegate through a factory handed to UIApplicationMain; when a scene connects,
 * that delegate makes the controller, attaches the context and shows the window. Where the
 * manifest supplies the name, registerPrincipalClass has to run before NSExtensionMain, which
 * looks the name up once at its start.
 */
#include "platform/extension/NSExtensionMain.h"

#include <iostream>
#include <map>
#include <mutex>
#include <optional>

#include "platform/foundation/Bundle.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

namespace extension {

namespace {

// Both the configuration returned to a connecting scene and the key in sceneDelegates; the two
// uses have to agree for a scene to get ExtensionSceneDelegate.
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
        // The context goes on before the controller becomes the window's root, so code that runs
        // as its view loads already finds it.
        attachExtensionContext(principal, context_);
        window_->setRootViewController(principal);
        window_->makeKeyAndVisible();
    }

    void sceneDidDisconnect(ui::UIScene&) override {
        // The window is null if no scene connected, and its root is null if no principal was made;
        // then there is nothing to detach.
        if (auto root = window_ ? window_->rootViewController() : nullptr) detachExtensionContext(*root);
    }

private:
    std::function<std::shared_ptr<ui::UIViewController>()> makePrincipal_;
    std::shared_ptr<NSExtensionContext> context_;
    std::shared_ptr<ui::UIWindow> window_;
};

std::mutex classesMutex;
// The map is built on first use, so a registration made from another source file's static
// initialiser finds it ready. Callers hold classesMutex.
std::map<std::string, PrincipalClass>& classes() {
    static std::map<std::string, PrincipalClass> registered;
    return registered;
}

// Gives nullopt at the first step that fails: no readable Info.json, no NSExtension entry, an
// entry that is not a dictionary, or a name that is missing or not a string.
std::optional<std::string> manifestPrincipalClass() {
    const auto info = foundation::Bundle::main().infoDictionary();
    if (!info) return std::nullopt;
    const auto extensionEntry = info->find("NSExtension");
    if (extensionEntry == info->end()) return std::nullopt;
    const auto* manifest = extensionEntry->second.get<foundation::PropertyListDictionary>();
    if (!manifest) return std::nullopt;
    const auto name = manifest->find("NSExtensionPrincipalClass");
    if (name == manifest->end() || !name->second.is<std::string>()) return std::nullopt;
    return *name->second.get<std::string>();
}

}  // namespace

void registerPrincipalClass(const std::string& name, PrincipalClass make) {
    std::lock_guard lock(classesMutex);
    classes()[name] = std::move(make);
}

PrincipalClass principalClassNamed(const std::string& name) {
    std::lock_guard lock(classesMutex);
    const auto it = classes().find(name);
    // Returns a copy, so the factory later runs without the registry's lock.
    return it == classes().end() ? nullptr : it->second;
}

int NSExtensionMain(int argc, char** argv, NSExtensionMainArguments arguments) {
    if (!arguments.makePrincipal) {
        const auto name = manifestPrincipalClass();
        arguments.makePrincipal = name ? principalClassNamed(*name) : nullptr;
        if (!arguments.makePrincipal) {
            std::cerr << "NSExtensionMain: no principal class "
                      << (name ? "registered under \"" + *name + "\"" : std::string("in the bundle's NSExtension entry"))
                      << "\n";
            return 1;
        }
    }
    auto context = std::make_shared<NSExtensionContext>(std::move(arguments.inputItems), std::move(arguments.requestDidEnd));
    ui::UIApplicationMainArguments application;
    application.makeDelegate = [] { return std::make_shared<ExtensionApplicationDelegate>(); };
    // Each call copies the factory but shares the one context, so the scene delegates made here
    // serve the same request.
    application.sceneDelegates[kExtensionSceneConfiguration] = [makePrincipal = std::move(arguments.makePrincipal),
                                                                context] {
        return std::make_shared<ExtensionSceneDelegate>(makePrincipal, context);
    };
    application.runLoop = std::move(arguments.runLoop);
    return ui::UIApplicationMain(argc, argv, std::move(application));
}

}  // namespace extension
