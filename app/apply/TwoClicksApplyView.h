#pragma once
// The two-click apply screen: its container (navigation title and the one sheet) and its content
// (banner, resume block, apply button at the bottom).
#include "app/apply/TwoClicksApplyViewModel.h"
#include <memory>
#include <optional>

#include "platform/views/Binding.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct TwoClicksApplyView {
    views::EnvironmentObject<TwoClicksApplyViewModel> viewModel;
    views::Node body() const;
};

struct TwoClicksApplyViewContainer {
    views::EnvironmentObject<TwoClicksApplyViewModel> viewModel;
    views::Node body() const;
};

// The content of an apply screen's sheet, by its case.
views::Node applicationSheetContent(const ApplicationSheet& sheet);

// Whether an apply screen's sheet is up; the user's dismissal empties the model's sheet.
template <class Model>
views::Binding<bool> applicationSheetPresented(std::shared_ptr<Model> model, reactive::Published<std::optional<ApplicationSheet>> Model::*sheet) {
    return views::Binding<bool>([model, sheet] { return ((*model).*sheet).get().has_value(); },
                                [model, sheet](bool shown) {
                                    if (!shown) ((*model).*sheet).set(std::nullopt);
                                });
}

}  // namespace kestrova
