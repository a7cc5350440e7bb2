/*
 * Holds what a bar shows as plain data: items with a title, image or custom view, grouped left and
 * right with the title and back button settings. Nothing here draws or runs an action, and
 * changing a field notifies nobody.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIView.h"

namespace ui {

class UIBarButtonItem {
public:
    enum class Style { plain, done };
    // The values index the title table in UIBarButtonItem::system, so reordering them changes the
    // titles.
    enum class SystemItem { done, cancel, close, add, edit, save, action, flexibleSpace, fixedSpace };

    UIBarButtonItem() = default;
    UIBarButtonItem(std::string title, Style style, std::function<void()> action)
        : title(std::move(title)), style(style), action(std::move(action)) {}
    // Titled as the system titles the item, in the person's language at the time it is made.
    static std::shared_ptr<UIBarButtonItem> system(SystemItem item, std::function<void()> action);
    static std::shared_ptr<UIBarButtonItem> withCustomView(std::shared_ptr<UIView> view);

    std::string title;
    std::string imageName;
    Style style = Style::plain;
    // Empty on a default-made item, including one from withCustomView, so test it before calling.
    std::function<void()> action;
    std::shared_ptr<UIView> customView;
    std::string accessibilityIdentifier;
    bool isEnabled = true;
    std::optional<UIColor> tintColor;
    // Set by system() and unset on items made otherwise, for which isSpace() is then false.
    std::optional<SystemItem> systemItem;
    // Spaces of a toolbar: laid out, never shown or tapped.
    bool isSpace() const { return systemItem == SystemItem::flexibleSpace || systemItem == SystemItem::fixedSpace; }
};

class UINavigationItem {
public:
    std::string title;
    std::shared_ptr<UIView> titleView;
    std::vector<std::shared_ptr<UIBarButtonItem>> leftBarButtonItems;
    std::vector<std::shared_ptr<UIBarButtonItem>> rightBarButtonItems;
    bool hidesBackButton = false;
    std::string backButtonTitle;
    enum class LargeTitleDisplayMode { automatic, always, never };
    LargeTitleDisplayMode largeTitleDisplayMode = LargeTitleDisplayMode::automatic;

    // Sees only the front of the list; null when it is empty.
    std::shared_ptr<UIBarButtonItem> leftBarButtonItem() const {
        return leftBarButtonItems.empty() ? nullptr : leftBarButtonItems.front();
    }
    std::shared_ptr<UIBarButtonItem> rightBarButtonItem() const {
        return rightBarButtonItems.empty() ? nullptr : rightBarButtonItems.front();
    }
    // Replaces the whole list: with three items on the left, one call leaves one.
    void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item) { setSingle(leftBarButtonItems, std::move(item)); }
    void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item) { setSingle(rightBarButtonItems, std::move(item)); }
    void setHidesBackButton(bool hidden, bool /*animated*/) { hidesBackButton = hidden; }

private:
    // A null item leaves the list empty instead of storing a null entry, so setting null removes
    // the items.
    static void setSingle(std::vector<std::shared_ptr<UIBarButtonItem>>& list, std::shared_ptr<UIBarButtonItem> item) {
        list.clear();
        if (item) list.push_back(std::move(item));
    }
};

}  // namespace ui
