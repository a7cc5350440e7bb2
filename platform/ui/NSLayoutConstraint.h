#pragma once
// Layout constraints as recorded values. A screen states them; `layoutIfNeeded` places the views
// they pin from equalities with known frames (no priorities, no solving of inequalities), so a
// test can read back both the constraint (its constant after a change) and the frames.
#include <memory>
#include <string>
#include <vector>

namespace ui {

class UIView;
class NSLayoutConstraint;

enum class NSLayoutAttribute { left, right, top, bottom, leading, trailing, width, height, centerX, centerY, notAnAttribute };
enum class NSLayoutRelation { lessThanOrEqual, equal, greaterThanOrEqual };

// A view, or one of its guides (the safe area, the layout margins).
struct LayoutItem {
    enum class Guide { none, safeArea, margins };
    std::weak_ptr<UIView> view;
    Guide guide = Guide::none;
    bool operator==(const LayoutItem& o) const {
        return !view.owner_before(o.view) && !o.view.owner_before(view) && guide == o.guide;
    }
};

class NSLayoutAnchor {
public:
    NSLayoutAnchor(LayoutItem item, NSLayoutAttribute attribute) : item_(std::move(item)), attribute_(attribute) {}
    const LayoutItem& item() const { return item_; }
    NSLayoutAttribute attribute() const { return attribute_; }

    std::shared_ptr<NSLayoutConstraint> constraint(const NSLayoutAnchor& equalTo, double constant = 0) const;
    std::shared_ptr<NSLayoutConstraint> constraintGreaterThanOrEqualTo(const NSLayoutAnchor& other, double constant = 0) const;
    std::shared_ptr<NSLayoutConstraint> constraintLessThanOrEqualTo(const NSLayoutAnchor& other, double constant = 0) const;
    // Dimensions only: a fixed size, or a multiple of another dimension.
    std::shared_ptr<NSLayoutConstraint> constraint(double equalToConstant) const;
    std::shared_ptr<NSLayoutConstraint> constraint(const NSLayoutAnchor& equalTo, double multiplier, double constant) const;

private:
    LayoutItem item_;
    NSLayoutAttribute attribute_;
};

// The anchors of a guide of a view.
class UILayoutGuide {
public:
    explicit UILayoutGuide(LayoutItem item) : item_(std::move(item)) {}
    NSLayoutAnchor leadingAnchor() const { return {item_, NSLayoutAttribute::leading}; }
    NSLayoutAnchor trailingAnchor() const { return {item_, NSLayoutAttribute::trailing}; }
    NSLayoutAnchor leftAnchor() const { return {item_, NSLayoutAttribute::left}; }
    NSLayoutAnchor rightAnchor() const { return {item_, NSLayoutAttribute::right}; }
    NSLayoutAnchor topAnchor() const { return {item_, NSLayoutAttribute::top}; }
    NSLayoutAnchor bottomAnchor() const { return {item_, NSLayoutAttribute::bottom}; }
    NSLayoutAnchor widthAnchor() const { return {item_, NSLayoutAttribute::width}; }
    NSLayoutAnchor heightAnchor() const { return {item_, NSLayoutAttribute::height}; }
    NSLayoutAnchor centerXAnchor() const { return {item_, NSLayoutAttribute::centerX}; }
    NSLayoutAnchor centerYAnchor() const { return {item_, NSLayoutAttribute::centerY}; }

private:
    LayoutItem item_;
};

class NSLayoutConstraint : public std::enable_shared_from_this<NSLayoutConstraint> {
public:
    NSLayoutConstraint(LayoutItem first, NSLayoutAttribute firstAttribute, NSLayoutRelation relation, LayoutItem second,
                       NSLayoutAttribute secondAttribute, double multiplier, double constant)
        : firstItem(std::move(first)), firstAttribute(firstAttribute), relation(relation),
          secondItem(std::move(second)), secondAttribute(secondAttribute), multiplier(multiplier), constant(constant) {}

    const LayoutItem firstItem;
    const NSLayoutAttribute firstAttribute;
    const NSLayoutRelation relation;
    const LayoutItem secondItem;  // no view for a fixed dimension
    const NSLayoutAttribute secondAttribute;
    const double multiplier;
    // Changed later to move a view; takes effect at the next layout.
    double constant;
    float priority = 1000;
    std::string identifier;

    // An active constraint is kept by its first view (or the second's, for a fixed size of a
    // guide); it holds its views weakly, so it goes with them.
    bool isActive() const { return active_; }
    void setActive(bool active);
    static void activate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);

private:
    bool active_ = false;
};

}  // namespace ui
