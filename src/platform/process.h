// Starting another program of the system (the reminder starts the main program).
#pragma once
#include <string>
#include <vector>

namespace px {

// Starts `program` with `arguments`, each passed as one argument (no shell, no splitting), and
// does not wait for it. The child starts with default signal handling and is reaped by the
// system (see IgnoreChildExits), so it never lingers as a zombie. False when it could not be
// started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);

// Lets the system reap every child of this process as it ends: for a program that starts others
// and never waits for them.
void IgnoreChildExits();

// Makes the first interrupt (Ctrl+C) a request instead of the end: `note` (a string that lives
// as long as the program) is written to standard error, and InterruptRequested answers true from
// then on. A second interrupt ends the program as usual.
void CatchFirstInterrupt(const char* note);
bool InterruptRequested();

}  // namespace px
