#include "app/frmMain.h"

#include "app/ActivityLog.h"
#include "app/AppContext.h"
#include "app/LoadMinimizedOption.h"
#include "app/LoginOptions.h"
#include "app/ProxyHealth.h"
#include "app/ProxySideDivider.h"
#include "app/ProxyState.h"
#include "app/ProxySwitcher.h"
#include "app/ProxyTableModel.h"
#include "app/StatusBar.h"
#include "app/Toolbar.h"
#include "app/WorkingProxyOptions.h"
#include "app/frmMainButtons.h"
#include "browser/AddressCompleter.h"
#include "browser/WebAddresses.h"
#include "browser/WebBrowser.h"
#include "controls/vbButton/vbButton.h"
#include "desktop/MessageBox.h"
#include "desktop/ProgramResources.h"
#include "desktop/mod32BitIcon.h"
#include "desktop/modCenter.h"
#include "desktop/modSystray.h"
#include "forms/FormLayout.h"
#include "proxy/ProxyListModel.h"
#include "proxy/ProxyListView.h"
#include "proxy/frmAddProxy.h"
#include "proxy/system/modProxy.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {

vbButton* makeButton(const QString& name, QWidget* parent)
{
    auto* button = new vbButton(parent);
    button->setObjectName(name);
    button->ReadProperties(frmMainButtonSettings(name));
    return button;
}

QAction* addItem(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

QString countText(int count)
{
    return QStringLiteral("Proxies: ") + QString::number(count);
}

} // namespace

frmMain::frmMain(AppContext* context, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_list(context->proxyList())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Veltrane - Anonymous Web Surfing"));
    // Deleted when closed, but only once the dialogs it may still have on the stack have returned
    // (see closeEvent).
    createControls();
    createMenus();
    createCheckMenus();
    connectCommands();
    connectSwitching();
    connectChecking();
    context->registerWindow(this);

    // The normal size, grown only where the controls need it, centred on the whole screen; the
    // window is shown maximised.
    resize(QSize(TwipsToPixels(15240, logicalDpiX()), TwipsToPixels(10290, logicalDpiY()))
               .expandedTo(minimumSizeHint()));
    modCenter::CentreOnPrimaryScreen(this);
}

frmMain::~frmMain()
{
    // A window destroyed without being closed still leaves the system as a closed one does.
    Form_Unload(false);
}

void frmMain::createControls()
{
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(area);
    createBrowserPane(area);
    createProxySide(area);
    createDivider(area);
    // Controls keep their places; the window is never made so small that the status bar covers them.
    // The toolbar runs a little past the window's right edge, as it always has.
    const QRect content = area->childrenRect();
    area->setMinimumSize(TwipsToPixels(15240, logicalDpiX()), content.bottom() + 1);

    m_statusBar = new StatusBar(this);
    setStatusBar(m_statusBar);
    m_statusBar->setPanelText(1, QStringLiteral("Current Proxy: Disabled"));
    m_statusBar->setPanelText(2, countText(0));

    m_log = new ActivityLog(area);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(60000);
}

void frmMain::createBrowserPane(QWidget* area)
{
    m_toolbar = new Toolbar(area);
    PlaceInTwips(m_toolbar, 0, 0, 15255, 435);

    m_frame1 = new QFrame(area);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setFrameShape(QFrame::StyledPanel);
    PlaceInTwips(m_frame1, 120, 480, 11535, 550);

    m_label1 = new QLabel(QStringLiteral("Web Address "), m_frame1);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setFont(FormFont(QStringLiteral("Tahoma"), 8.25, true));
    PlaceInTwips(m_label1, 120, 210, 1215, 255);

    m_text1 = new QLineEdit(m_frame1);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setFont(FormFont(QStringLiteral("Tahoma"), 8.25, true));
    PlaceInTwips(m_text1, 1320, 180, 8535, 285);

    m_cmdGo = makeButton(QStringLiteral("cmdGo"), m_frame1);
    PlaceInTwips(m_cmdGo, 9960, 120, 1455, 375);

    m_webBrowser1 = new WebBrowser(area);
    m_webBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    PlaceInTwips(m_webBrowser1, 120, 1080, 11535, 8775);
    m_wb = new WebBrowser(area);
    m_wb->setObjectName(QStringLiteral("wb"));
    m_wb->setGeometry(0, 0, 1, 1);
    // Nobody sees this browser, so a page it loads may not raise dialogs either.
    m_wb->setSilent(true);
    m_wb->hide();

    m_progressBar1 = new QProgressBar(area);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setRange(0, 100);
    m_progressBar1->setValue(0);
    m_progressBar1->setTextVisible(false);
    PlaceInTwips(m_progressBar1, 120, 9960, 11535, 255);
}

