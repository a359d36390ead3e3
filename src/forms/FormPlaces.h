#pragma once

#include <span>
#include <string_view>

// Where each control of a form sits, in twips within its container (the form itself when the
// container is empty). Both front-ends place their controls from these tables.
struct ControlPlace
{
    std::string_view name;
    std::string_view container;
    int left;
    int top;
    int width;
    int height;
};

// The control of that name; null when the table has none.
const ControlPlace* FindPlace(std::span<const ControlPlace> places, std::string_view name);

// The main window's normal size, and its controls.
inline constexpr int frmMainWidth = 15240;
inline constexpr int frmMainHeight = 10290;
inline constexpr ControlPlace frmMainPlaces[] = {
    {"JCToolbar1", "", 0, 0, 15255, 435},        {"Frame1", "", 120, 480, 11535, 550},
    {"Label1", "Frame1", 120, 210, 1215, 255},   {"Text1", "Frame1", 1320, 180, 8535, 285},
    {"cmdGo", "Frame1", 9960, 120, 1455, 375},   {"WebBrowser1", "", 120, 1080, 11535, 8775},
    {"ProgressBar1", "", 120, 9960, 11535, 255}, {"Frame2", "", 11760, 480, 3375, 735},
    {"Command1", "Frame2", 120, 240, 1455, 375}, {"Command4", "Frame2", 1800, 240, 1455, 375},
    {"Command5", "", 11760, 1320, 3375, 375},    {"lstView", "", 11760, 1800, 3375, 7455},
    {"vbButton1", "", 11760, 9360, 3375, 375},   {"Command2", "", 11760, 9840, 1575, 375},
    {"Command3", "", 13560, 9840, 1575, 375},
};
// The list's two columns and the status bar's panels, left to right, in twips.
inline constexpr int lstViewColumnWidths[] = {2340, 960};
inline constexpr int StatusPanelWidths[] = {3000, 1200, 1440, 1440};

// The add dialog's client size and its controls.
inline constexpr int frmAddProxyWidth = 3975;
inline constexpr int frmAddProxyHeight = 1815;
inline constexpr ControlPlace frmAddProxyPlaces[] = {
    {"Label1", "", 480, 400, 975, 255},         {"txtIP", "", 1440, 360, 1935, 285},
    {"Label2", "", 960, 780, 495, 255},         {"txtPort", "", 1440, 720, 1095, 285},
    {"cmdAddProxy", "", 1440, 1260, 1095, 325},
};
