#pragma once
// Internal to this layer's sources: texts and locales handed to ICU, as the foundation layer
// converts them. Never include from a header.
#include "platform/foundation/IcuSupport.h"

namespace sysui::icutext {

using foundation::icu_support::toIcu;
using foundation::icu_support::toUnicode;
using foundation::icu_support::toUTF8;

}  // namespace sysui::icutext