void frmMain::createProxySide(QWidget* area)
{
    m_frame2 = new QGroupBox(QStringLiteral("Proxy"), area);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame2->setFont(FormFont(QStringLiteral("Tahoma"), 8.25, true));
    PlaceInTwips(m_frame2, 11760, 480, 3375, 735);

    m_command1 = makeButton(QStringLiteral("Command1"), m_frame2);
    PlaceInTwips(m_command1, 120, 240, 1455, 375);
    m_command4 = makeButton(QStringLiteral("Command4"), m_frame2);
    PlaceInTwips(m_command4, 1800, 240, 1455, 375);
    m_command5 = makeButton(QStringLiteral("Command5"), area);
    PlaceInTwips(m_command5, 11760, 1320, 3375, 375);
    // Start, Stop and the random button wait for the browser's first completed page.
    m_command1->setEnabled(false);
    m_command4->setEnabled(false);
    m_command5->setEnabled(false);

    m_lstView = new ProxyListView(area);
    m_table = new ProxyTableModel(m_list, m_context->checkResults(), this);
    m_lstView->setModel(m_table);
    PlaceInTwips(m_lstView, 11760, 1800, 3375, 7455);
    m_lstView->header()->resizeSection(0, TwipsToPixels(2340, logicalDpiX()));
    m_lstView->header()->resizeSection(1, TwipsToPixels(960, logicalDpiX()));
    // Status and Speed as wide as their longest texts, the status's mark included.
    const QFontMetrics metrics(m_lstView->font());
    m_lstView->header()->resizeSection(ProxyTableModel::StatusColumn,
                                       metrics.horizontalAdvance(QStringLiteral("Proxy error 502")) + 40);
    m_lstView->header()->resizeSection(ProxyTableModel::SpeedColumn,
                                       metrics.horizontalAdvance(QStringLiteral("Speed")) + 36);

    m_vbButton1 = makeButton(QStringLiteral("vbButton1"), area);
    PlaceInTwips(m_vbButton1, 11760, 9360, 3375, 375);
    m_command2 = makeButton(QStringLiteral("Command2"), area);
    PlaceInTwips(m_command2, 11760, 9840, 1575, 375);
    m_command3 = makeButton(QStringLiteral("Command3"), area);
    PlaceInTwips(m_command3, 13560, 9840, 1575, 375);
}

// Between the pane and the list side: the pane's controls give way as the list side grows.
void frmMain::createDivider(QWidget* area)
{
    m_divider = new ProxySideDivider(area, m_context->applicationName(), 11655, 480, 105, 9735);
    for (QWidget* paneControl : {static_cast<QWidget*>(m_frame1), static_cast<QWidget*>(m_text1),
                                 static_cast<QWidget*>(m_webBrowser1), static_cast<QWidget*>(m_progressBar1)})
        m_divider->follow(paneControl, 0, -1);
    m_divider->follow(m_cmdGo, 1, 0);
    for (QWidget* sideControl : {static_cast<QWidget*>(m_frame2), static_cast<QWidget*>(m_command5),
                                 static_cast<QWidget*>(m_lstView), static_cast<QWidget*>(m_vbButton1)})
        m_divider->follow(sideControl, 1, 1);
    m_divider->follow(m_command2, 1, 0.5);
    m_divider->follow(m_command3, 0.5, 0.5);
    m_divider->restore();
    m_divider->makeRoomForResults(m_table, m_lstView, ProxyTableModel::SpeedColumn);
}

