#pragma once
// The coding layer in one include: decoders, encoders, their containers and errors, key conversion,
// raw-value enumerations.
#include "platform/coding/Codable.h"
#include "platform/coding/CodingKey.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/Encoder.h"
#include "platform/coding/EncodingError.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/coding/KeyConversion.h"
#include "platform/coding/RawValue.h"
