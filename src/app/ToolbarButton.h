#pragma once

#include <QToolButton>

// A toolbar button that keeps its picture at full size and puts the caption right beside it, so the
// captions fit the toolbar's narrow fixed places.
class ToolbarButton final : public QToolButton
{
    Q_OBJECT

public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};