void frmMain::createMenus()
{
    // None of these has a menu bar: each is popped up where it is needed.
    m_mnuFile = new QMenu(this);
    m_mnuFile->setObjectName(QStringLiteral("mnuFile"));
    m_mnuAddProxy = addItem(m_mnuFile, QStringLiteral("mnuAddProxy"), QStringLiteral("Add Proxy"));
    m_mnuFile->addSeparator();
    m_mnuLoadProxy = addItem(m_mnuFile, QStringLiteral("mnuLoadProxy"), QStringLiteral("Load Proxy List"));
    m_mnuFile->addSeparator();
    m_mnuDisableProxy1 =
        addItem(m_mnuFile, QStringLiteral("mnuDisableProxy1"), QStringLiteral("Turn Proxy Off"));
    m_mnuDisableProxy1->setEnabled(false);
    m_mnuFile->addSeparator();
    m_mnuExit = addItem(m_mnuFile, QStringLiteral("mnuExit"), QStringLiteral("Exit"));

    m_mnuOptions = new QMenu(this);
    m_mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    m_mnuMinimized =
        addItem(m_mnuOptions, QStringLiteral("mnuMinimized"), QStringLiteral("Start Veltrane Minimized"));
    m_mnuMinimized->setCheckable(true);
    m_mnuStartAtLogin =
        addItem(m_mnuOptions, QStringLiteral("mnuStartAtLogin"), QStringLiteral("Start Veltrane at Login"));
    m_mnuStartAtLogin->setCheckable(true);
    m_mnuRepairAtLogin =
        addItem(m_mnuOptions, QStringLiteral("mnuRepairAtLogin"), QStringLiteral("Repair Proxy at Login"));
    m_mnuRepairAtLogin->setCheckable(true);
    m_chk = addItem(m_mnuOptions, QStringLiteral("chk"), QStringLiteral("Check latest version"));

    m_mnuListview = new QMenu(this);
    m_mnuListview->setObjectName(QStringLiteral("mnuListview"));
    m_mnuUseProxy =
        addItem(m_mnuListview, QStringLiteral("mnuUseProxy"), QStringLiteral("Use Selected Proxy"));
    m_mnuListview->addSeparator();
    m_mnuRemoveProxy =
        addItem(m_mnuListview, QStringLiteral("mnuRemoveProxy"), QStringLiteral("Remove Selected Proxies"));
    m_mnuRemoveAll =
        addItem(m_mnuListview, QStringLiteral("mnuRemoveAll"), QStringLiteral("Remove All Proxies"));

    m_mnuSystray = new QMenu(this);
    m_mnuSystray->setObjectName(QStringLiteral("mnuSystray"));
    m_mnuSetProxy = addItem(m_mnuSystray, QStringLiteral("mnuSetProxy"), QStringLiteral("Set Proxy"));
    m_mnuSetProxy->setCheckable(true);
    m_mnuSetRandom =
        addItem(m_mnuSystray, QStringLiteral("mnuSetRandom"), QStringLiteral("Set Random Proxy"));
    m_mnuSetRandom->setEnabled(false);
    m_mnuSystray->addSeparator();
    m_mnuDisableProxy2 =
        addItem(m_mnuSystray, QStringLiteral("mnuDisableProxy2"), QStringLiteral("Turn Proxy Off"));
    m_mnuDisableProxy2->setEnabled(false);
    m_mnuSystray->addSeparator();
    m_mnuExit1 = addItem(m_mnuSystray, QStringLiteral("mnuExit1"), QStringLiteral("Exit"));
    addImportItems();
}

