#pragma once

#include <QString>

#include <functional>

class QWidget;

// The open-file dialog: set its fields, ShowOpen(), then read FileName (empty when cancelled).
class CommonDialog final
{
public:
    static constexpr int OFN_HIDEREADONLY = 0x4;
    static constexpr int OFN_FILEMUSTEXIST = 0x1000;
    static constexpr int OFN_EXPLORER = 0x80000;

    int Flags = 0;
    QString Filter; // "description|pattern" pairs
    QString DialogTitle;
    QString InitDir;
    QString FileName;

    void ShowOpen(QWidget* parent);

    // Tests: ShowOpen() asks the handler for the file name instead of opening a dialog.
    using Handler = std::function<QString(const CommonDialog&)>;
    static void setHandler(Handler handler);
};
