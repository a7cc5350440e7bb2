#pragma once
// The one sheet an apply screen may present over itself. Its identity is the payload object's, so a
// new payload always counts as a new sheet.
#include <cstdint>
#include <memory>

#include "app/apply/DocumentPreviewViewModel.h"
#include "app/apply/PDFDocumentPickerViewModel.h"

namespace kestrova {

class ApplicationMessageInputViewModel;

class ApplicationSheet {
public:
    enum class Kind { documentPicker, documentPreview, messageInput };

    // Out of line: inlined into an optional's copy, GCC at -O2 loses track of whether the sheet is there.
    ApplicationSheet(const ApplicationSheet&);
    ApplicationSheet(ApplicationSheet&&) noexcept;
    ApplicationSheet& operator=(const ApplicationSheet&);
    ApplicationSheet& operator=(ApplicationSheet&&) noexcept;
    ~ApplicationSheet();

    static ApplicationSheet documentPicker(std::shared_ptr<PDFDocumentPickerViewModel> model) {
        ApplicationSheet sheet(Kind::documentPicker, model.get());
        sheet.picker_ = std::move(model);
        return sheet;
    }
    static ApplicationSheet documentPreview(std::shared_ptr<DocumentPreviewViewModel> model) {
        ApplicationSheet sheet(Kind::documentPreview, model.get());
        sheet.preview_ = std::move(model);
        return sheet;
    }
    static ApplicationSheet messageInput(std::shared_ptr<ApplicationMessageInputViewModel> model) {
        ApplicationSheet sheet(Kind::messageInput, model.get());
        sheet.messageInput_ = std::move(model);
        return sheet;
    }

    Kind kind() const { return kind_; }
    // The payload of the case; null for another case.
    const std::shared_ptr<PDFDocumentPickerViewModel>& picker() const { return picker_; }
    const std::shared_ptr<DocumentPreviewViewModel>& preview() const { return preview_; }
    const std::shared_ptr<ApplicationMessageInputViewModel>& messageInput() const { return messageInput_; }

    // The payload object's address.
    std::uintptr_t id() const { return id_; }
    friend bool operator==(const ApplicationSheet& a, const ApplicationSheet& b) { return a.id_ == b.id_; }

private:
    ApplicationSheet(Kind kind, const void* payload) : kind_(kind), id_(reinterpret_cast<std::uintptr_t>(payload)) {}
    Kind kind_;
    std::uintptr_t id_;
    // One strong reference, to the payload of the case.
    std::shared_ptr<PDFDocumentPickerViewModel> picker_;
    std::shared_ptr<DocumentPreviewViewModel> preview_;
    std::shared_ptr<ApplicationMessageInputViewModel> messageInput_;
};

}  // namespace kestrova
