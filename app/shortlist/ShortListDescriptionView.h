#pragma once
// The more-information screen about shortlists: a title, a first section of two bullet points
// and a second section of one paragraph. The student leaves it with the back button.
#include <string>

#include "app/shortlist/ShortlistOptionViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct ShortListDescriptionView {
    views::EnvironmentObject<ShortListDescriptionViewModel> viewModel;
    views::Node body() const;
};

// One bullet point: the sign stays level with the first line of a long text.
struct BulletPointView {
    std::string text;
    views::Node body() const;
};

}  // namespace kestrova
