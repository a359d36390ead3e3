/*
 * Shows the window logic's messages in the desktop MessageBox, converting the texts from UTF-8.
 * Icons are matched by name, so the two enums need not share numeric values.
 */
#include "app/WindowMessage.h"

#include "desktop/MessageBox.h"

#include <QString>

namespace {

MessageBox::Icon BoxIcon(veltrane::window::MessageIcon icon)
{
    using veltrane::window::MessageIcon;
    switch (icon) {
    case MessageIcon::None:
        return MessageBox::Icon::None;
    case MessageIcon::Information:
        return MessageBox::Icon::Information;
    case MessageIcon::Exclamation:
        return MessageBox::Icon::Exclamation;
    case MessageIcon::Question:
        return MessageBox::Icon::Question;
    case MessageIcon::Critical:
        return MessageBox::Icon::Critical;
    }
    // For a value with no case above. The switch has no default label, so compilers can warn when
    // a new icon is left out.
    return MessageBox::Icon::None;
}

} // namespace

void ShowWindowMessage(QWidget* parent, const std::string& text, const std::string& title,
                       veltrane::window::MessageIcon icon)
{
    MessageBox::Show(parent, QString::fromStdString(text), QString::fromStdString(title), BoxIcon(icon));
}
