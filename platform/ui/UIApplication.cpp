/*
 * Moves one application object through launch, activation, background and termination, and passes
 * outside events to the delegates of its scenes. Launch stores the manifest and delegate, hooks
 * the URL opener, connects a window scene and activates it. Each later transition updates the
 * application and scene states first, then tells the scene delegates, and may then post a
 * notification. The guards on state_ and inForeground_ make a repeated transition do nothing, and
 * reset drops the scenes, the delegate and the hooks.
 */
#include "platform/ui/UIApplication.h"

#include <algorithm>
#include <mutex>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/URLOpener.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/OutsideLinks.h"

namespace ui {

std::shared_ptr<UIWindow> currentKeyWindow();
void clearKeyWindow();

UIApplication& UIApplication::shared() {
    static UIApplication application;
    return application;
}

// The first window scene in connection order wins; null when none is connected.
std::shared_ptr<UIWindowScene> UIApplication::windowScene() const {
    for (auto& s : scenes_) {
        if (auto ws = std::dynamic_pointer_cast<UIWindowScene>(s)) return ws;
    }
    return nullptr;
}

std::shared_ptr<UIWindow> UIApplication::keyWindow() const { return currentKeyWindow(); }

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const {
    std::vector<std::shared_ptr<UIWindow>> out;
    for (auto& s : scenes_) {
        if (auto ws = std::dynamic_pointer_cast<UIWindowScene>(s)) {
            for (auto& w : ws->windows) {
                // Scenes hold their windows weakly, so one that is already destroyed fails to lock
                // and is left out.
                if (auto window = w.lock()) out.push_back(window);
            }
        }
    }
    return out;
}

namespace {
void postState(const std::string& name) { foundation::NotificationCenter::defaultCenter().post(name); }

// Guards the predicate below, both when it is replaced and when it is copied for a call.
std::mutex claimsMutex;
std::function<bool(const foundation::URL&)>& claimedWebLinks() {
    static std::function<bool(const foundation::URL&)> claims;
    return claims;
}
}  // namespace

void setClaimedWebLinks(std::function<bool(const foundation::URL&)> claims) {
    std::lock_guard lock(claimsMutex);
    claimedWebLinks() = std::move(claims);
}

void openFromOutside(const foundation::URL& url) {
    std::function<bool(const foundation::URL&)> claims;
    {
        // Only the copy is made under the lock. The predicate runs after it is released, so it may
        // call setClaimedWebLinks without deadlocking.
        std::lock_guard lock(claimsMutex);
        claims = claimedWebLinks();
    }
    // Universal links are https only, as the system has them.
    const bool https = foundation::lowercased(url.scheme().value_or("")) == "https";
    // A claimed https link goes straight to the scene delegates and skips the opener. Another
    // scheme, no scheme, no predicate or a refusal all lead to the opener below.
    if (https && claims && claims(url)) return UIApplication::shared().deliverURLs({url});
    foundation::URLOpener::shared().open(url);
}

void UIApplication::open(const foundation::URL& url, std::function<void(bool)> completion) {
    const bool opened = foundation::URLOpener::shared().open(url);
    if (completion) {
        // The result is known already, but it travels through the main queue, so the completion
        // does not run inside open itself.
        dispatch::DispatchQueue::main().async([completion, opened] { completion(opened); });
    }
}

bool UIApplication::canOpenURL(const foundation::URL& url) const { return foundation::URLOpener::shared().canOpen(url); }

void UIApplication::registerForRemoteNotifications() { foundation::URLOpener::shared().registerForRemoteNotifications(); }

void UIApplication::resignFirstResponder() { Keyboard::shared().resignFirstResponder(); }

void UIApplication::forEachSceneDelegate(const std::function<void(UISceneDelegate&, UIScene&)>& f) {
    // A delegate may disconnect a scene while it is being told something, which would invalidate a
    // loop over scenes_. The copy also keeps each scene alive until the loop ends; one
    // disconnected on the way has lost its delegate and is skipped.
    auto scenes = scenes_;
    for (auto& scene : scenes) {
        if (auto d = scene->delegate) f(*d, *scene);
    }
}

void UIApplication::launch(const UIApplicationMainArguments& arguments) {
    manifest_ = arguments.sceneDelegates;
    // Without a maker, a plain delegate with the default answers is used. A maker must return a
    // delegate, since it is called below without a null check.
    delegate_ = arguments.makeDelegate ? arguments.makeDelegate() : std::make_shared<UIApplicationDelegate>();
    state_ = UIApplicationState::inactive;

    // The hooks are in place before the delegate runs, so it can already open URLs or register for
    // notifications while launching.
    auto& opener = foundation::URLOpener::shared();
    opener.setAppURLHandler([this](const foundation::URL& url) { deliverURLs({url}); });
    opener.setResignFirstResponderHandler([] { Keyboard::shared().resignFirstResponder(); });
    opener.setRemoteNotificationRegistrationHandler([this] {
        // No push service here: hand back a stable 32-byte token on the next turn of the run loop.
        dispatch::DispatchQueue::main().async([this] {
            std::vector<std::uint8_t> bytes(32);
            // Byte i is i * 7 + 1: the first three are 1, 8 and 15, the last is 31 * 7 + 1 = 218,
            // so no value overflows a byte.
            for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
            // Checked again on delivery, since reset may have dropped the delegate after the
            // request was queued.
            if (delegate_) delegate_->applicationDidRegisterForRemoteNotifications(*this, foundation::Data(bytes));
        });
    });

    // The application delegate finishes before a scene exists, and its return value is not used.
    // The scene then connects, enters the foreground and becomes active, in that order.
    delegate_->applicationDidFinishLaunching(*this, {});
    connectScene(arguments);
    enterForeground();
    becomeActive();
}

void UIApplication::connectScene(const UIApplicationMainArguments& arguments) {
    UISceneSession session;
    auto configuration = delegate_->configurationForConnecting(*this, session);
    auto scene = std::make_shared<UIWindowScene>();
    scene->session = session;
    // The delegate's configuration name selects the maker. An unknown name or an empty maker
    // leaves the scene connected without a delegate, and the callbacks pass over it.
    if (auto it = manifest_.find(configuration.name); it != manifest_.end() && it->second) {
        scene->delegate = it->second();
    }
    // Added before its delegate is told, so that windowScene() already finds the scene during
    // sceneWillConnectTo.
    scenes_.push_back(scene);
    UISceneConnectionOptions options;
    for (auto& url : arguments.launchURLs) options.urlContexts.push_back({url});
    options.userActivities = arguments.launchActivities;
    scene->activationState = UIScene::ActivationState::foregroundInactive;
    if (scene->delegate) scene->delegate->sceneWillConnectTo(*scene, session, options);
}

void UIApplication::becomeActive() {
    if (state_ == UIApplicationState::active) return;
    // From the background the foreground step comes first, so the state goes background, inactive,
    // active and delegates hear both steps in that order.
    if (!inForeground_) enterForeground();
    state_ = UIApplicationState::active;
    for (auto& s : scenes_) s->activationState = UIScene::ActivationState::foregroundActive;
    forEachSceneDelegate([](UISceneDelegate& d, UIScene& s) { d.sceneDidBecomeActive(s); });
    postState(UIApplicationDidBecomeActiveNotification);
}

void UIApplication::resignActive() {
    // Also keeps a background application from being moved back up to inactive.
    if (state_ != UIApplicationState::active) return;
    state_ = UIApplicationState::inactive;
    for (auto& s : scenes_) s->activationState = UIScene::ActivationState::foregroundInactive;
    forEachSceneDelegate([](UISceneDelegate& d, UIScene& s) { d.sceneWillResignActive(s); });
    postState(UIApplicationWillResignActiveNotification);
}

void UIApplication::enterBackground() {
    // An active application resigns first, so its delegates hear of that before the background; an
    // inactive one goes straight on.
    resignActive();
    if (state_ == UIApplicationState::background) return;
    state_ = UIApplicationState::background;
    // Lets the next enterForeground pass its guard.
    inForeground_ = false;
    for (auto& s : scenes_) s->activationState = UIScene::ActivationState::background;
    forEachSceneDelegate([](UISceneDelegate& d, UIScene& s) { d.sceneDidEnterBackground(s); });
    postState(UIApplicationDidEnterBackgroundNotification);
}

// Runs at launch and on a return. The previous state is read before it is overwritten, as it alone
// tells the two apart: scene delegates are called in both cases, the notification is posted only
// on a return.
void UIApplication::enterForeground() {
    if (inForeground_) return;
    // Only a return from the background is an entry into the foreground; a launch is not.
    const bool returning = state_ == UIApplicationState::background;
    inForeground_ = true;
    state_ = UIApplicationState::inactive;
    for (auto& s : scenes_) s->activationState = UIScene::ActivationState::foregroundInactive;
    forEachSceneDelegate([](UISceneDelegate& d, UIScene& s) { d.sceneWillEnterForeground(s); });
    if (returning) postState(UIApplicationWillEnterForegroundNotification);
}

void UIApplication::terminate() {
    if (delegate_) delegate_->applicationWillTerminate(*this);
}

void UIApplication::deliverURLs(const std::vector<foundation::URL>& urls) {
    if (urls.empty()) return;
    std::vector<UIOpenURLContext> contexts;
    for (auto& url : urls) contexts.push_back({url});
    // Each delegate gets the whole batch in one call, not one call per URL.
    forEachSceneDelegate([&](UISceneDelegate& d, UIScene& s) { d.sceneOpenURLContexts(s, contexts); });
}

void UIApplication::deliverUserActivity(const NSUserActivity& activity) {
    forEachSceneDelegate([&](UISceneDelegate& d, UIScene& s) { d.sceneContinueUserActivity(s, activity); });
}

void UIApplication::deliverRemoteNotification(const RemoteNotificationUserInfo& userInfo,
                                              std::function<void(UIBackgroundFetchResult)> completion) {
    // The completion is moved on to the delegate, which then has the duty to call it.
    if (delegate_) delegate_->applicationDidReceiveRemoteNotification(*this, userInfo, std::move(completion));
}

void UIApplication::disconnectScene(const std::shared_ptr<UIScene>& scene) {
    auto it = std::find(scenes_.begin(), scenes_.end(), scene);
    if (it == scenes_.end()) return;
    // Told while the scene is still listed and its windows still have their content, so the
    // delegate can read them a last time.
    if (scene->delegate) scene->delegate->sceneDidDisconnect(*scene);
    // Searched again because the delegate's callback may have changed scenes_ and made the earlier
    // iterator invalid.
    scenes_.erase(std::find(scenes_.begin(), scenes_.end(), scene));
    scene->activationState = UIScene::ActivationState::unattached;
    if (auto ws = std::dynamic_pointer_cast<UIWindowScene>(scene)) {
        for (auto& w : ws->windows) {
            auto window = w.lock();
            if (!window) continue;
            if (window->isKeyWindow()) clearKeyWindow();
            window->isHidden = true;
            window->setRootViewController(nullptr);
            // Loops over a copy, since each removal changes the window's own list; the gesture
            // recognizers below need the same.
            for (auto& sub : std::vector<std::shared_ptr<UIView>>(window->subviews())) sub->removeFromSuperview();
            for (auto& r : std::vector<std::shared_ptr<UIGestureRecognizer>>(window->gestureRecognizers()))
                window->removeGestureRecognizer(r);
        }
        ws->windows.clear();
    }
    // The scene kept its delegate (and so the delegate's window) alive; it goes with the scene.
    scene->delegate.reset();
}

void UIApplication::reset() {
    // A copy again, because disconnectScene erases from scenes_. Each delegate still hears of its
    // disconnection, as delegate_ and the manifest go only afterwards.
    for (auto& s : std::vector<std::shared_ptr<UIScene>>(scenes_)) disconnectScene(s);
    scenes_.clear();
    delegate_.reset();
    manifest_.clear();
    setClaimedWebLinks(nullptr);
    state_ = UIApplicationState::inactive;
    inForeground_ = false;
    clearKeyWindow();
    auto& opener = foundation::URLOpener::shared();
    // The launch hooks reach back into this object; once cleared, the opener no longer calls it
    // until the next launch.
    opener.setAppURLHandler(nullptr);
    opener.setResignFirstResponderHandler(nullptr);
    opener.setRemoteNotificationRegistrationHandler(nullptr);
    Keyboard::shared().reset();
}

int UIApplicationMain(int /*argc*/, char** /*argv*/, UIApplicationMainArguments arguments) {
    // Comes before launch, which can already queue work for the main thread.
    dispatch::MainQueue::declareMainThread();
    auto& app = UIApplication::shared();
    app.launch(arguments);
    if (arguments.runLoop) {
        arguments.runLoop();
    } else {
        dispatch::MainQueue::run();
    }
    // If the loop ends while active, delegates hear resign, background and terminate in turn. If
    // it ends in the background, the first two calls do nothing.
    app.resignActive();
    app.enterBackground();
    app.terminate();
    return 0;
}

}  // namespace ui
