#pragma once
// A view of the object model: no drawing, only what screens set and tests read back.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/NSAttributedString.h"
#include "platform/ui/NSLayoutConstraint.h"
#include "platform/ui/UIColor.h"

namespace ui {

class UIView;
class UIViewController;
class UIWindow;
class UIImage;

// Option bits of a view animation (curves are one field of it, as on the platform).
namespace UIViewAnimationOptions {
inline constexpr unsigned none = 0;
inline constexpr unsigned allowUserInteraction = 1u << 1;
inline constexpr unsigned beginFromCurrentState = 1u << 2;
inline constexpr unsigned repeat = 1u << 3;
inline constexpr unsigned autoreverse = 1u << 4;
inline constexpr unsigned curveEaseInOut = 0u << 16;
inline constexpr unsigned curveEaseIn = 1u << 16;
inline constexpr unsigned curveEaseOut = 2u << 16;
inline constexpr unsigned curveLinear = 3u << 16;
}  // namespace UIViewAnimationOptions

// One animation as a screen asked for it; the end state is applied at once.
struct UIViewAnimation {
    double duration = 0;
    double delay = 0;
    std::optional<double> damping;          // spring animations only
    std::optional<double> initialVelocity;  // spring animations only
    unsigned options = 0;
};

// One thing a view that draws its own content (a web page, a picker, a text view with links)
// offers to the driver and the text rendering, in reading order.
struct AccessibleItem {
    // "text", "heading", "link", "button", "field", "image", "frame", ...; "decoration" is drawn
    // with nothing to say, left out of the screen text.
    std::string kind;
    std::string text;        // what a person reads on it
    std::string identifier;  // accessibility identifier, when it has one
    std::string value;       // a field's text, a chosen option, a progress fraction
    bool interactive = false;
    bool enabled = true;
    int level = 0;           // nesting depth (list items, heading level) for the rendering
};

// A recogniser attached to a view or window; the driver fires it by kind and touch count.
class UIGestureRecognizer {
public:
    enum class Kind { tap, longPress, pan, swipe };
    enum class State { possible, began, changed, ended, cancelled };

    UIGestureRecognizer(Kind kind, std::function<void(UIGestureRecognizer&)> action)
        : kind_(kind), action_(std::move(action)) {}

    Kind kind() const { return kind_; }
    int numberOfTouchesRequired = 1;
    double minimumPressDuration = 0.5;
    bool isEnabled = true;
    State state() const { return state_; }
    std::weak_ptr<UIView> view;

    // Runs the action once per state the real recogniser would report for this kind.
    void fire();

private:
    Kind kind_;
    std::function<void(UIGestureRecognizer&)> action_;
    State state_ = State::possible;
};

class UIView : public std::enable_shared_from_this<UIView> {
public:
    UIView() = default;
    virtual ~UIView() = default;
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    // Kind name for the verbose dump ("UIView", "UITabBar", ...).
    virtual std::string className() const { return "UIView"; }
    // The class the object runtime reports: className(), unless the object was switched to a
    // class made at run time (a subclass of its own, registered under its own name).
    std::string runtimeClassName() const { return runtimeClassName_.empty() ? className() : runtimeClassName_; }
    void setRuntimeClassName(std::string name) { runtimeClassName_ = std::move(name); }

    std::optional<UIColor> backgroundColor;
    std::optional<UIColor> tintColor;
    std::string accessibilityIdentifier;
    std::string accessibilityLabel;
    bool isAccessibilityElement = false;
    bool isHidden = false;
    bool isUserInteractionEnabled = true;
    bool clipsToBounds = false;
    double alpha = 1;
    double cornerRadius = 0;  // the layer's
    CGRect frame;
    CGAffineTransform transform;
    bool translatesAutoresizingMaskIntoConstraints = true;
    // The margins asked for; `layoutMargins()` adds the safe area to them.
    UIEdgeInsets directionalLayoutMargins{8, 8, 8, 8};
    bool insetsLayoutMarginsFromSafeArea = true;

    // The frame's size at the origin; a scroll view's origin is its content offset.
    virtual CGRect bounds() const { return {{0, 0}, frame.size}; }
    CGPoint center() const { return {frame.midX(), frame.midY()}; }

    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    void addSubview(const std::shared_ptr<UIView>& view);
    void insertSubview(const std::shared_ptr<UIView>& view, size_t index);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<UIView>& view);
    void sendSubviewToBack(const std::shared_ptr<UIView>& view);
    bool isDescendant(const UIView& ancestor) const;
    // Told around every change of superview (nullptr: being removed).
    virtual void willMoveToSuperview(const std::shared_ptr<UIView>& /*newSuperview*/) {}
    virtual void didMoveToSuperview() {}

    // The window at the top of the superview chain, if any.
    std::shared_ptr<UIWindow> window() const;
    // The controller whose root view this is, and the first such controller up the chain, as
    // the responder chain finds it.
    std::shared_ptr<UIViewController> owningViewController() const { return controller_.lock(); }
    std::shared_ptr<UIViewController> nearestViewController() const;

    // Converts between the coordinate spaces of two views (transforms are not applied);
    // nullptr means the window (the top of this view's chain).
    CGRect convert(const CGRect& rect, const UIView* to) const;
    CGRect convert(const CGRect& rect, const std::shared_ptr<UIView>& to) const { return convert(rect, to.get()); }
    CGPoint convert(const CGPoint& point, const UIView* to) const;
    CGRect convertFrom(const CGRect& rect, const UIView* from) const;

    // Insets of the safe area: the window's, as far as this view overlaps them, plus the
    // additional insets of the controller whose root view this is.
    virtual UIEdgeInsets safeAreaInsets() const;
    UIEdgeInsets layoutMargins() const;
    UILayoutGuide safeAreaLayoutGuide() const { return UILayoutGuide({weakSelf(), LayoutItem::Guide::safeArea}); }
    UILayoutGuide layoutMarginsGuide() const { return UILayoutGuide({weakSelf(), LayoutItem::Guide::margins}); }

