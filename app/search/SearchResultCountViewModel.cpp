#include "app/search/SearchResultCountViewModel.h"

#include "app/core/Localized.h"
#include "app/search/SearchSupport.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

SearchResultCountViewModel::SearchResultCountViewModel(std::shared_ptr<SearchFiltersStore> givenStore, std::int64_t count)
    : store(std::move(givenStore)) {
    const std::string digits = std::to_string(count);
    const std::string sentence =
        localized("search_main_job_match_count", count, {{"jobs_count", digits}});
    // Only the first occurrence of the digits is coloured, wherever it stands in the sentence.
    const auto at = sentence.find(digits);
    if (at == std::string::npos) {
        text.runs.push_back({sentence, std::nullopt, std::nullopt, std::nullopt});
    } else {
        if (at > 0) text.runs.push_back({sentence.substr(0, at), std::nullopt, std::nullopt, std::nullopt});
        text.runs.push_back({digits, std::nullopt, lumaform::LumaformColor(0), std::nullopt});
        if (at + digits.size() < sentence.size())
            text.runs.push_back({sentence.substr(at + digits.size()), std::nullopt, std::nullopt, std::nullopt});
    }
    id = sentence;
    sortButtonEnabled = !store->searchCriterias->searchText.empty();
    const std::string relevance = localized("search_filter_sort_by_relevance_title");
    const std::string time = localized("search_filter_sort_by_time_title");
    store->searchCriterias.publisher()
        .map([relevance, time](const SearchCriterias& criterias) {
            return std::vector<SortMenuItemViewModel>{
                {relevance, SearchSort::default_, criterias.sort == SearchSort::default_},
                {time, SearchSort::mostRecent, criterias.sort == SearchSort::mostRecent}};
        })
        .assign(menuItems);
}

void SearchResultCountViewModel::choose(SearchSort sort) const {
    store->update([sort](SearchCriterias& criterias) { criterias.sort = sort; });
}

Node SortMenuItemButtonStyle::makeBody(const ButtonStyleConfiguration& configuration) const {
    std::vector<Node> parts{configuration.label.multilineTextAlignment(Alignment::leading),
                            Spacer(lumaform::LumaformConstant::defaultPadding)};
    if (isSelected) parts.push_back(lumaform::image(lumaform::LumaformImage(23), lumaform::size20));
    Node body = HStack(Alignment::center, std::nullopt, std::move(parts))
                    .foregroundColor(lumaform::designColor(7))
                    .padding(lumaform::setPadding(12, 10));
    // The check mark says which order is in use, to a screen reader too.
    return isSelected ? body.accessibilityAddTraits("isSelected") : body;
}

Node SearchResultCountView::body() const {
    auto model = viewModel.get();
    std::vector<Node> entries;
    for (const auto& item : model->menuItems.get()) {
        const auto sort = item.value;
        std::weak_ptr<SearchResultCountViewModel> weak = model;
        entries.push_back(lumaform::MainButton(item.displayValue,
                                               lumaform::font(lumaform::Typography::navigation, lumaform::FontWeight(2)),
                                               Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                               [weak, sort] {
                                                   if (auto self = weak.lock()) self->choose(sort);
                                               })
                              .apply(views::buttonStyle("SortMenuItemButtonStyle", [style = SortMenuItemButtonStyle{item.isSelected}](const ButtonStyleConfiguration& c) { return style.makeBody(c); }))
                              .id(item.displayValue));
    }
    auto label = lumaform::imageNamed(model->sortButtonEnabled ? "sort_enabled" : "sort_disabled", ui::CGSize{36, 36});
    return HStack(Alignment::center, 0,
                  {lumaform::TextWithAttributedString(model->text, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4)))
                       .multilineTextAlignment(Alignment::leading),
                   Spacer(lumaform::LumaformConstant::defaultPadding),
                   Menu(std::move(label), std::move(entries))
                       .accessibilityLabel(localized("accessibility_search_sort_button"))
                       .recordModifier("unredacted")
                       .disabled(!model->sortButtonEnabled)});
}

}  // namespace kestrova
