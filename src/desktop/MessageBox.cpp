/*
 * Answers a message box request either through the installed handler, whose answer is returned
 * unchanged, or by running a modal QMessageBox and mapping the button pressed back to an Answer.
 */
#include "desktop/MessageBox.h"

#include <QMessageBox>

namespace MessageBox {
namespace {

Handler& handler()
{
    // Built on first use, so it exists whenever setHandler or Show is first called.
    static Handler instance;
    return instance;
}

QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void setHandler(Handler h)
{
    handler() = std::move(h);
}

Answer Show(QWidget* parent, const QString& text, const QString& title, Icon icon, Buttons buttons)
{
    const Call call{text, title, icon, buttons};
    // The handler gets the text before the line breaks are converted, still with CR LF.
    if (handler())
        return handler()(call);

    // Line breaks are kept as CR LF in the program's texts; the toolkit wants bare LF.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QMessageBox box(toQt(icon), title, shown,
                    buttons == Buttons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    const int result = box.exec();
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    // Anything but Yes counts as No, including a box closed with Escape.
    return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

} // namespace MessageBox
