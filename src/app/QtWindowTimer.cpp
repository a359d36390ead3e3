/*
 * Wraps a QTimer that can end in two ways: with its parent, the owner, or in this wrapper's
 * destructor. In the first case the QPointer turns null, and the timer then ignores commands and
 * reads as stopped.
 */
#include "app/QtWindowTimer.h"

QtWindowTimer::QtWindowTimer(QObject* owner, const std::string& name, std::function<void()> onTimeout)
    : m_timer(new QTimer(owner))
{
    m_timer->setObjectName(QString::fromStdString(name));
    QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(onTimeout));
}

QtWindowTimer::~QtWindowTimer()
{
    // Null if the owner went first; deleting null does nothing.
    delete m_timer.data();
}

void QtWindowTimer::start(int milliseconds)
{
    if (m_timer)
        m_timer->start(milliseconds);
}

void QtWindowTimer::setInterval(int milliseconds)
{
    if (m_timer)
        m_timer->setInterval(milliseconds);
}

void QtWindowTimer::stop()
{
    if (m_timer)
        m_timer->stop();
}

bool QtWindowTimer::isActive() const
{
    return m_timer && m_timer->isActive();
}

int QtWindowTimer::interval() const
{
    return m_timer ? m_timer->interval() : 0;
}
