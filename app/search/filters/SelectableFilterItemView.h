#pragma once
// The building blocks of the filters list: a filter row (the kind, the chosen values and their
// number) and a section header (an icon beside a title).
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Node.h"

namespace kestrova {

// The kinds of filter; each row names the screen it opens.
enum class FilterType { contractType, jobCategory, localisation, language, startDate, businessType, companyCategory, studyLevel };

struct SelectableFilterItemViewModel {
    std::string id;
    std::string title;
    std::optional<std::string> detail;
    std::optional<std::string> selectedItemNumber;
    FilterType filterType = FilterType::contractType;

    // The names joined by " | " and counted; neither without names.
    SelectableFilterItemViewModel(std::string title, const std::vector<std::string>& selectedItems, FilterType filterType);
    // "fake loading data", no names, `contractType`.
    static const SelectableFilterItemViewModel& placeholder();
    bool operator==(const SelectableFilterItemViewModel&) const = default;
};

struct FilterHeaderViewModel {
    struct Icon {
        // A remote image (none: the placeholder alone), or a design image on a tile.
        std::variant<std::optional<foundation::URL>, lumaform::LumaformImage> value;
    };
    std::string title;
    Icon icon;
};

struct SelectableFilterItemView {
    SelectableFilterItemViewModel viewModel;
    views::Node body() const;
};

struct FilterHeaderView {
    FilterHeaderViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
