/*
 * Lays out the job criteria card as one column: a header row with the title and the edit button,
 * then a block for each line the view model prepared. The texts arrive finished from the view
 * model, and a tap goes back to it through `edit`.
 */
#include "app/criteria/SearchCriteriaCardView.h"

#include "app/core/Localized.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/core/AppEnvironment.h"
#include "app/core/AccessibilityIdentifier.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

views::Node SearchCriteriaCardView::body() const {
    using namespace views;
    using Id = AccessibilityIdentifier::ProfileJobCriteriaCardIdentifier;
    // The button's closure captures this shared pointer by value, so the model outlives the view
    // value that built the node.
    auto model = viewModel;
    std::vector<Node> rows{
        HStack(Alignment::center, std::nullopt,
               {accessibilityIdentifier(TextVerbatim(model->cardTitle).apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(4))),
                                        AccessibilityIdentifier::jobcriteriaCard(Id::cardTitle)),
                Spacer(),
                accessibilityIdentifier(lumaform::MainButton(model->editButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4)),
                                                             Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                                             [model] { model->edit(); })
                                            .apply(lumaform::LinkButtonStyle()),
                                        AccessibilityIdentifier::jobcriteriaCard(Id::editButton))})
            .padding(Edge::vertical, 12)};
    // The blocks keep the order of `criterias`. Each one takes its title as its identity, so
    // titles must differ within a card; two lines with the same title would share an id.
    for (const auto& line : model->criterias) {
        rows.push_back(VStack(Alignment::leading, 4,
                              {accessibilityIdentifier(TextVerbatim(line.title).apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(4))),
                                                       AccessibilityIdentifier::jobcriteriaCard(Id::itemTitle)),
                               accessibilityIdentifier(TextVerbatim(line.subTitle)
                                                           .apply(lumaform::typography(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                                                           .lineLimit(2)
                                                           .foregroundColor(lumaform::designColor(8)),
                                                       AccessibilityIdentifier::jobcriteriaCard(Id::itemSubTitle))})
                           .padding(Edge::vertical, 8)
                           .id(line.title));
    }
    // Stack spacing is 0 because the rows bring their own padding: two neighbouring blocks are 8 +
    // 8 = 16 apart, and the header and the first block 12 + 8 = 20.
    return VStack(Alignment::leading, 0, std::move(rows))
        .padding(Edge::vertical, 8)
        .padding(Edge::horizontal, lumaform::LumaformConstant::defaultPadding);
}

}  // namespace kestrova
