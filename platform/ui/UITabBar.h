#pragma once
// A tab bar of items with tags and identifiers; the user's tap goes to the delegate.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIControl.h"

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

class UITabBar;

// The button the bar shows for one item: a subview taking touches, one equal share of the
// bar's width, in item order.
class UITabBarButton : public UIControl {
public:
    UITabBarButton(std::weak_ptr<UITabBar> bar, std::shared_ptr<UITabBarItem> item);
    std::string className() const override { return "UITabBarButton"; }
    const std::shared_ptr<UITabBarItem>& item() const { return item_; }

private:
    std::shared_ptr<UITabBarItem> item_;
};

class UITabBar : public UIView {
public:
    UITabBar();
    std::string className() const override { return "UITabBar"; }

    // Assigned directly, the buttons follow at the next layout; `setItems` makes them at once.
    std::vector<std::shared_ptr<UITabBarItem>> items;
    void setItems(std::vector<std::shared_ptr<UITabBarItem>> newItems, bool animated);
    CGSize intrinsicContentSize() const override { return {-1, kHeight}; }
    CGSize sizeThatFits(CGSize size) const override { return {size.width > 0 ? size.width : frame.width(), kHeight}; }
    void layoutSubviews() override;
    static constexpr double kHeight = 49;
    // Selecting in code does not tell the delegate, as on the platform.
    std::shared_ptr<UITabBarItem> selectedItem;
    std::weak_ptr<UITabBarDelegate> delegate;
    std::optional<UITabBarAppearance> standardAppearance;
    std::optional<UITabBarAppearance> scrollEdgeAppearance;

    // The user's tap on an item: it becomes selected and the delegate hears of it.
    bool userSelect(const std::shared_ptr<UITabBarItem>& item);

private:
    void syncButtons();
    std::shared_ptr<UIView> background_;
    std::vector<std::shared_ptr<UITabBarButton>> buttons_;
};

}  // namespace ui
