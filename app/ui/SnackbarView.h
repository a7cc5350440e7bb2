#pragma once
// A short message in a full-width band at the bottom of a screen. A view model publishes an
// optional `SnackbarViewModel`; the binding snackbar modifier shows it and clears it after a delay.
#include <string>

#include "platform/views/Node.h"

namespace kestrova {

struct SnackbarViewModel {
    enum class SnackbarType { information = 0, positiveInformation = 1, negativeInformation = 2 };

    SnackbarType type = SnackbarType::information;
    std::string message;  // already localized

    friend bool operator==(const SnackbarViewModel&, const SnackbarViewModel&) = default;
};

struct SnackbarView {
    SnackbarViewModel viewModel;

    views::Node body() const;
};

}  // namespace kestrova
