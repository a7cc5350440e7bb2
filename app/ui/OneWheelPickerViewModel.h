#pragma once
// A wheel of one column over a list of items (the graduation years, the start months): each row
// the wheel reports becomes the selection and its item is published, the row reported as the
// wheel shows included. A row outside the list is ignored.
#include <cstddef>
#include <string>
#include <vector>

#include "app/ui/DatePickerView.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/PassthroughSubject.h"

namespace kestrova {

template <class Item>
class OneWheelPickerViewModel : public DatePickerViewModelType {
public:
    std::vector<Item> items;
    reactive::AnyPublisher<Item, reactive::Never> selectedItem;

    int numberOfComponents() const override { return 1; }
    int numberOfRows(int) const override { return static_cast<int>(items.size()); }
    int selectedRow(int) const override { return selectedRow_; }
    std::string title(int row, int) const override { return holds(row) ? rowTitle(items[static_cast<std::size_t>(row)]) : std::string(); }
    void didSelect(int row, int) override {
        if (!holds(row)) return;
        // The row first: whoever hears the item reads the new selection.
        selectedRow_ = row;
        selectedItemSubject_.send(items[static_cast<std::size_t>(row)]);
    }

protected:
    explicit OneWheelPickerViewModel(int initialRow) : selectedRow_(initialRow) {
        // In the body: the subject is declared after the publisher it feeds.
        selectedItem = selectedItemSubject_.eraseToAnyPublisher();
    }
    virtual std::string rowTitle(const Item& item) const = 0;
    bool holds(int row) const { return row >= 0 && row < static_cast<int>(items.size()); }

    int selectedRow_;

private:
    reactive::PassthroughSubject<Item, reactive::Never> selectedItemSubject_;
};

}  // namespace kestrova
