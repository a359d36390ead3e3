#pragma once

#include <array>

#include "controls/vbButton/ColorRef.h"

namespace vbButtonCore {

// The desktop's colours by their classic system-colour index. The Qt adapter fills one from the
// widget's palette; tests and the render tool use fixed tables so a face is the same everywhere.
class SystemColorTable final
{
public:
    enum Index : int {
        Scrollbar = 0,
        Background = 1,
        ActiveCaption = 2,
        InactiveCaption = 3,
        Menu = 4,
        Window = 5,
        WindowFrame = 6,
        MenuText = 7,
        WindowText = 8,
        CaptionText = 9,
        ActiveBorder = 10,
        InactiveBorder = 11,
        AppWorkspace = 12,
        Highlight = 13,
        HighlightText = 14,
        BtnFace = 15,
        BtnShadow = 16,
        GrayText = 17,
        BtnText = 18,
        InactiveCaptionText = 19,
        BtnHighlight = 20,
        ThreeDDarkShadow = 21,
        ThreeDLight = 22,
        InfoText = 23,
        InfoBk = 24,
        HotLight = 26,
        GradientActiveCaption = 27,
        GradientInactiveCaption = 28,
        MenuHighlight = 29,
        MenuBar = 30,
    };
    static constexpr int Count = 31;

    // Every entry black.
    SystemColorTable() = default;

    // The classic Windows scheme (button face 212,208,200, selection 10,36,106, ...): the same
    // colours on every machine.
    static SystemColorTable Classic();

    bool Contains(int index) const { return index >= 0 && index < Count; }
    // Black for an index outside the table.
    ColorRef GetSysColor(int index) const;
    void SetSysColor(int index, ColorRef colour);

private:
    std::array<ColorRef, Count> m_colors{};
};

} // namespace vbButtonCore
