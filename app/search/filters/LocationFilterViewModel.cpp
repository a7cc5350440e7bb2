#include "app/search/filters/LocationFilterViewModel.h"

#include <algorithm>
#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/Localized.h"
#include "app/core/ScreenHosting.h"
#include "app/search/SearchSupport.h"
#include "app/search/filters/FilterScreenParts.h"
#include "app/ui/ErrorBanner.h"
#include "app/ui/LocationListText.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using LocationId = AccessibilityIdentifier::LocationFilterAccessibilityIdentifier;

LocationItemViewModel::LocationItemViewModel(const GooglePlaceLocation& place, std::size_t index,
                                             const std::map<std::string, std::int64_t>& facets)
    : id(place.locationGooglePlaceId),
      title(localized("locations_view_item_title", std::nullopt, {{"index", std::to_string(index + 1)}})),
      location(place) {
    const auto count = facets.find(place.stringValue());
    value =
        search_detail::countedText(LocationListText::computeLocation(place), count == facets.end() ? 0 : count->second);
}

LocationFilterViewModel::LocationFilterViewModel(std::map<std::string, std::int64_t> facets, std::shared_ptr<SearchFiltersStore> givenStore)
    : title(localized("search_filter_location_view_title")),
      confirmButtonTitle(localized("confirm_button_title")),
      addLocationButtonTitle(localized("add_new_location_button_title")),
      searchLocationPlaceholder(localized("search_filter_add_location_placeholder")),
      store(std::move(givenStore)),
      locationsFacets(std::move(facets)) {
    const auto locations = store->searchCriterias->locations;
    std::vector<LocationItemViewModel> rows;
    for (std::size_t i = 0; i < locations.size(); ++i) rows.emplace_back(locations[i], i, locationsFacets);
    locationItemViewModels.set(std::move(rows));
    tmpSelectedLocations.set(locations);
}

void LocationFilterViewModel::addNewLocation() {
    errorBannerViewModel.set(std::nullopt);
    auto search = SearchLocationViewModel::make();
    refreshLocation.set(RefreshLocation(search));
    std::weak_ptr<LocationFilterViewModel> weak = weak_from_this();
    search->didChooseLocation
        .sink(
            [weak](const reactive::Completion<NewGooglePlaceServiceError>& completion) {
                auto self = weak.lock();
                if (!self) return;
                self->errorBannerViewModel.set(completion.isFailure() ? std::optional(technicalErrorBanner()) : std::nullopt);
                self->refreshLocation.set(std::nullopt);
            },
            [weak](const GooglePlaceLocation& chosen) {
                auto self = weak.lock();
                if (!self) return;
                self->appendLocation(chosen);
                self->refreshLocation.set(std::nullopt);
            })
        .store(cancellabels);
}

void LocationFilterViewModel::appendLocation(const GooglePlaceLocation& location) {
    auto places = tmpSelectedLocations.get();
    if (std::find(places.begin(), places.end(), location) != places.end()) return;
    places.push_back(location);
    tmpSelectedLocations.set(std::move(places));
    auto rows = locationItemViewModels.get();
    rows.emplace_back(location, rows.size(), locationsFacets);
    locationItemViewModels.set(std::move(rows));
}

void LocationFilterViewModel::editLocation(const LocationItemViewModel& item) {
    auto edit = std::make_shared<EditLocationFilterItemViewModel>(item.location);
    refreshLocation.set(RefreshLocation(edit));
    std::weak_ptr<LocationFilterViewModel> weak = weak_from_this();
    edit->didFinish
        .sink([weak](const EditLocationFilterItemViewModel::Result& result) {
            if (auto self = weak.lock()) self->handleEditResult(result);
        })
        .store(cancellabels);
}

void LocationFilterViewModel::removeEqual(const GooglePlaceLocation& location) {
    auto places = tmpSelectedLocations.get();
    std::erase(places, location);
    tmpSelectedLocations.set(std::move(places));
    auto rows = locationItemViewModels.get();
    std::erase_if(rows, [&](const LocationItemViewModel& row) { return row.location == location; });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].title = localized("locations_view_item_title", std::nullopt, {{"index", std::to_string(i + 1)}});
    locationItemViewModels.set(std::move(rows));
}

void LocationFilterViewModel::handleEditResult(const EditLocationFilterItemViewModel::Result& result) {
    using Result = EditLocationFilterItemViewModel::Result;
    if (const auto* update = std::get_if<Result::Update>(&result.value)) {
        if (!(update->oldLocation == update->newLocation)) {
            removeEqual(update->oldLocation);
            appendLocation(update->newLocation);
        }
    } else {
        removeEqual(std::get<Result::Delete>(result.value).location);
    }
    refreshLocation.set(std::nullopt);
}

