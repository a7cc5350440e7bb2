/*
 * Wraps the system's document picker controller in a declarative node. The body gives its factory
 * the view model and the presentation mode; the delegate built from them closes the sheet on
 * either outcome, then passes the picked URLs or the cancellation to the model.
 */
#include "app/apply/DocumentPicker.h"

#include "platform/ui/SystemControllers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

class PickerDelegate : public ui::UIDocumentPickerDelegate {
public:
    PickerDelegate(std::shared_ptr<PDFDocumentPickerViewModel> model, views::PresentationMode mode)
        : model_(std::move(model)), mode_(std::move(mode)) {}
    void documentPickerDidPickDocumentsAt(ui::UIDocumentPickerViewController&, const std::vector<foundation::URL>& urls) override {
        // The local copy keeps the model alive through the call below, even if dismissing releases
        // the picker and this delegate with it. No member is read after the dismissal.
        auto model = model_;
        mode_.dismiss();
        model->didPickDocuments(urls);
    }
    void documentPickerWasCancelled(ui::UIDocumentPickerViewController&) override {
        auto model = model_;
        mode_.dismiss();
        model->didCancel();
    }

private:
    std::shared_ptr<PDFDocumentPickerViewModel> model_;
    views::PresentationMode mode_;
};

// The picker keeps its delegate: the delegate link itself is weak.
class PickerController : public ui::UIDocumentPickerViewController {
public:
    PickerController(std::vector<std::string> types, std::shared_ptr<PickerDelegate> keep)
        : ui::UIDocumentPickerViewController(std::move(types), true), keep_(std::move(keep)) {
        // Set from the member: the parameter has already been moved from.
        delegate = keep_;
    }

private:
    std::shared_ptr<PickerDelegate> keep_;
};

}  // namespace

views::Node DocumentPicker::body() const {
    auto model = viewModel;
    auto mode = presentationMode.get();
    return views::ControllerRepresentable("DocumentPicker", [model, mode]() -> std::shared_ptr<ui::UIViewController> {
        auto picker = std::make_shared<PickerController>(model->documentTypes, std::make_shared<PickerDelegate>(model, mode));
        // The delegate takes a list of URLs, but one pick brings a single file.
        picker->allowsMultipleSelection = false;
        return picker;
    });
}

}  // namespace kestrova
