/*
 * Starts the clock at construction, the zero of now(), and forwards each timeout to the wake-up.
 */
#include "desktop/QtBalloonClock.h"

QtBalloonClock::QtBalloonClock(QObject* parent) : QObject(parent)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_wake)
            m_wake();
    });
}
