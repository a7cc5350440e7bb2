#pragma once
// The one sheet an apply screen may present over itself. Its identity is the payload object's, so a
// new payload always counts as a new sheet.
#include <cstdint>
#include <memory>
#include <variant>

#include "app/apply/DocumentPreviewViewModel.h"
#include "app/apply/PDFDocumentPickerViewModel.h"

namespace kestrova {

class ApplicationMessageInputViewModel;

class ApplicationSheet {
public:
    enum class Kind { documentPicker, documentPreview, messageInput };

    static ApplicationSheet documentPicker(std::shared_ptr<PDFDocumentPickerViewModel> model) { return ApplicationSheet(std::move(model)); }
    static ApplicationSheet documentPreview(std::shared_ptr<DocumentPreviewViewModel> model) { return ApplicationSheet(std::move(model)); }
    static ApplicationSheet messageInput(std::shared_ptr<ApplicationMessageInputViewModel> model) { return ApplicationSheet(std::move(model)); }

    Kind kind() const { return static_cast<Kind>(payload_.index()); }
    // The payload of the case; null for another case.
    std::shared_ptr<PDFDocumentPickerViewModel> picker() const { return get<0>(); }
    std::shared_ptr<DocumentPreviewViewModel> preview() const { return get<1>(); }
    std::shared_ptr<ApplicationMessageInputViewModel> messageInput() const { return get<2>(); }

    // The payload object's address.
    std::uintptr_t id() const {
        return std::visit([](const auto& p) { return reinterpret_cast<std::uintptr_t>(p.get()); }, payload_);
    }
    friend bool operator==(const ApplicationSheet& a, const ApplicationSheet& b) { return a.id() == b.id(); }

private:
    using Payload = std::variant<std::shared_ptr<PDFDocumentPickerViewModel>, std::shared_ptr<DocumentPreviewViewModel>,
                                 std::shared_ptr<ApplicationMessageInputViewModel>>;
    explicit ApplicationSheet(Payload payload) : payload_(std::move(payload)) {}
    template <std::size_t I>
    std::variant_alternative_t<I, Payload> get() const {
        if (const auto* p = std::get_if<I>(&payload_)) return *p;
        return nullptr;
    }
    Payload payload_;
};

}  // namespace kestrova
