#pragma once

#include <functional>

class frmMain;

// The program's entry: refuses to run beside another Veltrane that uses the same proxy list,
// otherwise opens the main window and runs until its last window closes. Returns the process's exit
// code. `afterLoad` and `beforeLoad`, when given, are called with the first main window once its
// load steps have run and before they start; the program itself passes neither (the test build
// uses them to open a dialog or watch the steps).
int RunVeltrane(int argc, char** argv, const std::function<void(frmMain*)>& afterLoad = {},
                const std::function<void(frmMain*)>& beforeLoad = {});
