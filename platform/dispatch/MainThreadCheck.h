#pragma once
// State that only the main queue touches (the coordinators' tree, a session's subscribers' view
// state) says so where it changes, with requireMainThread: debug builds stop the program with a
// message naming `what` when the call runs on another thread, where the same mistake would
// otherwise be a silent race that an optimised build turns into a crash; optimised builds check
// nothing.
#include "platform/dispatch/MainQueue.h"

namespace dispatch {

namespace detail {
[[noreturn]] void stopOffMainThread(const char* what);
}  // namespace detail

inline void requireMainThread([[maybe_unused]] const char* what) {
#ifndef NDEBUG
    if (!isMainThread()) detail::stopOffMainThread(what);
#endif
}

}  // namespace dispatch
