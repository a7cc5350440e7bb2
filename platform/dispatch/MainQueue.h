#pragma once
// Control of the main queue's run loop. The main thread is the process's initial thread
// unless a program declares another (declareMainThread, or the first call of run()).
//
// Clock: the main queue starts in virtual time, which only moves by advance(); that is what
// tests want. A program that runs in real time calls useRealClock() before run(). Switching
// clocks goes on from the time it was: pending work keeps its remaining delay, and a moment taken
// before the switch still compares with now().
#include <cstddef>
#include <functional>
#include <optional>

#include "platform/dispatch/Scheduler.h"

namespace dispatch {

// True on the main thread, or on a thread that is currently pumping the main queue.
bool isMainThread();

class MainQueue {
public:
    MainQueue() = delete;

    static void declareMainThread();

    static void useVirtualClock();
    static void useRealClock();
    static bool isVirtualClock();
    static TimeInterval now();

    // Runs everything due now, including work posted by that work; returns how many items ran.
    static std::size_t runUntilIdle();
    // Virtual clock only: moves time forward by the given seconds, running what becomes due in
    // deadline order with the clock set to each item's deadline. Throws std::logic_error in real time.
    static std::size_t advance(TimeInterval seconds);
    // Pumps the main queue on the calling thread until the predicate holds or the real-time
    // timeout passes, blocking (without sleeping) for work posted from other threads. In real
    // time delayed work becomes due as time passes; in virtual time only advance() moves it.
    // The predicate is checked after each burst of main-queue work, so the state it watches
    // should be changed on the main queue (deliver results there, as callers do anyway).
    static bool runUntil(const std::function<bool()>& predicate, double realTimeoutSeconds);

    // For programs: declares the calling thread main and processes work until stop().
    static void run();
    // Makes run() return after the item it is running; callable from any thread.
    static void stop();

    // Number of items waiting (due or delayed).
    static std::size_t pendingCount();
    // Seconds until the earliest waiting item is due on the queue's clock (0 when one is due
    // already); nothing when none waits.
    static std::optional<TimeInterval> nextItemDueIn();
    // Test isolation: drops every pending item and sets the virtual clock back to zero.
    static void reset();
};

}  // namespace dispatch
