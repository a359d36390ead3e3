#include "app/StatusBar.h"

#include "forms/FormPlaces.h"
#include "forms/Twips.h"

#include <QLabel>
#include <QLocale>
#include <QTime>
#include <QTimer>

#include <utility>

StatusBar::StatusBar(QWidget* parent, Clock clock)
    : QStatusBar(parent), m_now(clock ? std::move(clock) : Clock(&QTime::currentTime)),
      m_clock(new QTimer(this))
{
    setObjectName(QStringLiteral("StatusBar"));
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // The proxy and the count widen their panels rather than lose their end; the name and the
        // time keep theirs.
        const int width = TwipsToPixels(StatusPanelWidths[i], logicalDpiX());
        if (i < 2)
            panel->setMinimumWidth(width);
        else
            panel->setFixedWidth(width);
        addWidget(panel);
        m_panels[static_cast<std::size_t>(i)] = panel;
    }
    m_panels[2]->setText(QStringLiteral("Veltrane"));

    // Checked every second so the shown minute turns over on time.
    connect(m_clock, &QTimer::timeout, this, &StatusBar::showTime);
    m_clock->start(1000);
    showTime();
}

QString StatusBar::panelText(int panel) const
{
    return m_panels.at(static_cast<std::size_t>(panel - 1))->text();
}

void StatusBar::setPanelText(int panel, const QString& text)
{
    m_panels.at(static_cast<std::size_t>(panel - 1))->setText(text);
}

void StatusBar::showTime()
{
    m_panels[3]->setText(QLocale().toString(m_now(), QLocale::ShortFormat));
}
