#pragma once
// Definitions of the AnyPublisher members; included at the end of AnyPublisher.h.
#include "platform/reactive/detail/BasicOperators.h"
#include "platform/reactive/detail/Bridges.h"
#include "platform/reactive/detail/CombiningOperators.h"
#include "platform/reactive/detail/SharingOperators.h"
#include "platform/reactive/detail/TimeOperators.h"
