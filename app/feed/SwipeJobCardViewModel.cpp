#include "app/feed/SwipeJobCardViewModel.h"

#include "app/core/AppEnvironment.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

namespace {

std::string localized(const char* key) {
    const auto& localization = AppEnvironment::current().localization;
    return localization ? localization->localize(key) : std::string(key);
}

}  // namespace

SwipeJobCardViewModel::SwipeJobCardViewModel()
    : iconName("swipe_job"),
      title(localized("card_reminder_swipe_title")),
      description(localized("card_reminder_swipe_description")) {}

}  // namespace kestrova
