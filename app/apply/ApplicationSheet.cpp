/*
 * Defines the sheet's copies, moves and destruction as memberwise: a copy shares its payload and
 * keeps the same id, so it equals the original.
 */
#include "app/apply/ApplicationSheet.h"

#include "app/apply/ApplicationMessageInputViewModel.h"

namespace kestrova {

ApplicationSheet::ApplicationSheet(const ApplicationSheet&) = default;
ApplicationSheet::ApplicationSheet(ApplicationSheet&&) noexcept = default;
ApplicationSheet& ApplicationSheet::operator=(const ApplicationSheet&) = default;
ApplicationSheet& ApplicationSheet::operator=(ApplicationSheet&&) noexcept = default;
ApplicationSheet::~ApplicationSheet() = default;

}  // namespace kestrova
