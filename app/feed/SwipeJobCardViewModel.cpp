/*
 * Looks up the reminder's texts once, when the model is built; the model then keeps them as plain
 * strings.
 */
#include "app/feed/SwipeJobCardViewModel.h"

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

namespace {

}  // namespace

SwipeJobCardViewModel::SwipeJobCardViewModel()
    : iconName("swipe_job"),
      title(localized("card_reminder_swipe_title")),
      description(localized("card_reminder_swipe_description")) {}

}  // namespace kestrova
