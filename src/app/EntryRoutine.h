#pragma once

#include <functional>

class frmMain;

// The program's entry: refuses to run beside an earlier instance of the same user, otherwise opens
// the main window and runs until its last window closes. Returns the process's exit code.
// `afterLoad`, when given, is called with the first main window once its load steps have run; the
// program itself passes none (the test build uses it to open a dialog).
int RunVeltrane(int argc, char** argv, const std::function<void(frmMain*)>& afterLoad = {});
