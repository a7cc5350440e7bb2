/*
 * Instantiates the shared experience coding templates for this record, whose non-optional id makes
 * the "id" key required.
 */
#include "models/SharedModels/Experience.h"

#include "models/SharedModels/ExperienceCoding.h"

namespace kestrova {

Experience Experience::decode(const coding::Decoder& decoder) { return experience_coding::decode<Experience>(decoder); }

void Experience::encode(coding::Encoder& encoder) const { experience_coding::encode(*this, encoder); }

}  // namespace kestrova
