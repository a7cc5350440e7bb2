/*
 * Looks a localization key up at the time of the call and wraps the text in a banner model whose
 * type is fixed to error.
 */
#include "app/resume/ResumeSupport.h"

#include <cstdint>
#include <map>
#include <memory>

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "clients/Localization/Localization.h"

namespace kestrova::resume_detail {

lumaform::AlertBannerViewModel errorBanner(const char* key) {
    return lumaform::AlertBannerViewModel(localized(key), lumaform::AlertBannerType::error);
}

}  // namespace kestrova::resume_detail