void frmMain::connectCommands()
{
    connect(m_toolbar, &Toolbar::ButtonClick, this, &frmMain::Toolbar_ButtonClick);
    connectBrowserPane();

    // Every way of closing the window (both Exit items, its close box, the shutdown) ends in closeEvent.
    connect(m_mnuExit, &QAction::triggered, this, &QWidget::close);
    connect(m_mnuExit1, &QAction::triggered, this, &QWidget::close);
    connect(m_mnuMinimized, &QAction::triggered, this, &frmMain::ToggleLoadMinimized);
    for (QAction* item : {m_mnuStartAtLogin, m_mnuRepairAtLogin})
        connect(item, &QAction::triggered, this, [this, item] { ToggleLoginOption(item); });

    connect(m_mnuLoadProxy, &QAction::triggered, this, &frmMain::LoadProxyList);
    connect(m_mnuAddProxy, &QAction::triggered, this, &frmMain::OpenAddDialog);
    connect(m_vbButton1, &vbButton::Click, this, &frmMain::OpenAddDialog);
    connect(m_mnuRemoveProxy, &QAction::triggered, this, &frmMain::RemoveSelected);
    connect(m_command2, &vbButton::Click, this, [this] {
        m_log->AddItem(QStringLiteral("=> Removing current proxy.."));
        RemoveSelected();
    });
    connect(m_mnuRemoveAll, &QAction::triggered, this, &frmMain::RemoveAll);
    connect(m_command3, &vbButton::Click, this, [this] {
        m_log->AddItem(QStringLiteral("=> Remove all proxy.."));
        RemoveAll();
    });
    connect(m_lstView, &ProxyListView::listMenuRequested, this, &frmMain::ShowListMenu);

    // Another window may change the shared list; every window shows its size.
    connect(m_list, &ProxyListModel::countChanged, this, &frmMain::ShowCount);
}

void frmMain::Form_Load()
{
    emit loadStep(1);
    mod32BitIcon::SetWindowIcons(this, QStringLiteral("AAA"), true);
    emit loadStep(2);
    m_messageBoxHook->InstallMessageBoxHook();

    emit loadStep(3);
    m_log->AddItem(QStringLiteral("Load proxy list.."));
    emit loadStep(4);
    m_log->AddItem(QStringLiteral("=> Current proxy disabled.."));
    emit loadStep(5);
    m_progressBar1->setValue(100);
    emit loadStep(6);
    m_tray->AddTrayIcon(trayPicture(), trayTip());
    emit loadStep(7);
    new AddressCompleter(m_context->addressHistory(), m_text1);
    emit loadStep(8);
    m_webBrowser1->Navigate(WebAddresses::CounterPage(m_context->applicationName()));
    emit loadStep(9);
    m_text1->setText(QStringLiteral("=> Checking connection to host.."));
    emit loadStep(10);
    m_log->AddItem(QStringLiteral("=> Connect to host.."));

    emit loadStep(11);
    m_loadMinimized = LoadMinimizedOption::Read(m_context->applicationName());
    m_mnuMinimized->setChecked(m_loadMinimized);
    m_mnuStartAtLogin->setChecked(LoginOptions::ReadStartAtLogin());
    m_mnuRepairAtLogin->setChecked(LoginOptions::ReadRepairAtLogin(m_context->applicationName()));

    emit loadStep(12);
    if (!m_loadMinimized) {
        // On screen while the slower steps below run.
        showMaximized();
        putOnScreen();
        if (m_unloaded)
            return; // closed meanwhile: the list is not read into a window that has saved it
    }

    emit loadStep(13);
    // Only the first window: one a page opens later leaves the proxy the other window shows.
    if (m_context->takeFirstProxyReset() && modProxy::DisableConnectionProxy(QString()))
        m_context->proxyState()->noteOff();
    if (!modProxy::HasDesktopStore() && m_context->takeStoreNotice())
        m_log->AddItem(
            QStringLiteral("=> No desktop proxy settings found, only the built-in browser follows.."));

    emit loadStep(14);
    ReadProxyFile();

    emit loadStep(15);
    if (m_list->count() > 0)
        m_mnuSetRandom->setEnabled(true);
}

void frmMain::putOnScreen()
{
    // Showing only asks the window system for the window; it is on screen once the window system
    // has exposed it and it has been painted. Until then pending events pass, but no user input, for
    // a bounded time: a window system that never exposes it must not stop the start. A shutdown
    // served meanwhile (a signal) ends the load steps here.
    const auto only = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers;
    QElapsedTimer waited;
    waited.start();
    QTimer wakeUp; // the wait for events below ends at least this often
    wakeUp.start(50);
    const QPointer<frmMain> self(this);
    while (self && !m_unloaded && windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 2000)
        QCoreApplication::processEvents(only | QEventLoop::WaitForMoreEvents);
    if (!self || m_unloaded)
        return;
    repaint();
    // The painted frame goes out to the window system now, not when the loop next runs.
    QCoreApplication::processEvents(only);
}

