#include "desktop/MessageBox.h"

#include <QFile>
#include <QMessageBox>
#include <QTextStream>

namespace MessageBox {
namespace {

Handler& handler()
{
    static Handler instance;
    return instance;
}

const char* iconName(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return "information";
    case Icon::Exclamation:
        return "exclamation";
    case Icon::Question:
        return "question";
    case Icon::Critical:
        return "critical";
    case Icon::None:
        break;
    }
    return "none";
}

// A process started by a test cannot be clicked: with VELTRANE_TEST_DIALOG_LOG set, a box is written
// to that file as one line "icon|title|text" and answered with its first button.
bool recordForTest(const Call& call)
{
    const QString path = qEnvironmentVariable("VELTRANE_TEST_DIALOG_LOG");
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (file.open(QIODevice::Append | QIODevice::Text)) {
        QTextStream out(&file);
        QString text = call.text;
        text.replace(QLatin1String("\r\n"), QLatin1String("\\r\\n"));
        out << iconName(call.icon) << '|' << call.title << '|' << text << '\n';
    }
    return true;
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
    if (handler())
        return handler()(call);
    if (recordForTest(call))
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;

    // Line breaks are kept as CR LF in the program's texts; the toolkit wants bare LF.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QMessageBox box(toQt(icon), title, shown,
                    buttons == Buttons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    const int result = box.exec();
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

} // namespace MessageBox
