/*
 * Looks a control name up among the saved buttons and turns the record it finds into a property
 * bag. Five entries come from the record itself (type, caption, font name, focus rectangle and
 * effect); the others are the same for every button.
 */
#include "app/frmMainButtons.h"

#include <QFont>
#include <QVariant>

#include "forms/FormButtons.h"
#include "forms/FormLayout.h"

namespace {

PropertyBag Settings(const SavedButton& button)
{
    // Font name and caption are both read as UTF-8 with an explicit length, so neither has to end
    // in a zero byte.
    const QFont font =
        FormFont(QString::fromUtf8(button.fontName().data(), qsizetype(button.fontName().size())),
                 SavedButtonPoints, true);
    return PropertyBag{
        {QStringLiteral("btype"), button.buttonType()},
        {QStringLiteral("tx"), QString::fromUtf8(button.caption.data(), qsizetype(button.caption.size()))},
        {QStringLiteral("enab"), true},
        {QStringLiteral("font"), QVariant::fromValue(font)},
        {QStringLiteral("coltype"), 1},
        {QStringLiteral("focusr"), button.showFocusRect()},
        {QStringLiteral("bcol"), SavedButtonFace},
        {QStringLiteral("bcolo"), SavedButtonFace},
        {QStringLiteral("fcol"), SavedButtonText},
        {QStringLiteral("fcolo"), SavedButtonText},
        {QStringLiteral("mcol"), SavedButtonMask},
        {QStringLiteral("mptr"), 1},
        {QStringLiteral("umcol"), true},
        {QStringLiteral("soft"), false},
        {QStringLiteral("picpos"), 0},
        {QStringLiteral("ngrey"), false},
        {QStringLiteral("fx"), button.specialEffect()},
        {QStringLiteral("hand"), false},
        {QStringLiteral("check"), false},
        {QStringLiteral("value"), false},
    };
}

} // namespace

PropertyBag frmMainButtonSettings(const QString& controlName)
{
    // The lookup takes a std::string, hence the conversion; its pointer has to be tested before
    // Settings can dereference it.
    const SavedButton* button = FindSavedButton(controlName.toStdString());
    return button != nullptr ? Settings(*button) : PropertyBag{};
}
