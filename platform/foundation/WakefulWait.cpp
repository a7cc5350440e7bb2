/*
 * Polls both descriptors with no timeout, and a wake signalled together with readable data wins.
 */
#include "platform/foundation/WakefulWait.h"

#include <cerrno>

#include <poll.h>

namespace foundation {

bool waitReadableUnlessWoken(int wake, int fd) {
    for (;;) {
        pollfd fds[2] = {{wake, POLLIN, 0}, {fd, POLLIN, 0}};
        if (::poll(fds, fd >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[0].revents) return false;
        // Tested before the hang-up flags, so data still buffered is read first.
        if (fds[1].revents & POLLIN) return true;
        if (fds[1].revents) return false;
    }
}

}  // namespace foundation
