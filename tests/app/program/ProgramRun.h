// Runs the built program with a script and reads what it printed; shared by the end-to-end tests.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace programtest {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when it did not end by itself within the deadline
    std::string output;
};

// Starts the program with the arguments and reads its standard output to the end. The deadline is
// far above any plausible run; a program still running then is killed and reported.
ProgramRun runProgram(const std::vector<std::string>& arguments,
                      std::chrono::seconds deadline = std::chrono::seconds(240));

// The path of a script of this folder's scripts/.
std::string script(const char* name);

// The text after the last printed screen, or "" when the run printed none.
std::string lastScreen(const ProgramRun& run);

}  // namespace programtest
