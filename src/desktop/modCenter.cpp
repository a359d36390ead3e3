#include "desktop/modCenter.h"

#include "desktop/CentredPosition.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

modCenter::modCenter(QObject* parent) : QObject(parent) {}

modCenter::~modCenter()
{
    RemoveMessageBoxHook();
}

void modCenter::InstallMessageBoxHook()
{
    if (m_installed || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
}

void modCenter::RemoveMessageBoxHook()
{
    if (!m_installed)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_installed = false;
    m_settling.clear();
}

bool modCenter::IsStandardDialog(const QObject* object)
{
    static const char* const standard[] = {"QMessageBox", "QFileDialog",     "QInputDialog", "QColorDialog",
                                           "QFontDialog", "QProgressDialog", "QErrorMessage"};
    if (!object || !object->isWidgetType() || !static_cast<const QWidget*>(object)->isWindow())
        return false;
    for (const char* name : standard) {
        if (object->inherits(name))
            return true;
    }
    return false;
}

void modCenter::CentreOnPrimaryScreen(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = window->frameGeometry().size();
    const QPoint place(area.x() + veltrane::CentredOffset(area.width(), size.width()),
                       area.y() + veltrane::CentredOffset(area.height(), size.height()));
    if (window->frameGeometry().topLeft() != place)
        window->move(place);
}

bool modCenter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (IsStandardDialog(watched)) {
            auto* dialog = static_cast<QWidget*>(watched);
            // Placed before the platform window appears; a move also keeps the dialog from
            // placing itself over its owner.
            CentreOnPrimaryScreen(dialog);
            m_settling.removeAll(dialog);
            m_settling.append(dialog);
        }
        break;
    case QEvent::Resize:
        if (m_settling.contains(watched))
            CentreOnPrimaryScreen(static_cast<QWidget*>(watched));
        break;
    case QEvent::ShowToParent:
        if (m_settling.contains(watched)) {
            CentreOnPrimaryScreen(static_cast<QWidget*>(watched));
            m_settling.removeAll(static_cast<QWidget*>(watched));
        }
        break;
    default:
        break;
    }
    return false;
}
