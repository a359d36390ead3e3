/*
 * Moves a strip and the controls that follow it, all driven by one number: the offset in pixels to
 * the left of the form's place. A saved place, a drag and the automatic widening for results all
 * go through setOffset, which clamps the offset and lays out every follower. Register followers
 * before calling restore, since setOffset moves only those it already knows.
 */
#include "app/ProxySideDivider.h"

#include "app/ProxyTableModel.h"
#include "forms/FormLayout.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The pane keeps at least this much of its width: the page stays usable beside a wide list.
constexpr int NarrowestPaneTwips = 5000;

} // namespace

ProxySideDivider::ProxySideDivider(QWidget* area, veltrane::window::WindowOptions options, int left, int top,
                                   int width, int height)
    : QWidget(area), m_options(std::move(options))
{
    setObjectName(QStringLiteral("ProxySideDivider"));
    setCursor(Qt::SplitHCursor);
    setToolTip(QStringLiteral("Drag to give the proxy list more or less room"));
    PlaceInTwips(this, left, top, width, height);
    m_place = geometry();
    // With left at 9000 twips, 4000 remain to travel, about 267 pixels at 96 dpi; with left at
    // 5000 or less the divider cannot move.
    m_largest = TwipsToPixels(std::max(0, left - NarrowestPaneTwips), logicalDpiX());
}

void ProxySideDivider::follow(QWidget* control, double shift, double grow)
{
    // The geometry is recorded now as the form's place, so call this before the divider has moved.
    m_followers.push_back({control, control->geometry(), shift, grow});
}

void ProxySideDivider::restore()
{
    const int twips = m_options.listSideOffsetTwips();
    // Zero leaves m_placedByUser false, so results may still widen the list side.
    if (twips == 0)
        return;
    m_placedByUser = true;
    setOffset(TwipsToPixels(twips, logicalDpiX()));
}

void ProxySideDivider::setOffset(int pixels)
{
    m_offset = std::clamp(pixels, 0, m_largest);
    move(m_place.x() - m_offset, m_place.y());
    for (const Follower& f : m_followers) {
        if (!f.control)
            continue;
        // Computed from the form's place, not the current one, so rounding never adds up over a
        // drag. At offset 100, shift 1 and grow 0.5, a control at x 600 and 200 wide goes to x 500
        // and 250 wide.
        const int left = f.place.x() - static_cast<int>(std::lround(f.shift * m_offset));
        const int width = f.place.width() + static_cast<int>(std::lround(f.grow * m_offset));
        f.control->setGeometry(left, f.place.y(), std::max(0, width), f.place.height());
    }
}

void ProxySideDivider::makeRoomForResults(ProxyTableModel* table, QTreeView* view, int lastColumn)
{
    // Taken once, before any widening, because the offset it is compared with also counts from the
    // form's place.
    const int listWidth = view->width();
    const auto widen = [this, table, view, lastColumn, listWidth] {
        if (table->anyResult())
            widenFor(view, lastColumn, listWidth);
    };
    widen();
    connect(table, &QAbstractItemModel::dataChanged, this, widen);
    connect(table, &QAbstractItemModel::modelReset, this, widen);
}

void ProxySideDivider::widenFor(QTreeView* view, int lastColumn, int listWidth)
{
    if (m_placedByUser)
        return;
    const QHeaderView* header = view->header();
    const int columns = header->sectionPosition(lastColumn) + header->sectionSize(lastColumn);
    const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    const int needed = columns + scrollBar + 2 * view->frameWidth() + 2;
    // Only ever grows: 421 pixels needed in a list of 300 asks for offset 121, and a larger
    // present offset stays.
    if (needed - listWidth > m_offset)
        setOffset(needed - listWidth);
}

void ProxySideDivider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Measured in the parent's coordinates, since the divider itself moves under the pointer
    // during the drag.
    m_grabbedAt = mapToParent(event->position().toPoint()).x();
    m_grabbedOffset = m_offset;
}

void ProxySideDivider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_grabbedAt < 0)
        return;
    // Grabbed at x 600 with offset 50, a pointer now at 570 gives 50 + 600 - 570 = 80.
    setOffset(m_grabbedOffset + m_grabbedAt - mapToParent(event->position().toPoint()).x());
}

void ProxySideDivider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_grabbedAt < 0)
        return;
    m_grabbedAt = -1;
    m_placedByUser = true;
    // Kept in twips, so that a screen of another resolution shows the same place.
    const int twips = static_cast<int>(std::lround(m_offset * 1440.0 / logicalDpiX()));
    m_options.setListSideOffsetTwips(twips);
}

void ProxySideDivider::paintEvent(QPaintEvent*)
{
    // A grip of three dots in the middle: the sign that it moves.
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Mid));
    const int x = width() / 2;
    for (int i = -1; i <= 1; ++i)
        painter.drawEllipse(QPoint(x, height() / 2 + i * 6), 1, 1);
}
