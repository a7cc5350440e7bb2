/*
 * Draws the contract-types step from the view model's published values. While the catalogue loads,
 * the content is a set of inert placeholder rows; afterwards it is an optional banner, an optional
 * reload button and the offered rows. A tap on a row goes to its cell model, which reports the
 * change to the view model; the next button calls the view model's `confirm`. The view keeps no
 * state of its own, so what it shows depends on the model alone.
 */
#include "app/criteria/ContractTypesView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/ui/AsyncContentView.h"
#include "app/ui/CheckmarkCell.h"
#include "app/ui/LoadErrorView.h"
#include "app/ui/TitleView.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using ContractTypesId = AccessibilityIdentifier::ContractTypesIdentifier;

namespace {

// Placeholders and real rows share this look and differ in `interactive`: a tap on a placeholder
// returns before it reaches the cell. The loading binding is a constant false, since a tick is a
// local change with nothing to wait for.
Node row(const std::shared_ptr<ContractTypeCellViewModel>& cell, bool interactive) {
    std::weak_ptr<ContractTypeCellViewModel> weak = cell;
    return lumaform::MainButton(cell->name, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                [weak, interactive] {
                                    if (!interactive) return;
                                    if (auto self = weak.lock()) self->toggle();
                                })
        .apply(buttonStyle(CheckmarkCell{cell->isSelected.get()}));
}

}  // namespace

Node ContractTypesView::body() const {
    auto model = viewModel.get();
    std::vector<Node> content;
    // Loading replaces the whole content, so an earlier banner, reload button or list is not shown
    // beside the placeholders.
    if (model->isLoadingAvailableSearchCriteria.get()) {
        for (const auto& placeholder : model->contractTypesPlaceholders) content.push_back(row(placeholder, false));
    } else {
        // The same banner serves a failed load and a failed save. After a failed save there is no
        // reload button, and the rows stay below the banner with their ticks.
        if (const auto& banner = model->alertBannerViewModel.get()) {
            content.push_back(
                accessibilityIdentifier(lumaform::AlertBannerView(*banner),
                                        AccessibilityIdentifier::contractTypes(ContractTypesId::alertBanner)));
        }
        // Follows the catalogue's error state alone; `reload` puts the store back to loading,
        // which brings the placeholders back.
        if (model->hasToReloadSearchCriteria.get()) {
            std::weak_ptr<ContractTypesViewModel> weak = model;
            content.push_back(accessibilityIdentifier(
                LoadErrorView::reloadButton(model->reloadButtonTitle,
                                            [weak] {
                                                if (auto self = weak.lock()) self->reload();
                                            })
                    .padding(Edge::top, 20),
                AccessibilityIdentifier::contractTypes(ContractTypesId::reloadSearchCriteriaButton)));
        }
        for (const auto& cell : model->contractTypes.get()) {
            content.push_back(accessibilityIdentifier(
                row(cell, true), AccessibilityIdentifier::contractTypes(ContractTypesId::cellItem)));
        }
        content.push_back(Spacer());
    }
    std::weak_ptr<ContractTypesViewModel> weak = model;
    // Built apart from the content because it stays below the scroll view: it does not scroll
    // away, and disabling the scroll view does not disable it. It therefore has its own enabling
    // condition.
    auto next = accessibilityIdentifier(
        lumaform::MainButton(
            model->nextButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
            bind(model, &ContractTypesViewModel::isUpdatingSearchCriteria), lumaform::LumaformColor(12),
            [weak] {
                if (auto self = weak.lock()) self->confirm();
            })
            .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity(), std::nullopt))
            .apply(lumaform::BottomButtonContainerViewModifier())
            .disabled(!model->isNextButtonEnabled()),
        AccessibilityIdentifier::contractTypes(ContractTypesId::nextStepButton));
    // The scroll view is disabled while the catalogue loads or a save runs, so the ticks cannot be
    // changed by taps during a save. The shimmer is applied to the whole stack, the next button
    // included.
    return VStack(Alignment::center, 0,
                  {ScrollView(Node(TitleView{VStack(Alignment::center, 0, std::move(content)), model->title,
                                             std::nullopt, std::nullopt}),
                              true, false)
                       .disabled(model->isUserIntercationDisabled.get()),
                   std::move(next)})
        .apply(lumaform::applyBackgroundStyle())
        .onAppear([weak] {
            if (auto self = weak.lock()) self->trackScreenViewed();
        })
        .apply(shimmer(model->isLoadingAvailableSearchCriteria.get()));
}

Node ContractTypesViewContainer::body() const { return Node(ContractTypesView{}).navigationBarHidden(false); }

}  // namespace kestrova
