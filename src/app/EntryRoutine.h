#pragma once

// The program's entry: refuses to run beside an earlier instance of the same user, otherwise opens
// the main window and runs until its last window closes. Returns the process's exit code.
int RunVeltrane(int argc, char** argv);
