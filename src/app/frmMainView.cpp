// The main window as the view of its window logic: each call puts a decision of the logic on the
// window's widgets, its tray icon or a dialog.
#include "app/frmMain.h"

#include "app/ActivityLog.h"
#include "app/AppContext.h"
#include "app/StatusBar.h"
#include "app/WindowMessage.h"
#include "app/frmAddProxy.h"
#include "app/frmImport.h"
#include "browser/AddressCompleter.h"
#include "browser/AddressHistory.h"
#include "controls/vbButton/vbButton.h"
#include "desktop/MessageBox.h"
#include "desktop/mod32BitIcon.h"
#include "desktop/modCenter.h"
#include "desktop/modSystray.h"
#include "window/WindowLogic.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>

using namespace veltrane::window;

namespace {

// The logic speaks UTF-8 in std::string and the widgets speak QString; text passes through here on
// its way to the widgets, and toStdString takes it back.
QString qText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// The check panel is a label of its own. For the other panels the enum's value is used directly as
// the status bar's panel number, so the two numberings have to stay in step.
void frmMain::setPanelText(Panel panel, const std::string& text)
{
    if (panel != Panel::Check) {
        m_statusBar->setPanelText(static_cast<int>(panel), qText(text));
        return;
    }
    // The label is made in connectChecking; a text that comes earlier is dropped.
    if (!m_checkPanel)
        return;
    m_checkPanel->setText(qText(text));
    // The label starts hidden, and its first text brings it into view.
    m_checkPanel->show();
}

void frmMain::addLogLine(const std::string& line)
{
    m_log->AddItem(qText(line));
}

void frmMain::setAddressText(const std::string& text)
{
    m_text1->setText(qText(text));
}

std::string frmMain::addressText() const
{
    return m_text1->text().toStdString();
}

void frmMain::setProgress(int value, int max)
{
    // The range goes first because QProgressBar ignores a value outside its current range: with 0
    // to 100 still set, a value of 150 would be lost. A max of 0 turns the bar into a busy
    // indicator.
    m_progressBar1->setRange(0, max);
    m_progressBar1->setValue(value);
}

void frmMain::rememberAddress(const std::string& address, bool typed)
{
    if (typed)
        m_context->addressHistory()->addTyped(qText(address));
    else
        m_context->addressHistory()->addVisited(qText(address));
}

// Knows the buttons only; null for a menu item tells setControlEnabled to try item() instead.
QWidget* frmMain::control(Control control) const
{
    switch (control) {
    case Control::Command1:
        return m_command1;
    case Control::Command4:
        return m_command4;
    case Control::Command5:
        return m_command5;
    default:
        return nullptr;
    }
}

// The menu side of control(). A Control that neither function lists is silently ignored by the
// setters below, so a new one needs a case in one of them.
QAction* frmMain::item(Control control) const
{
    switch (control) {
    case Control::mnuSetRandom:
        return m_mnuSetRandom;
    case Control::mnuDisableProxy1:
        return m_mnuDisableProxy1;
    case Control::mnuDisableProxy2:
        return m_mnuDisableProxy2;
    case Control::mnuMinimized:
        return m_mnuMinimized;
    case Control::mnuStartAtLogin:
        return m_mnuStartAtLogin;
    case Control::mnuRepairAtLogin:
        return m_mnuRepairAtLogin;
    case Control::mnuWorkingOnly:
        return m_mnuWorkingOnly;
    case Control::mnuFailover:
        return m_mnuFailover;
    case Control::mnuCheckAll:
        return m_mnuCheckAll;
    case Control::mnuCheckSelected:
        return m_mnuCheckSelected;
    case Control::mnuCheckFailed:
        return m_mnuCheckFailed;
    case Control::mnuStopCheck:
        return m_mnuStopCheck;
    default:
        return nullptr;
    }
}

void frmMain::setControlEnabled(Control control, bool enabled)
{
    // The parameter hides the member function of the same name, hence this->. For mnuStopCheck,
    // control() gives null and item() finds the action; for Command1 the first branch is enough.
    if (QWidget* widget = this->control(control))
        widget->setEnabled(enabled);
    else if (QAction* action = item(control))
        action->setEnabled(enabled);
}

void frmMain::setControlChecked(Control control, bool checked)
{
    // Only menu items carry a tick, so a button's Control does nothing here.
    if (QAction* action = item(control))
        action->setChecked(checked);
}

// Returns a reference to a member, valid as long as the window lives. Anything but Enabled gets
// the disabled picture.
const QIcon& frmMain::picture(TrayPicture picture) const
{
    return picture == TrayPicture::Enabled ? m_imgEnabled : m_imgDisabled;
}

bool frmMain::addTrayIcon(TrayPicture picture, const std::string& tip)
{
    return m_tray->AddTrayIcon(this->picture(picture), qText(tip));
}

void frmMain::modifyTrayIcon(TrayPicture picture, const std::string& tip)
{
    m_tray->ModifyTrayIcon(this->picture(picture), qText(tip));
}

void frmMain::setTrayTipText(const std::string& text)
{
    m_tray->setTrayTipText(qText(text));
}

void frmMain::showBalloon(BalloonIcon icon, const std::string& title, const std::string& text)
{
    // The enum's value is passed on as a plain number, so its values have to be the ones the tray
    // expects.
    m_tray->ShowBalloon(static_cast<int>(icon), qText(title), qText(text));
}

bool frmMain::trayIconAdded() const
{
    return m_tray->isAdded();
}

void frmMain::removeTrayIcon()
{
    m_tray->RemoveTrayIcon();
}

void frmMain::showMessage(const std::string& text, const std::string& title, MessageIcon icon)
{
    ShowWindowMessage(this, text, title, icon);
}

// Any answer other than Yes counts as a no.
bool frmMain::askYesNo(const std::string& text, const std::string& title)
{
    return MessageBox::Show(this, qText(text), qText(title), MessageBox::Icon::Question,
                            MessageBox::Buttons::YesNo) == MessageBox::Answer::Yes;
}

std::string frmMain::chooseOpenFile(const std::string& title, const std::string& filter,
                                    const std::string& initialFolder)
{
    // The dialog object is a member and keeps its fields between calls, so each one used here is
    // set again.
    m_commonDialog.Flags =
        CommonDialog::OFN_EXPLORER | CommonDialog::OFN_FILEMUSTEXIST | CommonDialog::OFN_HIDEREADONLY;
    m_commonDialog.Filter = qText(filter);
    m_commonDialog.DialogTitle = qText(title);
    // Without an initial folder the dialog starts in the program's own folder.
    m_commonDialog.InitDir =
        initialFolder.empty() ? QCoreApplication::applicationDirPath() : qText(initialFolder);
    // Cleared so that a file chosen in an earlier call cannot come back as the answer when this
    // dialog sets no name.
    m_commonDialog.FileName.clear();
    m_commonDialog.ShowOpen(this);
    return m_commonDialog.FileName.toStdString();
}

void frmMain::enterLoadStep(int step)
{
    emit loadStep(step);
}

void frmMain::enterUnloadStep(int step)
{
    emit unloadStep(step);
}

void frmMain::setWindowIcons()
{
    mod32BitIcon::SetWindowIcons(this, QStringLiteral("AAA"), true);
}

void frmMain::installMessageBoxHook()
{
    m_messageBoxHook->InstallMessageBoxHook();
}

void frmMain::attachAddressCompletion()
{
    // Each call makes another completer on the same address field, so one call per window is
    // enough.
    new AddressCompleter(m_context->addressHistory(), m_text1);
}

bool frmMain::showOnScreen()
{
    const QPointer<frmMain> self(this);
    showMaximized();
    putOnScreen();
    // False tells the caller that the window was deleted or unloaded while being shown. The
    // pointer is tested first, because isUnloaded() must not be called on a deleted window.
    return self && !isUnloaded();
}

void frmMain::removeMessageBoxHook()
{
    m_messageBoxHook->RemoveMessageBoxHook();
}

void frmMain::openAddDialog()
{
    // Owned by the window while open; deleted here unless the window's end took it along.
    const QPointer<frmAddProxy> dialog = new frmAddProxy(m_list, this);
    // exec() runs its own event loop, in which the window can be destroyed together with the
    // dialog; the QPointer is then null, and deleting null does nothing.
    dialog->exec();
    delete dialog.data();
}

void frmMain::popupToolbarMenu(ToolbarMenu menu)
{
    (menu == ToolbarMenu::File ? m_mnuFile : m_mnuOptions)->popup(QCursor::pos());
}

void frmMain::openImportDialog()
{
    // On the heap with the window as parent: it ends with its own close, or with the window.
    auto* dialog = new frmImport(m_list, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With the window as the context object, the connection ends when either side is destroyed.
    connect(dialog, &frmImport::added, this,
            [this](const QString& line) { m_logic->ImportAdded(line.toStdString()); });
    // Unlike exec() in openAddDialog, show() returns at once, so added lines reach the logic after
    // this method has ended.
    dialog->show();
}

void frmMain::setHiddenInTray(bool hidden)
{
    if (hidden) {
        // Only the two size bits change: a maximized window becomes minimized, and other state
        // flags are kept.
        setWindowState((windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
        hide();
    } else {
        // Both bits are cleared, so a window that was maximized before it was hidden comes back at
        // its normal size. The state is set before show(), so the window appears in it.
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        show();
    }
}
