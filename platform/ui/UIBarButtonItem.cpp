/*
 * Makes bar items from a system kind, with its title and style, or around a custom view.
 */
#include "platform/ui/UIBarButtonItem.h"

#include "platform/ui/SystemTexts.h"

namespace ui {

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::system(SystemItem item, std::function<void()> action) {
    // Indexed by the SystemItem value, so both lists must keep the same order: action is 6 and
    // takes "Share". A new kind needs its entry here.
    static const char* titles[] = {"Done", "Cancel", "Close", "Add", "Edit", "Save", "Share", "", ""};
    auto result = std::make_shared<UIBarButtonItem>(systemText(titles[static_cast<int>(item)]),
                                                    item == SystemItem::done ? Style::done : Style::plain,
                                                    std::move(action));
    result->systemItem = item;
    return result;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withCustomView(std::shared_ptr<UIView> view) {
    auto result = std::make_shared<UIBarButtonItem>();
    result->customView = std::move(view);
    return result;
}

}  // namespace ui
