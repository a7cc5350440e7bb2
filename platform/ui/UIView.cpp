/*
 * Builds the view tree and the work done over it: gestures, coordinate conversion, constraint
 * layout, logged animations and keyboard focus. Parents own their children through subviews_ and
 * children point back weakly, so a view must be held by a shared_ptr before it takes subviews,
 * lays out or gains focus. Geometry walks up the superview chain; layout gathers constraints from
 * the top of that chain and writes frames downwards. Focus is recorded twice, here as a weak
 * pointer and in Keyboard as an id, and the two must agree. Animated changes land at once and
 * leave a log entry.
 */
#include "platform/ui/UIView.h"

#include <algorithm>
#include <cstdint>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace ui {

// Taps and swipes call the action once, in state ended; long presses and pans call it twice, began
// then ended. The state is back at possible once fire returns, so only the action sees the others.
void UIGestureRecognizer::fire() {
    if (!isEnabled) return;
    switch (kind_) {
        case Kind::tap:
        case Kind::swipe:
            state_ = State::ended;
            action_(*this);
            break;
        case Kind::longPress:
        case Kind::pan:
            state_ = State::began;
            action_(*this);
            state_ = State::ended;
            action_(*this);
            break;
    }
    state_ = State::possible;
}

// ---- Hierarchy

namespace {
// Looks at the window's hidden flag alone; a hidden view or ancestor still counts as on screen.
bool onScreen(const UIView& v) {
    auto w = v.window();
    return w && !w->isHidden;
}

// The root view of a controller that is nobody's child comes and goes with its controller's
// appearance, as when a hosted banner is placed as a plain subview. A window's root is the
// window's business.
void followAppearance(const UIView& view, const std::shared_ptr<UIView>& superview, bool appearing) {
    auto c = view.owningViewController();
    if (!c || c->parent()) return;
    if (auto w = std::dynamic_pointer_cast<UIWindow>(superview); w && w->rootViewController() == c) return;
    if (appearing == c->isVisible()) return;
    c->beginAppearanceTransition(appearing, false);
    c->endAppearanceTransition();
}
}  // namespace

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
    insertSubview(view, subviews_.size());
}

void UIView::insertSubview(const std::shared_ptr<UIView>& view, size_t index) {
    // Adding a view to itself or to its own descendant would close a loop in the tree, and the
    // walks up to the top would never end.
    if (!view || view.get() == this || isDescendant(*view)) return;
    auto keep = view;
    auto self = weak_from_this().lock();
    view->willMoveToSuperview(self);
    // Detached here and not through removeFromSuperview, so a view that moves between parents is
    // not made to give up focus.
    if (auto old = view->superview_.lock()) {
        auto& list = old->subviews_;
        list.erase(std::remove(list.begin(), list.end(), view), list.end());
    }
    // Clamped after the detaching, which may have shortened this very list. Re-adding the first of
    // three subviews through addSubview asks for index 3, finds two left and goes in at 2, the
    // front.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->superview_ = weak_from_this();
    view->didMoveToSuperview();
    if (onScreen(*view)) followAppearance(*view, self, true);
}

void UIView::removeFromSuperview() {
    auto parent = superview_.lock();
    if (!parent) {
        superview_.reset();
        return;
    }
    // The parent's list may hold the last reference, which the erase below drops.
    auto keep = weak_from_this().lock();
    // Read before the link is cut, because window() climbs through superview_.
    const bool wasOnScreen = onScreen(*this);
    willMoveToSuperview(nullptr);
    superview_.reset();
    auto& list = parent->subviews_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](auto& v) { return v.get() == this; }), list.end());
    // A view leaving the screen gives up focus, as on the platform.
    if (auto responder = currentFirstResponder(); responder && (responder.get() == this || responder->isDescendant(*this)))
        responder->resignFirstResponder();
    didMoveToSuperview();
    if (wasOnScreen) followAppearance(*this, parent, false);
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    // Copied before the erase: the argument may refer to the list's own slot, which the erase
    // changes.
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
}

