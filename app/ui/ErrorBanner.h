#pragma once
// The error banners the screens show above their content. Every screen builds them here, so a
// failed request reads the same, in the same type, wherever it failed.
#include <string_view>

#include "platform/lumaform/Components.h"

namespace kestrova {

// A banner in the error type with the localized text of `key`.
lumaform::AlertBannerViewModel errorBannerFor(std::string_view key);
// The banner of a request that failed for a reason the student cannot act on:
// "technical_error_message" in the error type.
lumaform::AlertBannerViewModel technicalErrorBanner();

}  // namespace kestrova
