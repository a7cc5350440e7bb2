/*
 * Shows tab items as equal-width buttons over a background view and passes taps on to the
 * delegate. The public items list is the source of truth; buttons_ mirrors it and is brought up to
 * date at layout. A tap runs from the button's action to userSelect, which sets selectedItem
 * before the delegate hears.
 */
#include "platform/ui/UITabBar.h"

#include <algorithm>

namespace ui {

UITabBarButton::UITabBarButton(std::weak_ptr<UITabBar> bar, std::shared_ptr<UITabBarItem> item)
    : item_(std::move(item)) {
    accessibilityIdentifier = item_->accessibilityIdentifier;
    accessibilityLabel = item_->title;
    // Weak captures, because the bar owns its buttons and a strong pointer back would keep both
    // alive.
    addAction(
        [bar, item = std::weak_ptr<UITabBarItem>(item_)](UIControl&) {
            auto b = bar.lock();
            auto i = item.lock();
            if (b && i) b->userSelect(i);
        },
        UIControlEvents::touchUpInside);
}

UITabBar::UITabBar() : background_(std::make_shared<UIView>()) {
    background_->isUserInteractionEnabled = false;
    frame.size = CGSize{kDefaultScreenSize.width, kHeight};
}

void UITabBar::setItems(std::vector<std::shared_ptr<UITabBarItem>> newItems, bool /*animated*/) {
    items = std::move(newItems);
    layoutSubviews();
}

void UITabBar::syncButtons() {
    bool same = buttons_.size() == items.size();
    // Compared by identity and order; a differing size ends the loop before buttons_ can be
    // indexed past its end.
    for (size_t i = 0; same && i < items.size(); ++i) same = buttons_[i]->item() == items[i];
    if (same && background_->superview()) return;
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    if (!background_->superview()) insertSubview(background_, 0);
    std::weak_ptr<UITabBar> self = std::static_pointer_cast<UITabBar>(weak_from_this().lock());
    for (auto& item : items) {
        auto button = std::make_shared<UITabBarButton>(self, item);
        buttons_.push_back(button);
        addSubview(button);
    }
}

void UITabBar::layoutSubviews() {
    // Buttons need a weak pointer to the bar, which exists only once a shared_ptr owns it.
    if (weak_from_this().expired()) return;
    syncButtons();
    auto b = bounds();
    background_->frame = b;
    if (buttons_.empty()) return;
    // Three items on a 390-point bar get 130 points each, at x 0, 130 and 260.
    const double width = b.width() / static_cast<double>(buttons_.size());
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->frame = CGRect{{width * static_cast<double>(i), 0}, {width, b.height()}};
        buttons_[i]->isEnabled = buttons_[i]->item()->isEnabled;
        buttons_[i]->accessibilityIdentifier = buttons_[i]->item()->accessibilityIdentifier;
    }
}

bool UITabBar::userSelect(const std::shared_ptr<UITabBarItem>& item) {
    if (!item || !item->isEnabled || isHidden) return false;
    // An item dropped from the list since its button was made is refused.
    if (std::find(items.begin(), items.end(), item) == items.end()) return false;
    selectedItem = item;
    if (auto d = delegate.lock()) d->tabBarDidSelectItem(*this, item);
    return true;
}

}  // namespace ui