bool LocationFilterViewModel::isSelectionUnchanged() const {
    auto chosen = tmpSelectedLocations.get();
    auto stored = store->searchCriterias->locations;
    if (chosen.size() != stored.size()) return false;
    auto byId = [](const GooglePlaceLocation& a, const GooglePlaceLocation& b) { return a.locationGooglePlaceId < b.locationGooglePlaceId; };
    std::sort(chosen.begin(), chosen.end(), byId);
    std::sort(stored.begin(), stored.end(), byId);
    return std::equal(chosen.begin(), chosen.end(), stored.begin());
}

void LocationFilterViewModel::confirm() {
    auto chosen = tmpSelectedLocations.get();
    store->update([&](SearchCriterias& criterias) { criterias.locations = std::move(chosen); });
}

Node LocationFilterView::body() const {
    constexpr double padding = lumaform::LumaformConstant::defaultPadding;
    auto model = viewModel.get();
    std::weak_ptr<LocationFilterViewModel> weak = model;
    auto add = [weak] {
        if (auto self = weak.lock()) self->addNewLocation();
    };
    std::vector<Node> content;
    if (const auto& banner = model->errorBannerViewModel.get()) {
        content.push_back(accessibilityIdentifier(lumaform::AlertBannerView(*banner), AccessibilityIdentifier::locationFilter(LocationId::alertBanner)));
    }
    const auto& items = model->locationItemViewModels.get();
    if (items.empty()) {
        content.push_back(accessibilityIdentifier(
            HStack(Alignment::center, padding,
                   {lumaform::image(lumaform::LumaformImage(73), lumaform::size24).foregroundColor(lumaform::designColor(0)),
                    TextVerbatim(model->searchLocationPlaceholder)
                        .foregroundColor(lumaform::designColor(8))
                        .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)))
                        .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading})})
                .apply(lumaform::TextFieldBorderViewModifier(false, false))
                .onTapGesture(add),
            AccessibilityIdentifier::locationFilter(LocationId::noLocationView)));
    } else {
        for (const auto& item : items) {
            content.push_back(accessibilityIdentifier(Button(TextVerbatim(item.value),
                                                             [weak, item] {
                                                                 if (auto self = weak.lock()) self->editLocation(item);
                                                             })
                                                          .apply(lumaform::PickerButtonStyle(item.title, item.value)),
                                                      AccessibilityIdentifier::locationFilter(LocationId::locationItem))
                                  .id(item.id));
        }
        content.push_back(accessibilityIdentifier(
            lumaform::MainButton(model->addLocationButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                 Binding<bool>::constant(false), lumaform::LumaformColor(12), add)
                .apply(lumaform::LeftImageGhostButtonStyle(lumaform::LumaformImage(90).name())),
            AccessibilityIdentifier::locationFilter(LocationId::addNewLocationButton)));
    }
    content.push_back(Spacer(72));
    auto confirm = accessibilityIdentifier(
        lumaform::MainButton(model->confirmButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             Binding<bool>::constant(false), lumaform::LumaformColor(12),
                             [weak] {
                                 if (auto self = weak.lock()) self->confirm();
                             })
            .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity(), std::nullopt))
            .apply(lumaform::BottomButtonContainerViewModifier())
            .disabled(model->isSelectionUnchanged()),
        AccessibilityIdentifier::locationFilter(LocationId::confirmButton));
    const auto pushed = model->refreshLocation.get();
    Binding<bool> active([weak] { auto self = weak.lock(); return self && self->isRefreshLocationActive(); },
                         [weak](bool value) {
                             if (auto self = weak.lock()) self->setRefreshLocationActive(value);
                         });
    return VStack(Alignment::center, 0,
                  {ScrollView(VStack(Alignment::center, padding, std::move(content)).padding(padding), true, false), std::move(confirm)})
        .apply(lumaform::applyBackgroundStyle())
        .background(NavigationLink(EmptyView(), active, [pushed]() -> Node {
            if (!pushed) return EmptyView();
            if (const auto* search = std::get_if<std::shared_ptr<SearchLocationViewModel>>(&*pushed))
                return screenContainer<SearchLocationViewContainer>(*search);
            return screenContainer<EditLocationFilterItemViewContainer>(std::get<std::shared_ptr<EditLocationFilterItemViewModel>>(*pushed));
        }));
}

Node LocationFilterViewContainer::body() const {
    return search_detail::pushedFilterScreen(Node(LocationFilterView{}), viewModel->title);
}

}  // namespace kestrova
