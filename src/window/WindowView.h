#pragma once

#include "window/WindowTypes.h"

#include <string>

namespace veltrane::window {

// What a front-end shows for one main window. Every text is UTF-8 and final: the front-end puts it
// on screen as it is, adding nothing and dropping nothing. Calls come on the window's thread only.
//
// How a front-end drives the logic (see also WindowLogic.h and HealthCommands.h):
//   1. For the process: take the list's lock (SingleInstanceRule says what a refused start shows),
//      then a SharedProxyList, a ListFileStore over ListFilePlan::locate (it reads the list file at
//      the first load and saves it at every shutdown; give it the lock), a CheckResultsStore (on a
//      WindowLoop of the process) and one WindowSession over them; a SystemProxySwitch.
//   2. For each main window: implement WindowView (this file), PaneBrowser twice (the visible pane
//      WebBrowser1 and the hidden `wb`), a WindowLoop of the window's thread and LoginItems; make a
//      WindowLogic with them (Timer1 is made through the loop), then a HealthCommands over the same
//      session, view, logic and loop, and hand it to WindowLogic::setHealth.
//   3. Hand every user action to the member of the same name (WindowLogic::Command1_Click(selected
//      row), RemoveSelected(selected flags), mnuMinimized_Click(new check state), ...;
//      HealthCommands::CheckAll, UseFastest, ...), every browser event to WindowLogic's WebBrowser1_*
//      member, and call FormLoad() before the window is first shown and FormUnload() once on every
//      way out. The list view shows SharedProxyList, told of changes by its listeners.
//   4. Show what the logic calls here; nothing else decides a text, an order or a state.
class WindowView
{
public:
    virtual ~WindowView() = default;

    // ---- Texts ----
    virtual void setPanelText(Panel panel, const std::string& text) = 0;
    // The hidden activity log: one line per action (the front-end keeps it sorted, as a sorted list
    // box does).
    virtual void addLogLine(const std::string& line) = 0;
    // The address box (Text1).
    virtual void setAddressText(const std::string& text) = 0;
    virtual std::string addressText() const = 0;
    // ProgressBar1: 0..max.
    virtual void setProgress(int value, int max) = 0;
    // An address typed into the box (typed) or a page the pane completed, for the box's completion.
    virtual void rememberAddress(const std::string& address, bool typed) = 0;

    // ---- Controls ----
    virtual void setControlEnabled(Control control, bool enabled) = 0;
    virtual void setControlChecked(Control control, bool checked) = 0;

    // ---- Tray icon and balloons ----
    // AddTrayIcon; false when the notification area did not take it.
    virtual bool addTrayIcon(TrayPicture picture, const std::string& tip) = 0;
    // ModifyTrayIcon: picture and tooltip, takes down a balloon that is showing.
    virtual void modifyTrayIcon(TrayPicture picture, const std::string& tip) = 0;
    // The tooltip put back when a balloon is taken down.
    virtual void setTrayTipText(const std::string& text) = 0;
    virtual void showBalloon(BalloonIcon icon, const std::string& title, const std::string& text) = 0;
    virtual bool trayIconAdded() const = 0;
    virtual void removeTrayIcon() = 0;

    // ---- Message boxes and questions (modal; the window may have closed when they return) ----
    virtual void showMessage(const std::string& text, const std::string& title, MessageIcon icon) = 0;
    // A Yes/No question with the question icon; true for Yes.
    virtual bool askYesNo(const std::string& text, const std::string& title) = 0;
    // The open-file dialog: title, filter ("Name (*.txt)|*.txt"), first folder (empty: the program's
    // own folder). Empty when refused.
    virtual std::string chooseOpenFile(const std::string& title, const std::string& filter,
                                       const std::string& initialFolder) = 0;

    // ---- Start-up and shutdown steps that only the toolkit can do ----
    // Called as each numbered load step starts (and each shutdown step), so that the order can be
    // observed from outside; most front-ends do nothing here.
    virtual void enterLoadStep(int step) { (void)step; }
    virtual void enterUnloadStep(int step) { (void)step; }
    virtual void setWindowIcons() = 0;          // load step 1
    virtual void installMessageBoxHook() = 0;   // load step 2
    virtual void attachAddressCompletion() = 0; // load step 7
    // Load step 12: shows the window maximised and waits, bounded, until it is on screen. False when
    // the window was closed meanwhile (the remaining steps then do not run).
    virtual bool showOnScreen() = 0;
    virtual void removeMessageBoxHook() = 0; // shutdown step 1

    // ---- Dialogs and windows the logic asks for ----
    virtual void openAddDialog() = 0;
    virtual void openImportDialog() = 0;
    // The File or Options menu, opened where the pointer is.
    virtual void popupToolbarMenu(ToolbarMenu menu) = 0;
    // Hides the window into the notification area (true) or shows it normal again (false).
    virtual void setHiddenInTray(bool hidden) = 0;
};

} // namespace veltrane::window
