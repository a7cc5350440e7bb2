#include "platform/ui/UITabBar.h"

#include <algorithm>

namespace ui {

bool UITabBar::userSelect(const std::shared_ptr<UITabBarItem>& item) {
    if (!item || !item->isEnabled || isHidden) return false;
    if (std::find(items.begin(), items.end(), item) == items.end()) return false;
    selectedItem = item;
    if (auto d = delegate.lock()) d->tabBarDidSelectItem(*this, item);
    return true;
}

}  // namespace ui