// A view is not its own descendant, so callers that want the whole subtree compare the view itself
// too.
bool UIView::isDescendant(const UIView& ancestor) const {
    for (auto v = superview(); v; v = v->superview()) {
        if (v.get() == &ancestor) return true;
    }
    return false;
}

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    recognizer->view = weak_from_this();
    recognizers_.push_back(recognizer);
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    recognizers_.erase(std::remove(recognizers_.begin(), recognizers_.end(), recognizer), recognizers_.end());
}

std::weak_ptr<UIView> UIView::weakSelf() const { return std::const_pointer_cast<UIView>(weak_from_this().lock()); }

std::shared_ptr<UIWindow> UIView::window() const {
    const UIView* top = this;
    while (auto s = top->superview()) top = s.get();
    auto found = dynamic_cast<const UIWindow*>(top);
    if (!found) return nullptr;
    return std::static_pointer_cast<UIWindow>(std::const_pointer_cast<UIView>(found->weak_from_this().lock()));
}

std::shared_ptr<UIViewController> UIView::nearestViewController() const {
    for (const UIView* v = this; v;) {
        if (auto c = v->controller_.lock()) return c;
        auto s = v->superview();
        v = s.get();
    }
    return nullptr;
}

// ---- Geometry

namespace {
// The translation from a view's coordinates to those of the top of its chain.
CGPoint offsetToTop(const UIView* v, const UIView** top) {
    CGPoint offset;
    while (v) {
        auto s = v->superview();
        if (!s) break;
        // Subtracting the bounds origin accounts for scrolling. A child at y 20 in a scroll view
        // at y 50, scrolled by 100, comes to 20 + 50 - 100 = -30. The top's own frame adds
        // nothing.
        auto b = v->bounds();
        offset.x += v->frame.origin.x - b.origin.x;
        offset.y += v->frame.origin.y - b.origin.y;
        v = s.get();
    }
    if (top) *top = v;
    return offset;
}
}  // namespace

CGRect UIView::convert(const CGRect& rect, const UIView* to) const {
    // Goes through the top's coordinates, so both views must share a top for the result to mean
    // anything. A null target means the top's own space.
    auto from = offsetToTop(this, nullptr);
    CGPoint target = to ? offsetToTop(to, nullptr) : CGPoint{};
    return rect.offsetBy(from.x - target.x, from.y - target.y);
}

CGPoint UIView::convert(const CGPoint& point, const UIView* to) const {
    return convert(CGRect{point, {}}, to).origin;
}

CGRect UIView::convertFrom(const CGRect& rect, const UIView* from) const {
    if (from) return from->convert(rect, this);
    auto offset = offsetToTop(this, nullptr);
    return rect.offsetBy(-offset.x, -offset.y);
}

UIEdgeInsets UIView::safeAreaInsets() const {
    UIEdgeInsets insets;
    if (auto parent = superview()) {
        // Each inset is how far the parent's unsafe edge reaches into this frame. If the safe
        // rectangle starts at y 50, a view at y 20 gets a top inset of 30, while one at y 60 gets
        // 0 from the clamp. Frame sizes must not be negative, since std::clamp needs ordered
        // limits.
        CGRect safe = parent->safeAreaInsets().inset(parent->bounds());
        insets.top = std::clamp(safe.minY() - frame.minY(), 0.0, frame.height());
        insets.left = std::clamp(safe.minX() - frame.minX(), 0.0, frame.width());
        insets.bottom = std::clamp(frame.maxY() - safe.maxY(), 0.0, frame.height());
        insets.right = std::clamp(frame.maxX() - safe.maxX(), 0.0, frame.width());
    }
    if (auto c = controller_.lock()) insets = insets + c->additionalSafeAreaInsets;
    return insets;
}

UIEdgeInsets UIView::layoutMargins() const {
    return insetsLayoutMarginsFromSafeArea ? directionalLayoutMargins + safeAreaInsets() : directionalLayoutMargins;
}

CGSize UILabel::sizeThatFits(CGSize size) const {
    // A single line never wraps, so it ignores the width offered; a width that is not above zero
    // counts as none. With numberOfLines 0 the height below stays uncapped.
    if (numberOfLines == 1 || !(size.width > 0)) return intrinsicContentSize();
    CGSize fitted = textSize(displayedText(), size.width);
    if (numberOfLines > 0) fitted.height = std::min(fitted.height, numberOfLines * kTextLineHeight);
    return fitted;
}

