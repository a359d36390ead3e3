/*
 * Builds a system-colour table from a Qt palette by overwriting entries of the classic table. The
 * palette's colours are converted and stored as values, so a later palette change shows only in a
 * table built anew.
 */
#include "controls/vbButton/QtSystemColors.h"

#include <QColor>

namespace vbButtonCore {

namespace {

ColorRef ToColorRef(const QColor& colour)
{
    // The palette colour's alpha is dropped, as a ColorRef has no place for it.
    return Rgb(colour.red(), colour.green(), colour.blue());
}

} // namespace

SystemColorTable SystemColorTableFromPalette(const QPalette& palette)
{
    // The classic table must come first: the calls below replace single entries in it.
    SystemColorTable table = SystemColorTable::Classic();
    // Roles are read from the Active group unless a call names another. GrayText does: it takes
    // the same Text role as WindowText, but from the Disabled group.
    const auto set = [&](int index, QPalette::ColorRole role, QPalette::ColorGroup group = QPalette::Active) {
        table.SetSysColor(index, ToColorRef(palette.color(group, role)));
    };
    set(SystemColorTable::BtnFace, QPalette::Button);
    set(SystemColorTable::BtnText, QPalette::ButtonText);
    set(SystemColorTable::BtnHighlight, QPalette::Light);
    set(SystemColorTable::ThreeDLight, QPalette::Midlight);
    set(SystemColorTable::BtnShadow, QPalette::Dark);
    set(SystemColorTable::ThreeDDarkShadow, QPalette::Shadow);
    set(SystemColorTable::Highlight, QPalette::Highlight);
    set(SystemColorTable::HighlightText, QPalette::HighlightedText);
    set(SystemColorTable::Window, QPalette::Base);
    set(SystemColorTable::WindowText, QPalette::Text);
    set(SystemColorTable::Menu, QPalette::Window);
    set(SystemColorTable::MenuText, QPalette::WindowText);
    set(SystemColorTable::GrayText, QPalette::Text, QPalette::Disabled);
    set(SystemColorTable::InfoBk, QPalette::ToolTipBase);
    set(SystemColorTable::InfoText, QPalette::ToolTipText);
    set(SystemColorTable::HotLight, QPalette::Link);
    return table;
}

} // namespace vbButtonCore
