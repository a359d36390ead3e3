/*
 * Keeps one colour for each classic system-colour index and gives a defined answer for numbers
 * outside that range. Classic fills a fresh table through SetSysColor, the same path a caller uses
 * to change one entry. Reads and writes share the Contains test, so an index never reaches past
 * the array.
 */
#include "controls/vbButton/SystemColorTable.h"

namespace vbButtonCore {

SystemColorTable SystemColorTable::Classic()
{
    SystemColorTable table;
    // Named once because Scrollbar, Menu, BtnFace and other entries must match; a change here
    // moves them together.
    const ColorRef face = Rgb(212, 208, 200);
    const ColorRef selection = Rgb(10, 36, 106);
    table.SetSysColor(Scrollbar, face);
    table.SetSysColor(Background, Rgb(58, 110, 165));
    table.SetSysColor(ActiveCaption, selection);
    table.SetSysColor(InactiveCaption, Rgb(128, 128, 128));
    table.SetSysColor(Menu, face);
    table.SetSysColor(Window, Rgb(255, 255, 255));
    table.SetSysColor(WindowFrame, Rgb(0, 0, 0));
    table.SetSysColor(MenuText, Rgb(0, 0, 0));
    table.SetSysColor(WindowText, Rgb(0, 0, 0));
    table.SetSysColor(CaptionText, Rgb(255, 255, 255));
    table.SetSysColor(ActiveBorder, face);
    table.SetSysColor(InactiveBorder, face);
    table.SetSysColor(AppWorkspace, Rgb(128, 128, 128));
    table.SetSysColor(Highlight, selection);
    table.SetSysColor(HighlightText, Rgb(255, 255, 255));
    table.SetSysColor(BtnFace, face);
    table.SetSysColor(BtnShadow, Rgb(128, 128, 128));
    table.SetSysColor(GrayText, Rgb(128, 128, 128));
    table.SetSysColor(BtnText, Rgb(0, 0, 0));
    table.SetSysColor(InactiveCaptionText, face);
    table.SetSysColor(BtnHighlight, Rgb(255, 255, 255));
    table.SetSysColor(ThreeDDarkShadow, Rgb(64, 64, 64));
    table.SetSysColor(ThreeDLight, face);
    table.SetSysColor(InfoText, Rgb(0, 0, 0));
    table.SetSysColor(InfoBk, Rgb(255, 255, 225));
    table.SetSysColor(HotLight, Rgb(0, 0, 128));
    table.SetSysColor(GradientActiveCaption, Rgb(166, 202, 240));
    table.SetSysColor(GradientInactiveCaption, Rgb(192, 192, 192));
    table.SetSysColor(MenuHighlight, selection);
    table.SetSysColor(MenuBar, face);
    // Index 25 has no name in the enum and is not set above, so it leaves here black, as the table
    // started.
    return table;
}

ColorRef SystemColorTable::GetSysColor(int index) const
{
    return Contains(index) ? m_colors[static_cast<std::size_t>(index)] : Rgb(0, 0, 0);
}

void SystemColorTable::SetSysColor(int index, ColorRef colour)
{
    if (Contains(index)) {
        // Only the low 24 bits are kept: 0x80FF0000 is stored as 0x00FF0000. An index outside the
        // table is dropped silently.
        m_colors[static_cast<std::size_t>(index)] = colour & 0x00FFFFFFu;
    }
}

} // namespace vbButtonCore