CGSize UILabel::intrinsicContentSize() const {
    size_t characters = 0;
    for (unsigned char c : displayedText()) {
        // Skips UTF-8 continuation bytes: "né" is three bytes but two characters, so 16 points
        // wide.
        if ((c & 0xC0) != 0x80) ++characters;
    }
    return {static_cast<double>(characters) * 8, 20};
}

UIImageView::UIImageView(std::shared_ptr<UIImage> image) : UIImageView() {
    this->image = std::move(image);
    if (this->image) frame.size = this->image->size;
}

// Minus one stands for no natural size; Axis::solve takes an intrinsic length only from 0 up.
CGSize UIImageView::intrinsicContentSize() const { return image ? image->size : CGSize{-1, -1}; }

// ---- Constraints and layout

void UIView::addConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint) {
    if (constraint && std::find(constraints_.begin(), constraints_.end(), constraint) == constraints_.end())
        constraints_.push_back(constraint);
}

void UIView::removeConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint) {
    constraints_.erase(std::remove(constraints_.begin(), constraints_.end(), constraint), constraints_.end());
}

void UIView::sizeToFit() { frame.size = sizeThatFits(frame.size); }

namespace {

void gather(const UIView& v, std::vector<std::shared_ptr<NSLayoutConstraint>>& out) {
    for (auto& c : v.constraints()) {
        if (c->isActive()) out.push_back(c);
    }
    for (auto& s : v.subviews()) gather(*s, out);
}

// Parents come before their children, so each child is placed against a parent frame already
// updated in the same pass.
void preorder(const std::shared_ptr<UIView>& v, std::vector<std::shared_ptr<UIView>>& out) {
    out.push_back(v);
    for (auto& s : v->subviews()) preorder(s, out);
}

bool horizontal(NSLayoutAttribute a) {
    return a == NSLayoutAttribute::left || a == NSLayoutAttribute::right || a == NSLayoutAttribute::leading ||
           a == NSLayoutAttribute::trailing || a == NSLayoutAttribute::width || a == NSLayoutAttribute::centerX;
}

// The value of an item's attribute in the coordinate space of `space`.
std::optional<double> valueOf(const LayoutItem& item, NSLayoutAttribute attribute, const UIView* space) {
    auto v = item.view.lock();
    if (!v) return std::nullopt;
    CGRect r = v->bounds();
    if (item.guide == LayoutItem::Guide::safeArea) r = v->safeAreaInsets().inset(r);
    if (item.guide == LayoutItem::Guide::margins) r = v->layoutMargins().inset(r);
    // Conversion only shifts, so lengths can skip it.
    if (attribute != NSLayoutAttribute::width && attribute != NSLayoutAttribute::height) r = v->convert(r, space);
    switch (attribute) {
        case NSLayoutAttribute::left:
        case NSLayoutAttribute::leading: return r.minX();
        case NSLayoutAttribute::right:
        case NSLayoutAttribute::trailing: return r.maxX();
        case NSLayoutAttribute::top: return r.minY();
        case NSLayoutAttribute::bottom: return r.maxY();
        case NSLayoutAttribute::width: return r.width();
        case NSLayoutAttribute::height: return r.height();
        case NSLayoutAttribute::centerX: return r.midX();
        case NSLayoutAttribute::centerY: return r.midY();
        case NSLayoutAttribute::notAnAttribute: return std::nullopt;
    }
    return std::nullopt;
}

// What the constraints pin for one view along one direction. A later constraint on the same edge
// overwrites an earlier one.
struct Axis {
    std::optional<double> min, max, center, size;
    bool any() const { return min || max || center || size; }
    void set(NSLayoutAttribute a, double value) {
        switch (a) {
            case NSLayoutAttribute::left:
            case NSLayoutAttribute::leading:
            case NSLayoutAttribute::top: min = value; break;
            case NSLayoutAttribute::right:
            case NSLayoutAttribute::trailing:
            case NSLayoutAttribute::bottom: max = value; break;
            case NSLayoutAttribute::width:
            case NSLayoutAttribute::height: size = value; break;
            case NSLayoutAttribute::centerX:
            case NSLayoutAttribute::centerY: center = value; break;
            case NSLayoutAttribute::notAnAttribute: break;
        }
    }
    // Origin and length from what is pinned; what is not pinned keeps the current value.
    std::pair<double, double> solve(double origin, double length, double intrinsic) const {
        // An explicit size wins, then the distance between two pinned edges, then the intrinsic
        // length, then the current one. Edges at 16 and 359 give 343; a centre of 100 with size 40
        // puts the origin at 80. With size, min and max all set, max is not used.
        double s = size ? *size : (min && max) ? *max - *min : intrinsic >= 0 ? intrinsic : length;
        double o = min ? *min : max ? *max - s : center ? *center - s / 2 : origin;
        return {o, s};
    }
};

// Places one view from the equalities that tie it to views with known frames.
void place(UIView& view, const std::vector<std::shared_ptr<NSLayoutConstraint>>& all) {
    auto parent = view.superview();
    if (!parent) return;
    Axis h, v;
    auto isView = [&](const LayoutItem& item) {
        // A constraint on the view's own safe area or margins speaks of a rectangle inside it, so
        // it does not place the view.
        return item.guide == LayoutItem::Guide::none && item.view.lock().get() == &view;
    };
    for (auto& c : all) {
        if (c->relation != NSLayoutRelation::equal) continue;
        if (isView(c->firstItem)) {
            // A constant alone can set a width or height; an edge or centre needs another item to
            // refer to. Half of a 200-point width plus 10 gives 110.
            double target = c->constant;
            if (c->secondItem.view.lock()) {
                auto other = valueOf(c->secondItem, c->secondAttribute, parent.get());
                if (!other) continue;
                target = *other * c->multiplier + c->constant;
            } else if (c->firstAttribute != NSLayoutAttribute::width && c->firstAttribute != NSLayoutAttribute::height) {
                continue;
            }
            (horizontal(c->firstAttribute) ? h : v).set(c->firstAttribute, target);
        } else if (isView(c->secondItem) && c->multiplier != 0) {
            // Read backwards only from an ancestor (`container.bottom == child.bottom`): a
            // sibling pinned to this view follows it, it does not place it.
            auto first = c->firstItem.view.lock();
            if (!first || !view.isDescendant(*first)) continue;
            // Solves first = second * multiplier + constant for the second item: a container
            // bottom at 100 with constant 12 and multiplier 1 puts the child's bottom at 88. The
            // check above keeps a zero multiplier out of the division.
            auto other = valueOf(c->firstItem, c->firstAttribute, parent.get());
            if (!other) continue;
            (horizontal(c->secondAttribute) ? h : v).set(c->secondAttribute, (*other - c->constant) / c->multiplier);
        }
    }
    auto intrinsic = view.intrinsicContentSize();
    // An axis with no pins keeps its frame, even when the view has an intrinsic size.
    if (h.any()) {
        auto [x, w] = h.solve(view.frame.origin.x, view.frame.size.width, intrinsic.width);
        view.frame.origin.x = x;
        view.frame.size.width = w;
    }
    if (v.any()) {
        auto [y, ht] = v.solve(view.frame.origin.y, view.frame.size.height, intrinsic.height);
        view.frame.origin.y = y;
        view.frame.size.height = ht;
    }
}

}  // namespace

