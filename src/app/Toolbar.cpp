#include "app/Toolbar.h"

#include "app/ToolbarButton.h"
#include "forms/FormLayout.h"

#include <QBitmap>
#include <QIcon>
#include <QPixmap>

#include <algorithm>

namespace {

// A 24 x 24 picture of the toolbar, its magenta made see-through.
QIcon toolbarPicture(const char* name)
{
    QPixmap picture(QStringLiteral(":/toolbar/%1.bmp").arg(QLatin1String(name)));
    picture.setMask(picture.createMaskFromColor(QColor(255, 0, 255)));
    return QIcon(picture);
}

} // namespace

Toolbar::Toolbar(QWidget* parent) : QWidget(parent)
{
    Q_INIT_RESOURCE(toolbar); // the pictures live in a static library
    setObjectName(QStringLiteral("JCToolbar1"));
    setAutoFillBackground(true);

    struct Button
    {
        const char* key;
        int left, top, width, height;
        const char* picture; // none for the two menu buttons
    };
    const Button buttons[] = {
        {"File", 2, 2, 37, 21, nullptr},        {"Options", 41, 2, 58, 21, nullptr},
        {"Back", 101, 2, 50, 24, "back"},       {"Forward", 153, 2, 68, 24, "forward"},
        {"Refresh", 223, 2, 66, 24, "refresh"}, {"Stop", 291, 2, 50, 24, "stop"},
        {"Stumble", 343, 2, 66, 24, "stumble"},
    };
    // A caption wider in the font at hand than its place (a desktop without Tahoma's narrow metrics)
    // widens its button, and the buttons after it move right by as much: the toolbar has room.
    int moved = 0;
    for (const Button& b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        auto* button = new ToolbarButton(this);
        button->setObjectName(key);
        button->setText(key);
        button->setAutoRaise(true);
        button->setFont(FormFont(QStringLiteral("Tahoma"), 8.25, false));
        int width = b.width;
        if (b.picture) {
            // The caption also shows as the tooltip.
            button->setIcon(toolbarPicture(b.picture));
            button->setIconSize(QSize(24, 24));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setToolTip(key);
            width = std::max(width, button->widthForCaption());
        } else {
            width = std::max(width, button->sizeHint().width());
        }
        button->setGeometry(b.left + moved, b.top, width, b.height);
        moved += width - b.width;
        connect(button, &QToolButton::clicked, this, [this, key] { emit ButtonClick(key); });
    }
}
