#pragma once

#include "window/WindowOptions.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class ProxyTableModel;
class QTreeView;

// The movable divider between the browser pane and the list side. At first the controls keep the
// places the form gives them; once the list shows results, the list side grows (the pane gives
// way) until the result columns the user needs at a glance fit, unless the user placed the divider
// already. A place the user drags it to is kept in the settings file for the next start.
class ProxySideDivider final : public QWidget
{
    Q_OBJECT

public:
    // `left` and `width` in twips: the strip between the pane and the list side.
    // `options`: where its place is kept.
    ProxySideDivider(QWidget* area, veltrane::window::WindowOptions options, int left, int top, int width,
                     int height);

    // A control that follows the divider: as the divider moves left by d pixels, the control's left
    // moves left by `shift` × d and its width grows by `grow` × d.
    void follow(QWidget* control, double shift, double grow);
    // The place the user left it at, else the form's; call once every control follows.
    void restore();
    // Once `table` holds a result, the list side grows until `view`'s columns up to `lastColumn` fit.
    void makeRoomForResults(ProxyTableModel* table, QTreeView* view, int lastColumn);

    // How far left of the form's place the divider stands, in pixels.
    int offset() const { return m_offset; }
    void setOffset(int pixels);
    int largestOffset() const { return m_largest; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Follower
    {
        QPointer<QWidget> control;
        QRect place; // the form's
        double shift;
        double grow;
    };
    void widenFor(QTreeView* view, int lastColumn, int listWidth);

    veltrane::window::WindowOptions m_options;
    QRect m_place; // the form's
    int m_offset = 0;
    int m_largest = 0;
    bool m_placedByUser = false;
    int m_grabbedAt = -1; // the pointer's x (in the area) when pressed; -1 when not dragging
    int m_grabbedOffset = 0;
    std::vector<Follower> m_followers;
};