void UIView::layoutIfNeeded() {
    auto self = weak_from_this().lock();
    if (!self) return;
    const UIView* top = this;
    while (auto s = top->superview()) top = s.get();
    std::vector<std::shared_ptr<NSLayoutConstraint>> all;
    // Gathered from the whole tree, because an ancestor or a sibling may hold constraints about
    // views in this subtree.
    gather(*top, all);
    std::vector<std::shared_ptr<UIView>> views;
    preorder(self, views);
    // Two passes settle views pinned to siblings placed after them.
    for (int pass = 0; pass < 2; ++pass) {
        // Starts at 1: the view itself keeps the frame it has, and only its descendants are
        // placed.
        for (size_t i = 1; i < views.size(); ++i) place(*views[i], all);
    }
    // Runs once both placing passes are done, parents first. The list keeps its views alive if one
    // is removed meanwhile; views added during the loop are not in it.
    for (auto& v : views) {
        v->layoutSubviews();
        v->needsLayout_ = false;
    }
}

// ---- Animations

namespace {
std::vector<UIViewAnimation>& animationLog() {
    static std::vector<UIViewAnimation> log;
    return log;
}

void runAnimation(UIViewAnimation animation, const std::function<void()>& animations,
                  std::function<void(bool)> completion) {
    // Logged before the closure runs, so an animation started inside it comes after this one.
    // Delay and duration are recorded, not waited for.
    animationLog().push_back(animation);
    if (animations) animations();
    // Queued on the main queue rather than called here; the flag passed is true each time.
    if (completion) dispatch::DispatchQueue::main().async([completion = std::move(completion)] { completion(true); });
}
}  // namespace