    // ---- Constraints and layout
    NSLayoutAnchor leadingAnchor() const { return {self(), NSLayoutAttribute::leading}; }
    NSLayoutAnchor trailingAnchor() const { return {self(), NSLayoutAttribute::trailing}; }
    NSLayoutAnchor leftAnchor() const { return {self(), NSLayoutAttribute::left}; }
    NSLayoutAnchor rightAnchor() const { return {self(), NSLayoutAttribute::right}; }
    NSLayoutAnchor topAnchor() const { return {self(), NSLayoutAttribute::top}; }
    NSLayoutAnchor bottomAnchor() const { return {self(), NSLayoutAttribute::bottom}; }
    NSLayoutAnchor widthAnchor() const { return {self(), NSLayoutAttribute::width}; }
    NSLayoutAnchor heightAnchor() const { return {self(), NSLayoutAttribute::height}; }
    NSLayoutAnchor centerXAnchor() const { return {self(), NSLayoutAttribute::centerX}; }
    NSLayoutAnchor centerYAnchor() const { return {self(), NSLayoutAttribute::centerY}; }
    // The active constraints this view keeps.
    const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints() const { return constraints_; }
    void addConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint);
    void removeConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint);

    // Recorded for the layouts that state them (defaults as on the platform: 750 and 250).
    enum class Axis { horizontal, vertical };
    float contentCompressionResistancePriority(Axis axis) const { return compression_[static_cast<int>(axis)]; }
    void setContentCompressionResistancePriority(float priority, Axis axis) { compression_[static_cast<int>(axis)] = priority; }
    float contentHuggingPriority(Axis axis) const { return hugging_[static_cast<int>(axis)]; }
    void setContentHuggingPriority(float priority, Axis axis) { hugging_[static_cast<int>(axis)] = priority; }

    // A size of its own ({-1, -1}: none); a dimension without a constraint takes it.
    virtual CGSize intrinsicContentSize() const { return {-1, -1}; }
    virtual CGSize sizeThatFits(CGSize /*size*/) const { return frame.size; }
    void sizeToFit();
    void setNeedsLayout() { needsLayout_ = true; }
    // Places the subviews the constraints pin, then lets every view lay out its own subviews.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}

    // ---- Animations: recorded, the end state applied at once, the completion on the main queue.
    static void animate(double duration, std::function<void()> animations,
                        std::function<void(bool)> completion = nullptr);
    static void animate(double duration, double delay, unsigned options, std::function<void()> animations,
                        std::function<void(bool)> completion);
    static void animate(double duration, double delay, double damping, double initialVelocity, unsigned options,
                        std::function<void()> animations, std::function<void(bool)> completion);
    static const std::vector<UIViewAnimation>& recordedAnimations();
    static void clearRecordedAnimations();

    // ---- First responder (through the keyboard's focus)
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // Ends editing of the first responder in this view's tree; true when one resigned.
    bool endEditing(bool force);
    static std::shared_ptr<UIView> currentFirstResponder();

    // Views that draw their own content list it here; the driver numbers the interactive items
    // and calls back with an item's index. A view without items is walked through its subviews.
    virtual std::vector<AccessibleItem> accessibleItems() const { return {}; }
    // Returns false when the item does nothing (the driver then reports it).
    virtual bool activateItem(size_t /*index*/) { return false; }
    virtual bool typeIntoItem(size_t /*index*/, const std::string& /*text*/) { return false; }

    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);

protected:
    // Called when focus arrives or leaves (editing begins or ends).
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}

private:
    std::string runtimeClassName_;
    friend class UIViewController;
    LayoutItem self() const { return {weakSelf(), LayoutItem::Guide::none}; }
    std::weak_ptr<UIView> weakSelf() const;
    void layoutTree();

    std::vector<std::shared_ptr<UIView>> subviews_;
    std::weak_ptr<UIView> superview_;
    std::weak_ptr<UIViewController> controller_;
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
    std::vector<std::shared_ptr<NSLayoutConstraint>> constraints_;
    bool needsLayout_ = true;
    float compression_[2] = {750, 750};
    float hugging_[2] = {250, 250};
};

// A label: shown by the screen text with its text. Sizes itself from its text (8 points a
// character, 20 a line): one line as its own size; asked to fit a width, a label of more than
// one line wraps its text there (up to numberOfLines lines; 0 is no limit).
class UILabel : public UIView {
public:
    UILabel() { isUserInteractionEnabled = false; }
    std::string className() const override { return "UILabel"; }
    std::string text;
    std::optional<NSAttributedString> attributedText;  // its string wins over `text` when set
    enum class Alignment { natural, left, center, right };
    Alignment textAlignment = Alignment::natural;
    int numberOfLines = 1;
    std::optional<UIColor> textColor;
    std::string font;

    std::string displayedText() const { return attributedText ? attributedText->string : text; }
    CGSize intrinsicContentSize() const override;
    CGSize sizeThatFits(CGSize size) const override;
};

// An image view: records the image (or the image name) it shows.
class UIImageView : public UIView {
public:
    UIImageView() { isUserInteractionEnabled = false; }
    explicit UIImageView(std::shared_ptr<UIImage> image);
    std::string className() const override { return "UIImageView"; }
    std::string imageName;
    std::shared_ptr<UIImage> image;
    enum class ContentMode { scaleToFill, scaleAspectFit, scaleAspectFill, center };
    ContentMode contentMode = ContentMode::scaleToFill;
    CGSize intrinsicContentSize() const override;
};

}  // namespace ui
