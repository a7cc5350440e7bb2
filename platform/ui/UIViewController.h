#pragma once
// View controllers of the object model: life cycle in the platform's order, containment,
// modal presentation and the presentation controller's swipe-to-dismiss. Everything runs on
// the main queue and transitions finish at once; completions run before the call returns.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIView.h"

namespace ui {

class UIViewController;
class UINavigationController;
class UIPresentationController;

enum class UIModalPresentationStyle { automatic, pageSheet, formSheet, fullScreen, overFullScreen, popover, custom };

class UIAdaptivePresentationControllerDelegate {
public:
    virtual ~UIAdaptivePresentationControllerDelegate() = default;
    virtual bool presentationControllerShouldDismiss(UIPresentationController&) { return true; }
    virtual void presentationControllerWillDismiss(UIPresentationController&) {}
    virtual void presentationControllerDidDismiss(UIPresentationController&) {}
    virtual void presentationControllerDidAttemptToDismiss(UIPresentationController&) {}
};

class UIPresentationController {
public:
    UIPresentationController(std::weak_ptr<UIViewController> presented, std::weak_ptr<UIViewController> presenting)
        : presented_(std::move(presented)), presenting_(std::move(presenting)) {}
    std::shared_ptr<UIViewController> presentedViewController() const { return presented_.lock(); }
    std::shared_ptr<UIViewController> presentingViewController() const { return presenting_.lock(); }
    std::weak_ptr<UIAdaptivePresentationControllerDelegate> delegate;

    // Popover anchoring, recorded for the share sheet.
    std::shared_ptr<UIView> sourceView;
    CGRect sourceRect;
    std::shared_ptr<UIBarButtonItem> barButtonItem;

private:
    friend class UIViewController;
    std::weak_ptr<UIViewController> presented_;
    std::weak_ptr<UIViewController> presenting_;
};

// What a navigation transition was between; alive from will-show to did-show.
class UIViewControllerTransitionCoordinator {
public:
    enum class Key { from, to };
    UIViewControllerTransitionCoordinator(std::shared_ptr<UIViewController> from, std::shared_ptr<UIViewController> to,
                                          bool animated, bool interactive)
        : from_(std::move(from)), to_(std::move(to)), animated_(animated), interactive_(interactive) {}
    std::shared_ptr<UIViewController> viewController(Key key) const { return key == Key::from ? from_ : to_; }
    bool isAnimated() const { return animated_; }
    bool isInteractive() const { return interactive_; }
    bool isCancelled() const { return false; }
    // Alongside animations run at once; completions run when the transition ends.
    void animateAlongsideTransition(std::function<void()> animation, std::function<void()> completion);
    void finish();

private:
    std::shared_ptr<UIViewController> from_;
    std::shared_ptr<UIViewController> to_;
    bool animated_;
    bool interactive_;
    std::vector<std::function<void()>> completions_;
};

class UIViewController : public std::enable_shared_from_this<UIViewController> {
public:
    enum class Appearance { disappeared, appearing, appeared, disappearing };

    UIViewController() = default;
    virtual ~UIViewController() = default;
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;

    virtual std::string className() const { return "UIViewController"; }

    // The view, loaded (loadView, then viewDidLoad) on first access.
    std::shared_ptr<UIView> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<UIView> view);

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewDidLayoutSubviews() {}

    // Drives the four appearance callbacks and forwards them to the children that show.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    Appearance appearance() const { return appearance_; }
    bool isVisible() const { return appearance_ == Appearance::appeared || appearance_ == Appearance::appearing; }

    // Added to the safe area of the root view (a container keeps room for its own bars).
    UIEdgeInsets additionalSafeAreaInsets;

    std::string title;
    UINavigationItem& navigationItem() { return navigationItem_; }
    const UINavigationItem& navigationItem() const { return navigationItem_; }
    bool hidesBottomBarWhenPushed = false;

    // Containment.
    const std::vector<std::shared_ptr<UIViewController>>& children() const { return children_; }
    std::shared_ptr<UIViewController> parent() const { return parent_.lock(); }
    void addChild(const std::shared_ptr<UIViewController>& child);
    void removeFromParent();
    virtual void willMoveToParent(const std::shared_ptr<UIViewController>& /*parent*/) {}
    virtual void didMoveToParent(const std::shared_ptr<UIViewController>& parent);
    bool isMovingFromParent() const { return movingFromParent_; }
    bool isMovingToParent() const { return movingToParent_; }

    // The nearest navigation controller among the ancestors.
    std::shared_ptr<UINavigationController> navigationController() const;

    // Modal presentation.
    UIModalPresentationStyle modalPresentationStyle = UIModalPresentationStyle::automatic;
    bool isModalInPresentation = false;
    void present(const std::shared_ptr<UIViewController>& controller, bool animated,
                 std::function<void()> completion = nullptr);
    void dismiss(bool animated, std::function<void()> completion = nullptr);
    // Children answer for the ancestor that presents on their behalf, as on the platform.
    std::shared_ptr<UIViewController> presentedViewController() const;
    std::shared_ptr<UIViewController> presentingViewController() const;
    // Created when the controller is presented (the platform creates it earlier, on first use).
    std::shared_ptr<UIPresentationController> presentationController();
    std::shared_ptr<UIPresentationController> popoverPresentationController();
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }

    // The user's swipe down on a sheet: asks the delegate, then dismisses and reports it.
    // Returns false when the sheet cannot be swiped away (full screen or modal in presentation).
    bool userSwipeToDismiss();

    // The transition of the enclosing navigation controller, while one runs.
    virtual std::shared_ptr<UIViewControllerTransitionCoordinator> transitionCoordinator() const;

    // True for sheet-like styles under which the presenting controller stays on screen.
    static bool keepsPresenterVisible(UIModalPresentationStyle style);

protected:
    // Children that receive forwarded appearance callbacks (containers show only some).
    virtual std::vector<std::shared_ptr<UIViewController>> childrenShowing() const { return children_; }
    // The root-most ancestor, which presents on behalf of its children.
    std::shared_ptr<UIViewController> presentationRoot();
    const UIViewController* rootAncestor() const;
    void dismissPresented(bool animated, std::function<void()> completion);

private:
    void adopt(const std::shared_ptr<UIView>& view);
    std::shared_ptr<UIView> view_;
    UINavigationItem navigationItem_;
    std::vector<std::shared_ptr<UIViewController>> children_;
    std::weak_ptr<UIViewController> parent_;
    std::shared_ptr<UIViewController> presented_;
    std::weak_ptr<UIViewController> presenting_;
    std::shared_ptr<UIPresentationController> presentationController_;
    Appearance appearance_ = Appearance::disappeared;
    bool pendingAppearing_ = false;
    bool pendingAnimated_ = false;
    bool movingFromParent_ = false;
    bool movingToParent_ = false;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool coveredByPresentation_ = false;
};

}  // namespace ui
