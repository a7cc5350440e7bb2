#pragma once
// Everything of the dispatch layer in one include.
#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSourceTimer.h"
#include "platform/dispatch/DispatchWorkItem.h"
#include "platform/dispatch/ImmediateScheduler.h"
#include "platform/dispatch/Lazy.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/QueueScheduler.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/dispatch/TestScheduler.h"
#include "platform/dispatch/Timer.h"
