#pragma once

#include <QRect>
#include <QToolButton>

// A toolbar button that keeps its picture at full size and puts the caption right beside it, so the
// captions fit the toolbar's narrow fixed places.
class ToolbarButton final : public QToolButton
{
    Q_OBJECT

public:
    using QToolButton::QToolButton;

    // Where the caption is drawn beside the picture (when the button is up).
    QRect captionRect() const;
    // The narrowest width at which the whole caption shows in the button's font.
    int widthForCaption() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect pictureRect(int shift) const;
};
