#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;

// Centres every standard dialog of the program (message boxes, the file dialog, input and progress
// dialogs) on the primary screen as it is shown, wherever and in whatever state its owner is. Each
// main window installs one while it is loaded; centring twice gives the same place, so several
// installed at once agree.
class modCenter final : public QObject
{
    Q_OBJECT

public:
    explicit modCenter(QObject* parent = nullptr);
    ~modCenter() override;

    void InstallMessageBoxHook();
    void RemoveMessageBoxHook();
    bool isInstalled() const { return m_installed; }

    static bool IsStandardDialog(const QObject* object);
    // Moves the window so that its frame is centred on the whole primary screen.
    static void CentreOnPrimaryScreen(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct AwaitedFrame
    {
        QPointer<QWidget> dialog;
        int checksLeft;
        bool centred; // with its frame; centred again only if its size changes
    };

    void AwaitFrame(QWidget* dialog);
    bool CentreIfFramed(QWidget* dialog);
    void CheckAwaitedFrames();
    void StopAwaiting(const QObject* dialog);
    // The entry of a dialog, found by the dialog or by its platform window.
    AwaitedFrame* FindAwaited(const QObject* object);

    bool m_installed = false;
    // Dialogs that were shown but are still settling their size: a message box fixes its size only
    // in its own show handler, after this filter has seen the show.
    QList<QPointer<QWidget>> m_settling;
    // Dialogs shown before a window manager framed them: centred by their inner size until then, and
    // once more when the frame is known. The frame can come with no event to the dialog (the
    // manager keeps the inner window where it was), so it is also looked for every few
    // milliseconds for a while; a window that never gets a frame stays where it is.
    QList<AwaitedFrame> m_awaitingFrame;
    QTimer* m_frameCheck;
};
