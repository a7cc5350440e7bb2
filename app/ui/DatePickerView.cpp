/*
 * A picker wheel that takes its components, rows, titles and selection from a view model and sends
 * each choice back to it. It acts as its own delegate and data source, which needs a shared
 * pointer to itself, so it has to be created through `make` and not by the constructor alone.
 * Entering or leaving a superview also switches a scroll setting shared by the whole app.
 */
#include "app/ui/DatePickerView.h"

#include "platform/lumaform/Design.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScrollView.h"

namespace kestrova {

DatePickerView::DatePickerView(std::shared_ptr<DatePickerViewModelType> model) : viewModel(std::move(model)) {
    frame = {};
}

std::shared_ptr<DatePickerView> DatePickerView::make(std::shared_ptr<DatePickerViewModelType> viewModel) {
    auto picker = std::make_shared<DatePickerView>(std::move(viewModel));
    // Both roles are set before the rows are selected, so that the picker can already ask how many
    // components and rows it has.
    picker->delegate = std::static_pointer_cast<ui::UIPickerViewDelegate>(picker);
    picker->dataSource = std::static_pointer_cast<ui::UIPickerViewDataSource>(picker);
    picker->backgroundColor = lumaform::uiColor(13);
    for (int component = 0; component < picker->viewModel->numberOfComponents(); ++component) {
        picker->selectRow(picker->viewModel->selectedRow(component), component, false);
    }
    picker->accessibilityIdentifier = picker->viewModel->accessibilityIdentifier().identifier();
    return picker;
}

std::shared_ptr<ui::UIToolbar> DatePickerView::toolbar() {
    auto bar = std::make_shared<ui::UIToolbar>();
    bar->frame = {{0, 0}, {320, 44}};
    // The button holds the picker weakly, so the toolbar does not keep it alive. The pointer has
    // the base view's type, hence the cast back before the call.
    std::weak_ptr<ui::UIView> weak = weak_from_this();
    auto done = ui::UIBarButtonItem::system(ui::UIBarButtonItem::SystemItem::done, [weak] {
        if (auto picker = std::dynamic_pointer_cast<DatePickerView>(weak.lock())) picker->hideKeyboard();
    });
    done->accessibilityIdentifier = viewModel->okButtonAccessibilityIdentifier().identifier();
    // The flexible space comes first and pushes Done to the trailing end.
    bar->setItems({ui::UIBarButtonItem::system(ui::UIBarButtonItem::SystemItem::flexibleSpace, nullptr), done}, false);
    bar->tintColor = lumaform::uiColor(0);
    bar->sizeToFit();
    return bar;
}

// Asking the application saves the picker from knowing which field it is the keyboard of.
void DatePickerView::hideKeyboard() { ui::UIApplication::shared().resignFirstResponder(); }

void DatePickerView::willMoveToSuperview(const std::shared_ptr<ui::UIView>& newSuperview) {
    ui::UIPickerView::willMoveToSuperview(newSuperview);
    // While the picker shows, scroll views made meanwhile keep the keyboard when dragged.
    ui::UIScrollView::appearance().keyboardDismissMode =
        newSuperview ? ui::UIScrollViewKeyboardDismissMode::none : ui::UIScrollViewKeyboardDismissMode::onDrag;
}

void DatePickerView::didMoveToSuperview() {
    ui::UIPickerView::didMoveToSuperview();
    // This also runs after a removal, when there is nothing to report.
    if (!superview()) return;
    // The form gets the preselected value as soon as the picker shows.
    for (int component = 0; component < viewModel->numberOfComponents(); ++component) {
        // With three components the model gets three calls, for components 0, 1 and 2, each with
        // the row it named itself. This repeats every time the picker is added to a view.
        viewModel->didSelect(viewModel->selectedRow(component), component);
    }
}

int DatePickerView::numberOfComponents(ui::UIPickerView&) { return viewModel->numberOfComponents(); }

int DatePickerView::numberOfRows(ui::UIPickerView&, int component) { return viewModel->numberOfRows(component); }

std::optional<ui::NSAttributedString> DatePickerView::attributedTitleForRow(ui::UIPickerView&, int row, int component) {
    auto attributes = lumaform::uiTextAttributes(lumaform::Typography::body, lumaform::FontWeight(2));
    attributes[ui::NSForegroundColorAttributeName] = lumaform::uiColor(7).name;
    // The paragraph style is replaced by a centred one only if the typography supplied one and it
    // is mutable; otherwise the attributes stay as they are.
    if (auto it = attributes.find(ui::NSParagraphStyleAttributeName);
        it != attributes.end() && lumaform::isMutableParagraphStyle(it->second)) {
        it->second = lumaform::paragraphStyle(true, "center");
    }
    return ui::NSAttributedString(viewModel->title(row, component), attributes);
}

// The user's choice reaches the model by the same call as the preselected rows, so the model need
// not tell them apart.
void DatePickerView::didSelectRow(ui::UIPickerView&, int row, int component) { viewModel->didSelect(row, component); }

}  // namespace kestrova
