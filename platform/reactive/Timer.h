#pragma once
#include "platform/reactive/AnyPublisher.h"

namespace reactive {

// Sends the scheduler's time every `interval` seconds from the subscription on, until cancelled.
AnyPublisher<dispatch::TimeInterval, Never> timerPublisher(dispatch::TimeInterval interval,
                                                          dispatch::AnyScheduler scheduler);

}  // namespace reactive
