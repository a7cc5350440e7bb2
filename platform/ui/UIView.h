#pragma once
// A view of the object model: no drawing, only what screens set and tests read back.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/UIColor.h"

namespace ui {

class UIView;

// One thing a view that draws its own content (a web page, a picker, a text view with links)
// offers to the driver and the text rendering, in reading order.
struct AccessibleItem {
    std::string kind;        // "text", "heading", "link", "button", "field", "image", "frame", ...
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

    std::optional<UIColor> backgroundColor;
    std::string accessibilityIdentifier;
    std::string accessibilityLabel;
    bool isHidden = false;
    bool isUserInteractionEnabled = true;
    double alpha = 1;
    CGRect frame;

    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    void addSubview(const std::shared_ptr<UIView>& view);
    void insertSubview(const std::shared_ptr<UIView>& view, size_t index);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<UIView>& view);

    // Views that draw their own content list it here; the driver numbers the interactive items
    // and calls back with an item's index. A view without items is walked through its subviews.
    virtual std::vector<AccessibleItem> accessibleItems() const { return {}; }
    // Returns false when the item does nothing (the driver then reports it).
    virtual bool activateItem(size_t /*index*/) { return false; }
    virtual bool typeIntoItem(size_t /*index*/, const std::string& /*text*/) { return false; }

    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);

private:
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::weak_ptr<UIView> superview_;
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
};

// A label: shown by the screen text with its text.
class UILabel : public UIView {
public:
    std::string className() const override { return "UILabel"; }
    std::string text;
};

// An image view: records the image name it shows.
class UIImageView : public UIView {
public:
    std::string className() const override { return "UIImageView"; }
    std::string imageName;
};

}  // namespace ui
