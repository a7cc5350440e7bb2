#pragma once
// Where the job is, as the job details header shows it: one line for a single place, a folded
// list with an unfold button for several, nothing for none.
#include <string>
#include <variant>
#include <vector>

#include "platform/lumaform/Design.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

struct Location;

class JobDetailsHeaderLocationViewModel : public reactive::ObservableObject {
public:
    struct One {
        lumaform::LumaformImage image;
        std::string location;
        bool operator==(const One&) const = default;
    };
    struct Many {
        lumaform::LumaformImage image;
        std::string locations;    // every place, joined with ", "
        std::string countTitle;   // the unfold button
        std::string hideTitle;    // the fold button
        bool operator==(const Many&) const = default;
    };
    struct Zero {
        bool operator==(const Zero&) const = default;
    };
    using Type = std::variant<One, Many, Zero>;

    // The places in the job ad's order. Reads the environment's localization.
    explicit JobDetailsHeaderLocationViewModel(const std::vector<Location>& locations);

    reactive::Published<bool> isExpanded{*this, false};
    const Type type;
    const std::string accessibilityLabel;

    // Both buttons' action: folds or unfolds a list of several places; nothing otherwise.
    void toggle();

    // One place on one line: the city with the country in brackets, or the country alone.
    static std::string format(const Location& location);
    // The header's location icon.
    static constexpr lumaform::LumaformImage icon{132};
};

}  // namespace kestrova
