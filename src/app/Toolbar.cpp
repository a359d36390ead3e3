#include "app/Toolbar.h"

#include "forms/FormLayout.h"

#include <QStyle>
#include <QToolButton>

Toolbar::Toolbar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("JCToolbar1"));
    setAutoFillBackground(true);

    struct Button
    {
        const char* key;
        int left, top, width, height;
        QStyle::StandardPixmap picture; // none for the two menu buttons
    };
    constexpr QStyle::StandardPixmap None = QStyle::SP_CustomBase;
    const Button buttons[] = {
        {"File", 2, 2, 37, 21, None},
        {"Options", 41, 2, 58, 21, None},
        {"Back", 101, 2, 50, 24, QStyle::SP_ArrowBack},
        {"Forward", 153, 2, 68, 24, QStyle::SP_ArrowForward},
        {"Refresh", 223, 2, 66, 24, QStyle::SP_BrowserReload},
        {"Stop", 291, 2, 50, 24, QStyle::SP_BrowserStop},
        {"Stumble", 343, 2, 66, 24, QStyle::SP_CommandLink},
    };
    for (const Button& b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        auto* button = new QToolButton(this);
        button->setObjectName(key);
        button->setText(key);
        button->setAutoRaise(true);
        button->setFont(FormFont(QStringLiteral("Tahoma"), 8.25, false));
        button->setGeometry(b.left, b.top, b.width, b.height);
        if (b.picture != None) {
            button->setIcon(style()->standardIcon(b.picture));
            button->setIconSize(QSize(16, 16));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        connect(button, &QToolButton::clicked, this, [this, key] { emit ButtonClick(key); });
    }
}
