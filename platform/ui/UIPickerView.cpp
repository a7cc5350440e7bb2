/*
 * Answers questions about rows and titles by asking the data source and delegate afresh each time,
 * and stores only the chosen row of each component. Both are held weakly, so without them counts
 * are 0 and titles empty.
 */
#include "platform/ui/UIPickerView.h"

namespace ui {

int UIPickerView::numberOfComponents() {
    auto source = dataSource.lock();
    return source ? source->numberOfComponents(*this) : 0;
}

int UIPickerView::numberOfRows(int component) {
    auto source = dataSource.lock();
    // The range check comes first, so the source is never asked about a component it does not
    // have.
    if (!source || component < 0 || component >= source->numberOfComponents(*this)) return 0;
    return source->numberOfRows(*this, component);
}

std::string UIPickerView::title(int row, int component) {
    auto d = delegate.lock();
    if (!d) return "";
    if (auto attributed = d->attributedTitleForRow(*this, row, component)) return attributed->string;
    return d->titleForRow(*this, row, component).value_or("");
}

void UIPickerView::selectRow(int row, int component, bool /*animated*/) {
    if (row < 0 || row >= numberOfRows(component)) return;
    selected_[component] = row;
}

int UIPickerView::selectedRow(int component) {
    const int rows = numberOfRows(component);
    if (rows == 0) return -1;
    auto it = selected_.find(component);
    // A stored row beyond the current count reads as 0 but is not erased: 5 reads as 0 with three
    // rows, and as 5 again with six.
    return it == selected_.end() || it->second >= rows ? 0 : it->second;
}

std::string UIPickerView::selectedTitles() {
    std::string out;
    for (int c = 0; c < numberOfComponents(); ++c) {
        int row = selectedRow(c);
        if (row < 0) continue;
        if (!out.empty()) out += ' ';
        out += title(row, c);
    }
    return out;
}

bool UIPickerView::userSelect(int row, int component) {
    if (isHidden || !isUserInteractionEnabled || row < 0 || row >= numberOfRows(component)) return false;
    // Keeps the picker alive if the delegate drops its last other owner. The row is stored first,
    // so the callback already reads the new selection.
    auto keep = weak_from_this().lock();
    selected_[component] = row;
    if (auto d = delegate.lock()) d->didSelectRow(*this, row, component);
    return true;
}

bool UIPickerView::userSelectTitle(const std::string& wanted) {
    for (int c = 0; c < numberOfComponents(); ++c) {
        for (int r = 0; r < numberOfRows(c); ++r) {
            // The first match decides, even when userSelect() refuses it.
            if (title(r, c) == wanted) return userSelect(r, c);
        }
    }
    return false;
}

}  // namespace ui