void UIView::animate(double duration, std::function<void()> animations, std::function<void(bool)> completion) {
    runAnimation({duration, 0, std::nullopt, std::nullopt, 0}, animations, std::move(completion));
}

void UIView::animate(double duration, double delay, unsigned options, std::function<void()> animations,
                     std::function<void(bool)> completion) {
    runAnimation({duration, delay, std::nullopt, std::nullopt, options}, animations, std::move(completion));
}

void UIView::animate(double duration, double delay, double damping, double initialVelocity, unsigned options,
                     std::function<void()> animations, std::function<void(bool)> completion) {
    runAnimation({duration, delay, damping, initialVelocity, options}, animations, std::move(completion));
}

const std::vector<UIViewAnimation>& UIView::recordedAnimations() { return animationLog(); }
void UIView::clearRecordedAnimations() { animationLog().clear(); }

// ---- First responder

namespace {
std::weak_ptr<UIView>& responderSlot() {
    static std::weak_ptr<UIView> slot;
    return slot;
}

std::string responderId(const UIView* view) {
    return "uiview:" + std::to_string(reinterpret_cast<std::uintptr_t>(view));
}
}  // namespace

// Asking can change state: when Keyboard names someone else, the stale pointer is dropped and null
// comes back.
std::shared_ptr<UIView> UIView::currentFirstResponder() {
    auto v = responderSlot().lock();
    // Focus taken by a declarative field ends ours without telling us first.
    if (v && Keyboard::shared().firstResponder() != responderId(v.get())) {
        responderSlot().reset();
        return nullptr;
    }
    return v;
}

bool UIView::isFirstResponder() const { return currentFirstResponder().get() == this; }

bool UIView::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    if (isFirstResponder()) return true;
    std::weak_ptr<UIView> weak = weak_from_this();
    if (!weak.lock()) return false;
    // Keyboard gets the view's id and two callbacks, one for losing and one for gaining focus.
    // They capture weakly, so a registration does not keep a view alive.
    Keyboard::shared().becomeFirstResponder(
        responderId(this),
        [weak] {
            auto v = weak.lock();
            if (!v || responderSlot().lock() != v) return;
            // Cleared first, so isFirstResponder() is already false inside
            // didResignFirstResponder.
            responderSlot().reset();
            v->didResignFirstResponder();
        },
        [weak] {
            if (auto v = weak.lock()) {
                // Set before the hook, because UITextField's didBecomeFirstResponder asks
                // isFirstResponder() before it shows its input area.
                responderSlot() = v;
                v->didBecomeFirstResponder();
            }
        });
    // Asked afresh, since the hook may have given focus away again.
    return isFirstResponder();
}

bool UIView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    Keyboard::shared().resign(responderId(this));
    return true;
}

bool UIView::endEditing(bool /*force*/) {
    // Everything on screen lives in the window: ending editing there ends any focus, also a
    // declarative field's.
    if (dynamic_cast<const UIWindow*>(this)) {
        // Must be read before the resign, which ends the focus it reports on.
        const bool focused = !Keyboard::shared().firstResponder().empty();
        Keyboard::shared().resignFirstResponder();
        return focused;
    }
    auto responder = currentFirstResponder();
    if (!responder || (responder.get() != this && !responder->isDescendant(*this))) return false;
    return responder->resignFirstResponder();
}

}  // namespace ui
