#pragma once
// The job details screen: the header of the job ad, an optional banner (already applied,
// expired), the top apply button, the description, the company block; a snackbar and a floating
// apply button at the bottom; save and share in the navigation bar; the dimmed walkthrough.
// Both views read the screen's JobDetailsViewModel from the environment.
#include <cstdint>
#include <map>
#include <memory>

#include "platform/views/Node.h"
#include "platform/views/State.h"
#include "platform/views/Style.h"

namespace kestrova {

class JobDetailsViewModel;

struct JobDetailsView {
    // Names the frames the screen reports while it scrolls.
    enum class RectIdentifier { topButton };
    // The frames of the named elements in the scroll view's coordinate space; a later value
    // replaces an earlier one for the same element.
    struct MyPreferenceKey {
        using Value = std::map<RectIdentifier, views::CGRect>;
        static Value defaultValue() { return {}; }
        static void reduce(Value& value, const Value& next) {
            for (const auto& [key, rect] : next) value[key] = rect;
        }
    };

    views::EnvironmentObject<JobDetailsViewModel> viewModel;
    // Whether the floating apply button shows: once the top apply button has scrolled out above.
    views::State<bool> bottomIsVisible{false};
    // How many snackbars the screen has shown: a hiding clears only the snackbar it was set for.
    views::State<std::shared_ptr<std::uint64_t>> snackbarsShown{std::make_shared<std::uint64_t>(0)};

    views::Node body() const;
};

struct JobDetailsViewContainer {
    views::EnvironmentObject<JobDetailsViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
