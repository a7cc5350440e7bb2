/*
 * Builds the failure banner shared by the profile's screens; the text is looked up on each call,
 * so no banner is kept between callers.
 */
#include "app/profile/ProfileSupport.h"

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "clients/Localization/Localization.h"
#include "platform/reactive/Empty.h"

namespace kestrova::profile_detail {

lumaform::AlertBannerViewModel technicalErrorBanner() {
    return lumaform::AlertBannerViewModel(localized("technical_error_message"), lumaform::AlertBannerType::error);
}

}  // namespace kestrova::profile_detail
