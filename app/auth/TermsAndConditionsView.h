#pragma once
#include "app/auth/TermsAndConditionsViewModel.h"
#include "platform/lumaform/Components.h"
#include "platform/views/Binding.h"
#include "platform/views/Node.h"

namespace kestrova {

struct TermsAndConditionsView {
    std::shared_ptr<TermsAndConditionsViewModel> viewModel;
    // Owned by the host, which sizes the toggle carrying this text; it only ever grows.
    views::Binding<double> desiredHeight;

    views::Node body() const;

    // The sentence (body-small, weight 2, design colour 7) with each link heavier over its range.
    static lumaform::AttributedText makeAttributedText(const TermsAndConditionsViewModel& viewModel);
    // A measured height raises the binding, later on the main queue, when it is greater than its
    // value; a smaller one changes nothing.
    static void reportHeight(views::Binding<double> desiredHeight, double measured);
};

}  // namespace kestrova
