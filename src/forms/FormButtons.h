#pragma once

#include <span>
#include <string_view>

// The saved settings of the main window's buttons: every one a type 14 in Tahoma that hides its
// focus, but the browser pane's GO, a rounded type 3 in Verdana that shows it. Both front-ends
// read them from here.
struct SavedButton
{
    std::string_view name;
    std::string_view caption;
    bool go;

    int buttonType() const { return go ? 3 : 14; }
    bool showFocusRect() const { return go; }
    int specialEffect() const { return go ? 0 : 2; }
    std::string_view fontName() const { return go ? "Verdana" : "Tahoma"; }
};

inline constexpr double SavedButtonPoints = 8.25; // bold
inline constexpr int SavedButtonFace = 14215660;  // 0xD8E9EC, face and face under the pointer
inline constexpr int SavedButtonText = 0;
inline constexpr int SavedButtonMask = 12632256; // 0xC0C0C0

inline constexpr SavedButton frmMainButtons[] = {
    {"Command1", "Start", false},
    {"Command4", "Stop", false},
    {"Command5", "[Random Proxy]", false},
    {"vbButton1", "Add New Proxy", false},
    {"Command2", "Remove", false},
    {"Command3", "Remove All", false},
    {"cmdGo", "GO", true},
};

// The button of that name; null when the window has none.
inline const SavedButton* FindSavedButton(std::string_view name)
{
    for (const SavedButton& button : frmMainButtons) {
        if (button.name == name)
            return &button;
    }
    return nullptr;
}
