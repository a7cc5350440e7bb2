#pragma once
// A tab bar of items with tags and identifiers; the user's tap goes to the delegate.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIView.h"

namespace ui {

class UITabBarItem {
public:
    UITabBarItem() = default;
    UITabBarItem(std::string title, std::string image, std::string selectedImage, int tag = 0)
        : title(std::move(title)), image(std::move(image)), selectedImage(std::move(selectedImage)), tag(tag) {}
    std::string title;
    std::string image;
    std::string selectedImage;
    int tag = 0;
    std::string accessibilityIdentifier;
    std::optional<std::string> badgeValue;
    bool isEnabled = true;
};

struct UITabBarAppearance {
    std::optional<UIColor> backgroundColor;
    std::optional<UIColor> selectedItemColor;
    std::optional<UIColor> normalItemColor;
    std::string titleTypography;
    bool hidesShadow = false;
};

class UITabBar;
class UITabBarDelegate {
public:
    virtual ~UITabBarDelegate() = default;
    virtual void tabBarDidSelectItem(UITabBar&, const std::shared_ptr<UITabBarItem>&) {}
};

class UITabBar : public UIView {
public:
    std::string className() const override { return "UITabBar"; }

    std::vector<std::shared_ptr<UITabBarItem>> items;
    void setItems(std::vector<std::shared_ptr<UITabBarItem>> newItems, bool /*animated*/) { items = std::move(newItems); }
    // Selecting in code does not tell the delegate, as on the platform.
    std::shared_ptr<UITabBarItem> selectedItem;
    std::weak_ptr<UITabBarDelegate> delegate;
    std::optional<UITabBarAppearance> standardAppearance;
    std::optional<UITabBarAppearance> scrollEdgeAppearance;

    // The user's tap on an item: it becomes selected and the delegate hears of it.
    bool userSelect(const std::shared_ptr<UITabBarItem>& item);
};

}  // namespace ui
