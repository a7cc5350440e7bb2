#include "platform/dispatch/Scheduler.h"
