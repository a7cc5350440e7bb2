#pragma once
// The preview sheet of a document: the document drawn by the web view under a navigation bar
// with the cancel (or close) and confirm buttons. The model is observed, so that the sheet shows
// the web view's progress, a load that failed, and a document whose text was cut or unreadable.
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
