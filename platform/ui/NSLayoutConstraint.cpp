/*
 * Turns pairs of anchors into constraint objects and switches those on and off. The anchor methods
 * go through one helper and differ in relation, second item, multiplier and constant; what they
 * return is inactive. It has no effect on a view until setActive hands it to one of the views it
 * names, which then keeps it.
 */
#include "platform/ui/NSLayoutConstraint.h"

#include "platform/ui/UIView.h"

namespace ui {

namespace {
std::shared_ptr<NSLayoutConstraint> make(const NSLayoutAnchor& first, NSLayoutRelation relation, const LayoutItem& second,
                                         NSLayoutAttribute secondAttribute, double multiplier, double constant) {
    return std::make_shared<NSLayoutConstraint>(first.item(), first.attribute(), relation, second, secondAttribute,
                                                multiplier, constant);
}
}  // namespace

std::shared_ptr<NSLayoutConstraint> NSLayoutAnchor::constraint(const NSLayoutAnchor& equalTo, double constant) const {
    return make(*this, NSLayoutRelation::equal, equalTo.item(), equalTo.attribute(), 1, constant);
}

std::shared_ptr<NSLayoutConstraint> NSLayoutAnchor::constraintGreaterThanOrEqualTo(const NSLayoutAnchor& other,
                                                                                   double constant) const {
    return make(*this, NSLayoutRelation::greaterThanOrEqual, other.item(), other.attribute(), 1, constant);
}

std::shared_ptr<NSLayoutConstraint> NSLayoutAnchor::constraintLessThanOrEqualTo(const NSLayoutAnchor& other,
                                                                                double constant) const {
    return make(*this, NSLayoutRelation::lessThanOrEqual, other.item(), other.attribute(), 1, constant);
}

std::shared_ptr<NSLayoutConstraint> NSLayoutAnchor::constraint(double equalToConstant) const {
    // A fixed size has no second item, so multiplier 0 leaves the constant alone: 44 gives a
    // dimension of 44.
    return make(*this, NSLayoutRelation::equal, LayoutItem{}, NSLayoutAttribute::notAnAttribute, 0, equalToConstant);
}

std::shared_ptr<NSLayoutConstraint> NSLayoutAnchor::constraint(const NSLayoutAnchor& equalTo, double multiplier,
                                                               double constant) const {
    // With multiplier 0.5 and constant 8, a dimension of 200 gives 0.5 * 200 + 8 = 108.
    return make(*this, NSLayoutRelation::equal, equalTo.item(), equalTo.attribute(), multiplier, constant);
}

void NSLayoutConstraint::setActive(bool active) {
    if (active == active_) return;
    // Views are held weakly, so the lock fails for an item without a view as well as for a view
    // that is gone; the second item is then tried.
    auto keeper = firstItem.view.lock();
    if (!keeper) keeper = secondItem.view.lock();
    // A constraint whose views are gone has nothing to keep it; it stays inactive.
    if (!keeper) return;
    // Set before the view is called, so a nested call with the same value returns at the check
    // above.
    active_ = active;
    if (active) {
        // shared_from_this needs a constraint already owned by a shared_ptr, as make returns it;
        // one on the stack would throw here.
        keeper->addConstraint(shared_from_this());
    } else {
        keeper->removeConstraint(shared_from_this());
    }
}

void NSLayoutConstraint::activate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints) {
    for (auto& c : constraints) {
        // Null entries are skipped, so a list may hold constraints that were never built.
        if (c) c->setActive(true);
    }
}

void NSLayoutConstraint::deactivate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints) {
    for (auto& c : constraints) {
        if (c) c->setActive(false);
    }
}

}  // namespace ui
