#pragma once
// A wheel picker driven by a model, used as a text field's input view (graduation year, start
// date, experience dates) with its `toolbar` as the field's accessory view.
#include <memory>
#include <string>

#include "app/core/AccessibilityIdentifier.h"
#include "platform/ui/UIPickerView.h"

namespace kestrova {

class DatePickerViewModelType {
public:
    virtual ~DatePickerViewModelType() = default;
    virtual AccessibilityIdentifier accessibilityIdentifier() const = 0;
    virtual AccessibilityIdentifier okButtonAccessibilityIdentifier() const = 0;
    virtual int numberOfComponents() const = 0;
    virtual int numberOfRows(int component) const = 0;
    virtual int selectedRow(int component) const = 0;
    virtual std::string title(int row, int component) const = 0;
    // Records the selection and publishes the new value to the form.
    virtual void didSelect(int row, int component) = 0;
};

class DatePickerView : public ui::UIPickerView, public ui::UIPickerViewDataSource, public ui::UIPickerViewDelegate {
public:
    // Use `make`: the picker is its own data source and delegate.
    explicit DatePickerView(std::shared_ptr<DatePickerViewModelType> viewModel);
    static std::shared_ptr<DatePickerView> make(std::shared_ptr<DatePickerViewModelType> viewModel);
    std::string className() const override { return "DatePickerView"; }

    const std::shared_ptr<DatePickerViewModelType> viewModel;

    // The keyboard toolbar of the field that uses the picker: a Done button on the right.
    std::shared_ptr<ui::UIToolbar> toolbar();
    // Ends editing of whatever holds the focus, through the application.
    void hideKeyboard();

    void willMoveToSuperview(const std::shared_ptr<ui::UIView>& newSuperview) override;
    void didMoveToSuperview() override;

    int numberOfComponents(ui::UIPickerView&) override;
    int numberOfRows(ui::UIPickerView&, int component) override;
    std::optional<ui::NSAttributedString> attributedTitleForRow(ui::UIPickerView&, int row, int component) override;
    void didSelectRow(ui::UIPickerView&, int row, int component) override;
};

}  // namespace kestrova
