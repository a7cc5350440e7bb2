#pragma once
// The extension's screen: the shared PDF's preview (or, signed out, the banner that says why
// nothing can be sent), the upload button at the bottom, the title and a close button in the bar.
// It sets no accessibility identifiers: a person (and a test) finds its parts by their texts.
#include "platform/views/Node.h"
#include "platform/views/State.h"
#include "share-extension/CvdropViewModel.h"

namespace kestrova::cvdrop {

struct CvdropView {
    views::EnvironmentObject<CvdropViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova::cvdrop
