#pragma once

#include <QString>

#include "forms/PropertyBag.h"

// The saved settings of the main window's buttons (Command1 to Command5, vbButton1, cmdGo), as the
// form keeps them; an empty bag for any other name.
PropertyBag frmMainButtonSettings(const QString& controlName);
