#include "desktop/modCenter.h"

#include "desktop/CentredPosition.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

namespace {

constexpr int FrameCheckInterval = 50; // ms
constexpr int FrameChecks = 100;       // 5 s: a busy desktop may frame late

} // namespace

modCenter::modCenter(QObject* parent) : QObject(parent), m_frameCheck(new QTimer(this))
{
    m_frameCheck->setInterval(FrameCheckInterval);
    connect(m_frameCheck, &QTimer::timeout, this, &modCenter::CheckAwaitedFrames);
}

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
    m_awaitingFrame.clear();
    m_frameCheck->stop();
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

namespace {

// Where a frame of that size starts in the middle of the whole primary screen.
std::optional<QPoint> CentredPlace(QSize frame)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    const QRect area = screen->geometry();
    return QPoint(area.x() + veltrane::CentredOffset(area.width(), frame.width()),
                  area.y() + veltrane::CentredOffset(area.height(), frame.height()));
}

// The frame a window manager has put around the window, as the manager announces it
// (_NET_FRAME_EXTENTS on X11); nothing before it has, or without one. Asked of the display itself:
// Qt keeps the frame it saw before the manager announced it.
std::optional<QMargins> AnnouncedFrame(const QWindow* window)
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    static const xcb_atom_t extentsAtom = [connection] {
        static const char name[] = "_NET_FRAME_EXTENTS";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }();
    if (extentsAtom == XCB_ATOM_NONE)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, extentsAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* extents = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // Left, right, top, bottom.
    const QMargins margins(static_cast<int>(extents[0]), static_cast<int>(extents[2]),
                           static_cast<int>(extents[1]), static_cast<int>(extents[3]));
    if (margins.isNull())
        return std::nullopt; // a manager that frames nothing: the window is where it was put
    return margins;
}

} // namespace

void modCenter::CentreOnPrimaryScreen(QWidget* window)
{
    const std::optional<QPoint> place = CentredPlace(window->frameGeometry().size());
    if (place && window->frameGeometry().topLeft() != *place)
        window->move(*place);
}

void modCenter::AwaitFrame(QWidget* dialog)
{
    StopAwaiting(dialog);
    m_awaitingFrame.append({dialog, FrameChecks, false});
    m_frameCheck->start();
}

bool modCenter::CentreIfFramed(QWidget* dialog)
{
    if (m_settling.contains(dialog))
        return false; // its size is not final yet
    QWindow* window = dialog->windowHandle();
    const std::optional<QMargins> frame = window ? AnnouncedFrame(window) : std::nullopt;
    if (!frame)
        return false;
    // Once the window system's own handling of the current event is through. The inner window is
    // placed where the whole frame is centred; the manager keeps the frame around it.
    QMetaObject::invokeMethod(
        window,
        [dialog = QPointer<QWidget>(dialog), margins = *frame] {
            QWindow* window = dialog ? dialog->windowHandle() : nullptr;
            if (!window)
                return;
            const QRect inner = dialog->geometry();
            const std::optional<QPoint> place = CentredPlace(inner.marginsAdded(margins).size());
            const QPoint innerPlace = place.value_or(QPoint()) + QPoint(margins.left(), margins.top());
            if (place && inner.topLeft() != innerPlace)
                window->setGeometry(QRect(innerPlace, inner.size()));
        },
        Qt::QueuedConnection);
    return true;
}

void modCenter::CheckAwaitedFrames()
{
    for (AwaitedFrame& entry : m_awaitingFrame) {
        if (entry.dialog && !entry.centred)
            entry.centred = CentreIfFramed(entry.dialog);
        --entry.checksLeft;
    }
    m_awaitingFrame.removeIf(
        [](const AwaitedFrame& entry) { return !entry.dialog || entry.checksLeft <= 0; });
    if (m_awaitingFrame.isEmpty())
        m_frameCheck->stop();
}

void modCenter::StopAwaiting(const QObject* dialog)
{
    m_awaitingFrame.removeIf(
        [dialog](const AwaitedFrame& entry) { return !entry.dialog || entry.dialog == dialog; });
    if (m_awaitingFrame.isEmpty())
        m_frameCheck->stop();
}

modCenter::AwaitedFrame* modCenter::FindAwaited(const QObject* object)
{
    for (AwaitedFrame& entry : m_awaitingFrame) {
        if (entry.dialog && (entry.dialog == object || entry.dialog->windowHandle() == object))
            return &entry;
    }
    return nullptr;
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
            AwaitFrame(dialog);
        }
        break;
    case QEvent::Resize:
        if (m_settling.contains(watched))
            CentreOnPrimaryScreen(static_cast<QWidget*>(watched));
        // A dialog can settle its size only after it was framed: centred again for its new size.
        if (AwaitedFrame* entry = FindAwaited(watched); entry && entry->dialog == watched && entry->centred)
            CentreIfFramed(entry->dialog);
        break;
    case QEvent::ShowToParent:
        if (m_settling.contains(watched)) {
            CentreOnPrimaryScreen(static_cast<QWidget*>(watched));
            m_settling.removeAll(static_cast<QWidget*>(watched));
        }
        break;
    case QEvent::Move:
    case QEvent::Expose:
        // A window manager frames the dialog after it was placed, around where its inner window
        // was put; once the frame is known (by its first move or exposure after that), the frame as
        // a whole goes to the middle.
        if (AwaitedFrame* entry = FindAwaited(watched); entry && !entry->centred)
            entry->centred = CentreIfFramed(entry->dialog);
        break;
    case QEvent::Hide:
        if (AwaitedFrame* entry = FindAwaited(watched); entry && entry->dialog == watched)
            StopAwaiting(watched);
        break;
    default:
        break;
    }
    return false;
}