void frmMain::Form_Unload(bool mayAsk)
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_health->Shutdown();

    emit unloadStep(1);
    m_messageBoxHook->RemoveMessageBoxHook();
    emit unloadStep(2);
    // The program never leaves the system proxy switched on when it ends; while another window
    // is open, that window still shows the proxy in use, so it stays.
    if (m_context->isLastOpenWindow(this) && modProxy::DisableConnectionProxy(QString()))
        m_context->proxyState()->noteOff();
    emit unloadStep(3);
    WriteProxyFile(mayAsk);
    emit unloadStep(4);
    if (m_tray->isAdded())
        m_tray->RemoveTrayIcon();
    m_context->windowUnloaded();
}

void frmMain::closeQuietly()
{
    m_closingQuietly = true;
    close();
    // A window that was never shown gets no close event; its steps must run all the same.
    Form_Unload(false);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // However the window is closed, its open dialogs end first, as if the user had refused them.
    AppContext::refuseModalDialogs(this);
    Form_Unload(!m_closingQuietly);
    event->accept();
    if (!std::exchange(m_deletionPending, true))
        deleteWhenNoDialogRuns();
}

void frmMain::deleteWhenNoDialogRuns()
{
    // The application's own loop is level 1; anything above is a dialog's (or a message box's).
    if (QThread::currentThread()->loopLevel() <= 1)
        deleteLater();
    else
        QTimer::singleShot(20, this, &frmMain::deleteWhenNoDialogRuns);
}

void frmMain::ReadProxyFile()
{
    if (m_context->takeBackupRead()) {
        const AppContext::ReadReport report = m_context->readBackupFile();
        for (const QString& line : report.logLines)
            m_log->AddItem(line);
        // Told once the window is up, so the load steps run to their end first.
        if (!report.notice.isEmpty())
            QTimer::singleShot(0, this, [this, notice = report.notice] {
                if (!m_unloaded && !m_context->isShuttingDown())
                    MessageBox::Show(this, notice, QStringLiteral("Veltrane"), MessageBox::Icon::Exclamation);
            });
    }
    m_statusBar->setPanelText(2, countText(m_list->count()));
}

void frmMain::WriteProxyFile(bool mayAsk)
{
    const QString problem = m_context->saveList();
    if (problem.isEmpty())
        return;
    qWarning("%s", qUtf8Printable(problem));
    if (mayAsk)
        MessageBox::Show(this, problem, QStringLiteral("Veltrane"), MessageBox::Icon::Exclamation);
}

void frmMain::ShowCount()
{
    m_statusBar->setPanelText(2, countText(m_list->count()));
    m_mnuSetRandom->setEnabled(m_list->count() > 0);
}

void frmMain::ToggleLoadMinimized()
{
    // The item has already flipped its check mark: checked now means it was off before.
    const bool nowOn = m_mnuMinimized->isChecked();
    if (nowOn)
        m_log->AddItem(QStringLiteral("=> Veltrane minimize.."));
    LoadMinimizedOption::Write(m_context->applicationName(), nowOn);
}

void frmMain::ToggleLoginOption(QAction* item)
{
    // The item has already flipped its check mark to what the user wants.
    const bool on = item->isChecked();
    const QString problem = item == m_mnuStartAtLogin
                                ? LoginOptions::WriteStartAtLogin(on, QCoreApplication::applicationFilePath())
                                : LoginOptions::WriteRepairAtLogin(m_context->applicationName(), on);
    if (problem.isEmpty())
        return;
    item->setChecked(!on);
    m_log->AddItem(QStringLiteral("=> The login entry could not be changed: ") + problem);
}

