/*
 * Draws the list of levels, one button for each cell model, in the order the list model holds
 * them. A tap only sends the cell's level into its subject; the mark changes when the list model
 * answers by setting isSelected, which the cell's body reads.
 */
#include "app/criteria/LanguageLevelsView.h"

#include "app/core/Localized.h"
#include "app/criteria/CriteriaSupport.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

views::Node LanguageLevelCellView::body() const {
    using namespace views;
    auto row = viewModel.get();
    std::vector<Node> label{TextVerbatim(row->displayValue)
                                .foregroundColor(lumaform::designColor(7))
                                .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)))
                                .multilineTextAlignment(Alignment::leading),
                            Spacer()};
    if (row->isSelected.get()) {
        label.push_back(lumaform::image(lumaform::LumaformImage(23), ui::CGSize{24, 24}).foregroundColor(lumaform::designColor(0)));
    }
    // The action holds the cell weakly, so a button that is kept around doesn't prolong the
    // model's life, and a tap after the model is gone does nothing.
    std::weak_ptr<LanguageLevelCellViewModel> weak = row;
    Node button = Button(HStack(Alignment::center, 0, std::move(label))
                             .padding(EdgeInsets{12, lumaform::LumaformConstant::defaultPadding, 12, 12}),
                         [weak] {
                             if (auto self = weak.lock()) self->didSelectLevelSubject.send(self->level);
                         });
    // The image shows the choice only to the eye; the trait tells assistive technologies the same.
    return row->isSelected.get() ? button.accessibilityAddTraits("isSelected") : button;
}

views::Node LanguageLevelsView::body() const {
    using namespace views;
    std::vector<Node> rows;
    for (const auto& row : viewModel.get()->levelsCellsViewModels.get()) rows.push_back(Node(LanguageLevelCellView{row}));
    return VStack(Alignment::center, 0, std::move(rows));
}

}  // namespace kestrova
