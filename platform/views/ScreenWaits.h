#pragma once
// The commands that wait for the screen, the same in every program driven by commands (kestrova,
// cvdrop), so that a script's wait means one thing wherever it runs:
//
//   wait-for <target> [seconds]       until something shows, not as a loading placeholder
//   wait-gone <target> [seconds]      until nothing on screen is named so
//   wait-enabled <target> [seconds]   until a control can be used
//
// 30 seconds at most by default. They pump the main queue with Driver::waitUntil, whose clock the
// program chooses (Driver::setVirtualClockWaits). A control whose content is a spinner is at work,
// not usable. A wait that is not met fails, naming what it awaited: at its deadline, or at once
// when the program says its screen has gone (`endScreenWaitUnderWay`), since nothing awaited can
// show after that.
//
//     registerScreenWaitCommands();                          // at start-up, before the commands run
//     if (endScreenWaitUnderWay("the request ended first")) return;   // the wait fails and says so
#include <string>

#include "platform/views/Driver.h"

namespace views {

// Adds the three commands to the command interpreter (CommandInterpreter::addCommand).
void registerScreenWaitCommands();

// What a wait sees of a target: on screen and not drawn as a loading placeholder (redacted);
// several elements named so count as shown.
bool showsForAWait(Driver& driver, const std::string& target);

// Ends the wait under way, if there is one, as a failure that gives `why` after what it awaited
// ("\"Saved\" did not show: <why>"); true when one was under way. For a program whose screen goes
// away by itself while a command runs. Main thread.
bool endScreenWaitUnderWay(const std::string& why);

}  // namespace views
