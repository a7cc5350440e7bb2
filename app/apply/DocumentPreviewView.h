#pragma once
// The preview sheet of a document, with its cancel and confirm actions; it closes itself.
#include <memory>

#include "app/apply/DocumentPreviewViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct DocumentPreviewView {
    views::ObservedObject<DocumentPreviewViewModel> viewModel;
    views::Environment<views::PresentationMode> presentationMode{&views::EnvironmentValues::presentationMode};
    views::Node body() const;
};

}  // namespace kestrova
