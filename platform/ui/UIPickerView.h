#pragma once
// The wheel picker with its data source and delegate, and the toolbar a text field shows
// above it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/NSAttributedString.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIView.h"

namespace ui {

class UIPickerView;

class UIPickerViewDataSource {
public:
    virtual ~UIPickerViewDataSource() = default;
    virtual int numberOfComponents(UIPickerView&) = 0;
    virtual int numberOfRows(UIPickerView&, int component) = 0;
};

class UIPickerViewDelegate {
public:
    virtual ~UIPickerViewDelegate() = default;
    virtual std::optional<std::string> titleForRow(UIPickerView&, int /*row*/, int /*component*/) { return std::nullopt; }
    // Wins over the plain title when given.
    virtual std::optional<NSAttributedString> attributedTitleForRow(UIPickerView&, int /*row*/, int /*component*/) {
        return std::nullopt;
    }
    virtual void didSelectRow(UIPickerView&, int /*row*/, int /*component*/) {}
};

class UIPickerView : public UIView {
public:
    std::string className() const override { return "UIPickerView"; }

    std::weak_ptr<UIPickerViewDataSource> dataSource;
    std::weak_ptr<UIPickerViewDelegate> delegate;

    int numberOfComponents();
    int numberOfRows(int component);
    // The row's title as the delegate gives it (attributed first); "" without one.
    std::string title(int row, int component);
    // Selecting in code does not tell the delegate; rows out of range are ignored.
    void selectRow(int row, int component, bool animated);
    // -1 when the component has no rows.
    int selectedRow(int component);
    void reloadAllComponents() {}
    // The chosen titles of all components, joined by spaces.
    std::string selectedTitles();

    // The user's turn of a wheel: selects and tells the delegate. False when out of range.
    bool userSelect(int row, int component);
    // The first row of any component whose title is `title`; false when none has it.
    bool userSelectTitle(const std::string& title);

    CGSize intrinsicContentSize() const override { return {-1, 216}; }

private:
    std::map<int, int> selected_;
};

class UIToolbar : public UIView {
public:
    std::string className() const override { return "UIToolbar"; }
    std::vector<std::shared_ptr<UIBarButtonItem>> items;
    void setItems(std::vector<std::shared_ptr<UIBarButtonItem>> newItems, bool /*animated*/) { items = std::move(newItems); }
    CGSize sizeThatFits(CGSize size) const override { return {size.width > 0 ? size.width : kDefaultScreenSize.width, 44}; }
};

}  // namespace ui
