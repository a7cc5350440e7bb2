#pragma once
// Where the shared notification centre (SharedNotificationCenter.h) tells why an observation's
// folder is not watched (a file in its place, no right to make it) and when it is watched again.
// A program with a screen sends these to its log: standard error is the terminal's screen. The
// texts name no path (the home's path names the person's account).
#include <functional>
#include <string>

namespace foundation {

// Replaces the report for the whole process; empty writes to standard error (the default). It is
// called on the thread that starts an observation or on its watching thread.
void setSharedNotificationProblemReport(std::function<void(const std::string& problem)> report);
// Hands a problem to the report in force.
void reportSharedNotificationProblem(const std::string& problem);

}  // namespace foundation
