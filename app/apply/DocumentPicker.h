#pragma once
// The system document picker as a declarative view, reporting to its model. Picking or cancelling
// closes the sheet it is shown in, as the system picker goes away by itself.
#include <memory>

#include "app/apply/PDFDocumentPickerViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct DocumentPicker {
    std::shared_ptr<PDFDocumentPickerViewModel> viewModel;
    views::Environment<views::PresentationMode> presentationMode{&views::EnvironmentValues::presentationMode};
    views::Node body() const;
};

}  // namespace kestrova
