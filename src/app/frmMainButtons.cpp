#include "app/frmMainButtons.h"

#include <QFont>
#include <QVariant>

#include "forms/FormLayout.h"

namespace {

struct SavedButton
{
    const char* name;
    const char* caption;
    bool go; // the browser pane's GO: a rounded type 3 in Verdana that shows its focus
};

constexpr SavedButton Buttons[] = {
    {"Command1", "Start", false},
    {"Command4", "Stop", false},
    {"Command5", "[Random Proxy]", false},
    {"vbButton1", "Add New Proxy", false},
    {"Command2", "Remove", false},
    {"Command3", "Remove All", false},
    {"cmdGo", "GO", true},
};

constexpr int FaceColor = 14215660; // 0xD8E9EC
constexpr int MaskGrey = 12632256;  // 0xC0C0C0

PropertyBag Settings(const SavedButton& button)
{
    const QFont font = button.go ? FormFont(QStringLiteral("Verdana"), 8.25, true)
                                 : FormFont(QStringLiteral("Tahoma"), 8.25, true);
    return PropertyBag{
        {QStringLiteral("btype"), button.go ? 3 : 14},
        {QStringLiteral("tx"), QString::fromLatin1(button.caption)},
        {QStringLiteral("enab"), true},
        {QStringLiteral("font"), QVariant::fromValue(font)},
        {QStringLiteral("coltype"), 1},
        {QStringLiteral("focusr"), button.go},
        {QStringLiteral("bcol"), FaceColor},
        {QStringLiteral("bcolo"), FaceColor},
        {QStringLiteral("fcol"), 0},
        {QStringLiteral("fcolo"), 0},
        {QStringLiteral("mcol"), MaskGrey},
        {QStringLiteral("mptr"), 1},
        {QStringLiteral("umcol"), true},
        {QStringLiteral("soft"), false},
        {QStringLiteral("picpos"), 0},
        {QStringLiteral("ngrey"), false},
        {QStringLiteral("fx"), button.go ? 0 : 2},
        {QStringLiteral("hand"), false},
        {QStringLiteral("check"), false},
        {QStringLiteral("value"), false},
    };
}

} // namespace

PropertyBag frmMainButtonSettings(const QString& controlName)
{
    for (const SavedButton& button : Buttons) {
        if (controlName == QLatin1String(button.name))
            return Settings(button);
    }
    return {};
}
