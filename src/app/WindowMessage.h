#pragma once

#include "window/WindowTypes.h"

#include <string>

class QWidget;

// A message box the window logic asks for, over `parent`: its UTF-8 texts and its icon on Qt.
void ShowWindowMessage(QWidget* parent, const std::string& text, const std::string& title,
                       veltrane::window::MessageIcon icon);
