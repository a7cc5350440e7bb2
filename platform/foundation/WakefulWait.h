#pragma once
// The wait of a watching thread that another thread must be able to end: it sleeps in poll until
// the watched descriptor has something to read or the wake descriptor (an eventfd written by
// whoever ends the watch) is signalled.

namespace foundation {

// True once `fd` can be read; false once `wake` was signalled, or when `fd` hung up or failed
// (the watch is then over). A negative `fd` watches nothing: the wait lasts until the wake.
bool waitReadableUnlessWoken(int wake, int fd);

}  // namespace foundation
