#pragma once

#include <QString>

#include <functional>

class QWidget;

// Message boxes of the program. Every one goes through here so tests can answer them without a
// nested event loop. Only code can install an answer: nothing from outside the process can.
namespace MessageBox {

enum class Icon { None, Information, Exclamation, Question, Critical };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

struct Call
{
    QString text;
    QString title;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
};

Answer Show(QWidget* parent, const QString& text, const QString& title, Icon icon,
            Buttons buttons = Buttons::Ok);

// Tests: every Show() calls the handler instead of opening a box. An empty handler restores boxes.
using Handler = std::function<Answer(const Call&)>;
void setHandler(Handler handler);

} // namespace MessageBox