void frmMain::Toolbar_ButtonClick(const QString& key)
{
    if (key == QLatin1String("File"))
        m_mnuFile->popup(QCursor::pos());
    else if (key == QLatin1String("Options"))
        m_mnuOptions->popup(QCursor::pos());
    else if (key == QLatin1String("Back"))
        m_webBrowser1->GoBack();
    else if (key == QLatin1String("Forward"))
        m_webBrowser1->GoForward();
    else if (key == QLatin1String("Refresh"))
        m_webBrowser1->Refresh();
    else if (key == QLatin1String("Stop"))
        m_webBrowser1->Stop();
    else if (key == QLatin1String("Stumble"))
        m_webBrowser1->Navigate(WebAddresses::CounterPage(m_context->applicationName()));
}

void frmMain::LoadProxyList()
{
    m_commonDialog.Flags =
        CommonDialog::OFN_EXPLORER | CommonDialog::OFN_FILEMUSTEXIST | CommonDialog::OFN_HIDEREADONLY;
    m_commonDialog.Filter = QStringLiteral("Veltrane - Proxy List (*.txt)|*.txt");
    m_commonDialog.DialogTitle = QStringLiteral("Select proxy list");
    m_commonDialog.InitDir = QCoreApplication::applicationDirPath();
    m_commonDialog.FileName.clear();
    const QPointer<frmMain> self(this);
    m_commonDialog.ShowOpen(this);
    if (!self || m_unloaded)
        return; // the window closed meanwhile: the dialog was refused

    const QString fileName = m_commonDialog.FileName;
    if (!fileName.isEmpty()) {
        const auto read = m_list->appendFile(fileName);
        if (read.status != modFunctions::ReadStatus::Read) {
            const QString reason = read.status == modFunctions::ReadStatus::Missing
                                       ? QStringLiteral("the file does not exist")
                                       : QString::fromStdString(read.error);
            MessageBox::Show(this,
                             QStringLiteral("The proxy list %1 could not be read: %2.").arg(fileName, reason),
                             QStringLiteral("Load Proxy List"), MessageBox::Icon::Exclamation);
        }
    }
    // Duplicates go also when nothing was read: of each address the first entry stays.
    m_list->removeDuplicateAddresses();
    ShowCount();
}

void frmMain::OpenAddDialog()
{
    // Owned by the window while open; deleted here unless the window's end took it along.
    const QPointer<frmAddProxy> dialog = new frmAddProxy(m_list, this);
    dialog->exec();
    delete dialog.data();
}

void frmMain::RemoveSelected()
{
    m_list->removeRows(m_lstView->selectedFlags());
    m_log->AddItem(QStringLiteral("=> Proxy removed.. "));
    ShowCount();
}

void frmMain::RemoveAll()
{
    const auto answer = MessageBox::Show(
        this, QStringLiteral("All proxies will be removed from the list. \r\n\r\nAre you sure?"),
        QStringLiteral("Confirmation"), MessageBox::Icon::Question, MessageBox::Buttons::YesNo);
    if (answer != MessageBox::Answer::Yes || m_unloaded)
        return;
    m_list->removeAll();
    m_log->AddItem(QStringLiteral("=> Proxy list removed "));
    ShowCount();
}

void frmMain::ShowListMenu(const QPoint& globalPos)
{
    m_mnuListview->popup(globalPos);
}

// ---- Switching the system proxy ----

void frmMain::connectSwitching()
{
    m_imgDisabled = ProgramResources::Picture(QStringLiteral("imgDisabled"));
    m_imgEnabled = ProgramResources::Picture(QStringLiteral("imgEnabled"));
    m_tray = new modSystray(this, m_mnuSystray, m_mnuSetProxy);
    m_messageBoxHook = new modCenter(this);
    m_switcher = std::make_unique<ProxySwitcher>(m_context, m_log, m_tray);

    connect(m_command1, &vbButton::Click, this, &frmMain::Command1_Click);
    connect(m_command4, &vbButton::Click, this, &frmMain::Command4_Click);
    connect(m_command5, &vbButton::Click, this, &frmMain::Command5_Click);
    connect(m_mnuUseProxy, &QAction::triggered, this, &frmMain::UseSelectedProxy);
    connect(m_lstView, &ProxyListView::DblClick, this, &frmMain::UseSelectedProxy);
    connect(m_mnuSetRandom, &QAction::triggered, this, &frmMain::SetRandomProxy);
    connect(m_mnuDisableProxy1, &QAction::triggered, this, &frmMain::TurnProxyOff);
    connect(m_mnuDisableProxy2, &QAction::triggered, this, &frmMain::TurnProxyOff);
    connect(m_mnuSetProxy, &QAction::triggered, this, &frmMain::mnuSetProxy_Click);
    connect(m_timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);

    // Any window's command changes the one system proxy: every window shows it.
    connect(m_context->proxyState(), &ProxyState::changed, this, &frmMain::ShowProxyState);
    ShowProxyState();
}

QWidget* frmMain::command1() const
{
    return m_command1;
}

QWidget* frmMain::command4() const
{
    return m_command4;
}

QWidget* frmMain::command5() const
{
    return m_command5;
}

void frmMain::Command1_Click()
{
    m_command1->setEnabled(false);
    m_command4->setEnabled(true);
    m_log->AddItem(QStringLiteral("=> Ready use proxy.."));
    UseSelectedProxy();
}

void frmMain::Command4_Click()
{
    m_command1->setEnabled(true);
    m_command4->setEnabled(false);
    m_log->AddItem(QStringLiteral("=> Disable proxy.."));
    m_timer1->stop();
    wb_Navigate2(QStringLiteral("about:blank"));
    TurnProxyOff();
}

void frmMain::Command5_Click()
{
    m_log->AddItem(QStringLiteral("=> Starting random proxy.."));
    SetRandomProxy();
}

void frmMain::UseSelectedProxy()
{
    m_health->UserPicked();
    wb_NavigateCounterPage();
    m_switcher->UseProxyAt(m_lstView->selectedItem());
}

void frmMain::SetRandomProxy()
{
    m_health->UserPicked();
    m_switcher->SetRandomProxy();
}

void frmMain::TurnProxyOff()
{
    m_switcher->TurnProxyOff();
}

void frmMain::ShowProxyState()
{
    const ProxyState* state = m_context->proxyState();
    const bool inUse = state->inUse();
    m_statusBar->setPanelText(1, inUse ? QStringLiteral("Current Proxy: ") + state->proxyText()
                                       : QStringLiteral("Current Proxy: Disabled"));
    m_mnuDisableProxy1->setEnabled(inUse);
    m_mnuDisableProxy2->setEnabled(inUse);
    m_tray->ModifyTrayIcon(trayPicture(), trayTip());
    // The tooltip once a balloon is taken down.
    m_tray->setTrayTipText(inUse ? QStringLiteral("Proxy - ") + state->proxyText()
                                 : QStringLiteral("Proxy - Disabled"));
}

const QIcon& frmMain::trayPicture() const
{
    return m_context->proxyState()->inUse() ? m_imgEnabled : m_imgDisabled;
}

QString frmMain::trayTip() const
{
    const ProxyState* state = m_context->proxyState();
    return state->inUse() ? QStringLiteral("Proxy - ") + state->proxyText()
                          : QStringLiteral("Veltrane - Disabled");
}

void frmMain::mnuSetProxy_Click()
{
    // The item has already flipped its check mark, which was set as the menu opened: checked means
    // the window was in the normal state.
    const bool wasNormal = !m_mnuSetProxy->isChecked();
    if (wasNormal) {
        setWindowState((windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
        hide();
    } else {
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        show();
    }
}

void frmMain::Timer1_Timer()
{
    if (WorkingProxyOptions::RotateMinutes(m_context->applicationName()) > 0) {
        m_health->RotationTick();
        return;
    }
    // A single rotation to a random proxy; no command starts this timer.
    if (m_timer1->interval() == 60000)
        SetRandomProxy();
    m_timer1->stop();
}

// ---- The hidden browser `wb`: pages load in it unseen; nothing waits for them ----

void frmMain::wb_NavigateCounterPage()
{
    m_wb->Navigate2(WebAddresses::CounterPage(m_context->applicationName()));
}

void frmMain::wb_Navigate2(const QString& url)
{
    m_wb->Navigate2(url);
}
