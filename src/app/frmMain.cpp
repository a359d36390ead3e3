#include "app/frmMain.h"

#include "app/ActivityLog.h"
#include "app/AppContext.h"
#include "app/LoginOptions.h"
#include "app/ProxyListModel.h"
#include "app/ProxyListView.h"
#include "app/ProxySideDivider.h"
#include "app/ProxyTableModel.h"
#include "app/QtPaneBrowser.h"
#include "app/QtSystemProxy.h"
#include "app/QtWindowLoop.h"
#include "app/StatusBar.h"
#include "app/Toolbar.h"
#include "app/frmMainButtons.h"
#include "browser/AddressCompleter.h"
#include "browser/AddressHistory.h"
#include "browser/WebBrowser.h"
#include "controls/vbButton/vbButton.h"
#include "desktop/MessageBox.h"
#include "desktop/ProgramResources.h"
#include "desktop/mod32BitIcon.h"
#include "desktop/modCenter.h"
#include "desktop/modSystray.h"
#include "forms/FormLayout.h"
#include "forms/FormPlaces.h"
#include "window/HealthCommands.h"
#include "window/WindowLogic.h"

#include <QCloseEvent>
#include <QCoreApplication>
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
    resize(QSize(TwipsToPixels(frmMainWidth, logicalDpiX()), TwipsToPixels(frmMainHeight, logicalDpiY()))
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
    area->setMinimumSize(TwipsToPixels(frmMainWidth, logicalDpiX()), content.bottom() + 1);

    m_statusBar = new StatusBar(this);
    setStatusBar(m_statusBar);

    m_log = new ActivityLog(area);
}

void frmMain::createBrowserPane(QWidget* area)
{
    m_toolbar = new Toolbar(area);
    PlaceFromTable(m_toolbar, frmMainPlaces, "JCToolbar1");

    m_frame1 = new QFrame(area);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setFrameShape(QFrame::StyledPanel);
    PlaceFromTable(m_frame1, frmMainPlaces, "Frame1");

    m_label1 = new QLabel(QStringLiteral("Web Address "), m_frame1);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setFont(FormFont(QStringLiteral("Tahoma"), 8.25, true));
    PlaceFromTable(m_label1, frmMainPlaces, "Label1");

    m_text1 = new QLineEdit(m_frame1);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setFont(FormFont(QStringLiteral("Tahoma"), 8.25, true));
    PlaceFromTable(m_text1, frmMainPlaces, "Text1");

    m_cmdGo = makeButton(QStringLiteral("cmdGo"), m_frame1);
    PlaceFromTable(m_cmdGo, frmMainPlaces, "cmdGo");

    m_webBrowser1 = new WebBrowser(area);
    m_webBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    PlaceFromTable(m_webBrowser1, frmMainPlaces, "WebBrowser1");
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
    PlaceFromTable(m_progressBar1, frmMainPlaces, "ProgressBar1");
}

void frmMain::createProxySide(QWidget* area)
{
    m_frame2 = new QGroupBox(QStringLiteral("Proxy"), area);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame2->setFont(FormFont(QStringLiteral("Tahoma"), 8.25, true));
    PlaceFromTable(m_frame2, frmMainPlaces, "Frame2");

    m_command1 = makeButton(QStringLiteral("Command1"), m_frame2);
    PlaceFromTable(m_command1, frmMainPlaces, "Command1");
    m_command4 = makeButton(QStringLiteral("Command4"), m_frame2);
    PlaceFromTable(m_command4, frmMainPlaces, "Command4");
    m_command5 = makeButton(QStringLiteral("Command5"), area);
    PlaceFromTable(m_command5, frmMainPlaces, "Command5");
    // Start, Stop and the random button wait for the browser's first completed page.
    m_command1->setEnabled(false);
    m_command4->setEnabled(false);
    m_command5->setEnabled(false);

    m_lstView = new ProxyListView(area);
    m_table = new ProxyTableModel(m_list, m_context->checkResults(), this);
    m_lstView->setModel(m_table);
    PlaceFromTable(m_lstView, frmMainPlaces, "lstView");
    m_lstView->header()->resizeSection(0, TwipsToPixels(lstViewColumnWidths[0], logicalDpiX()));
    m_lstView->header()->resizeSection(1, TwipsToPixels(lstViewColumnWidths[1], logicalDpiX()));
    // Status and Speed as wide as their longest texts, the status's mark included.
    const QFontMetrics metrics(m_lstView->font());
    m_lstView->header()->resizeSection(ProxyTableModel::StatusColumn,
                                       metrics.horizontalAdvance(QStringLiteral("Proxy error 502")) + 40);
    m_lstView->header()->resizeSection(ProxyTableModel::SpeedColumn,
                                       metrics.horizontalAdvance(QStringLiteral("Speed")) + 36);

    m_vbButton1 = makeButton(QStringLiteral("vbButton1"), area);
    PlaceFromTable(m_vbButton1, frmMainPlaces, "vbButton1");
    m_command2 = makeButton(QStringLiteral("Command2"), area);
    PlaceFromTable(m_command2, frmMainPlaces, "Command2");
    m_command3 = makeButton(QStringLiteral("Command3"), area);
    PlaceFromTable(m_command3, frmMainPlaces, "Command3");
}

// Between the pane and the list side: the pane's controls give way as the list side grows.
void frmMain::createDivider(QWidget* area)
{
    m_divider = new ProxySideDivider(area, m_context->session().options(), 11655, 480, 105, 9735);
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
    // Before any check the list shows its two columns alone, as a fresh start does; the check's
    // columns come with the first result (ahead of the divider's room for them, which measures them).
    const auto showResultColumns = [this] {
        const bool shown = m_table->anyResult();
        for (int column = ProxyTableModel::StatusColumn; column < ProxyTableModel::ColumnCount; ++column)
            m_lstView->header()->setSectionHidden(column, !shown);
    };
    showResultColumns();
    connect(m_table, &QAbstractItemModel::dataChanged, this, showResultColumns);
    connect(m_table, &QAbstractItemModel::modelReset, this, showResultColumns);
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
    // The items have already flipped their check marks to what the user wants.
    connect(m_mnuMinimized, &QAction::triggered, this, [this](bool on) { m_logic->mnuMinimized_Click(on); });
    connect(m_mnuStartAtLogin, &QAction::triggered, this,
            [this](bool on) { m_logic->mnuStartAtLogin_Click(on); });
    connect(m_mnuRepairAtLogin, &QAction::triggered, this,
            [this](bool on) { m_logic->mnuRepairAtLogin_Click(on); });

    connect(m_mnuLoadProxy, &QAction::triggered, this, &frmMain::LoadProxyList);
    connect(m_mnuAddProxy, &QAction::triggered, this, &frmMain::OpenAddDialog);
    connect(m_vbButton1, &vbButton::Click, this, &frmMain::OpenAddDialog);
    connect(m_mnuRemoveProxy, &QAction::triggered, this, &frmMain::RemoveSelected);
    connect(m_command2, &vbButton::Click, this,
            [this] { m_logic->Command2_Click(m_lstView->selectedFlags()); });
    connect(m_mnuRemoveAll, &QAction::triggered, this, &frmMain::RemoveAll);
    connect(m_command3, &vbButton::Click, this, [this] { m_logic->Command3_Click(); });
    connect(m_lstView, &ProxyListView::listMenuRequested, this, &frmMain::ShowListMenu);
}

void frmMain::Form_Load()
{
    m_logic->FormLoad();
}

bool frmMain::isUnloaded() const
{
    return m_logic->isUnloaded();
}

bool frmMain::loadMinimized() const
{
    return m_logic->loadMinimized();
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
    while (self && !isUnloaded() && windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 2000)
        QCoreApplication::processEvents(only | QEventLoop::WaitForMoreEvents);
    if (!self || isUnloaded())
        return;
    repaint();
    // The painted frame goes out to the window system now, not when the loop next runs.
    QCoreApplication::processEvents(only);
}

void frmMain::Form_Unload(bool mayAsk)
{
    if (isUnloaded())
        return;
    m_logic->FormUnload(mayAsk);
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

void frmMain::Toolbar_ButtonClick(const QString& key)
{
    m_logic->JCToolbar1_ButtonClick(key.toStdString());
}

void frmMain::LoadProxyList()
{
    m_logic->LoadProxyList();
}

void frmMain::OpenAddDialog()
{
    m_logic->OpenAddDialog();
}

void frmMain::RemoveSelected()
{
    m_logic->RemoveSelected(m_lstView->selectedFlags());
}

void frmMain::RemoveAll()
{
    m_logic->RemoveAll();
}

void frmMain::ImportProxies()
{
    m_logic->ImportProxies();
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

    static QtSystemProxy systemProxy;
    m_pane = std::make_unique<QtPaneBrowser>(m_webBrowser1);
    m_hidden = std::make_unique<QtPaneBrowser>(m_wb);
    m_loop = std::make_unique<QtWindowLoop>(this);
    m_loginItems = std::make_unique<LoginOptions>(QCoreApplication::applicationFilePath());
    m_logic = std::make_unique<veltrane::window::WindowLogic>(veltrane::window::WindowLogic::Wiring{
        m_context->session(), *this, *m_pane, *m_hidden, systemProxy, *m_loop, *m_loginItems});

    connect(m_command1, &vbButton::Click, this, &frmMain::Command1_Click);
    connect(m_command4, &vbButton::Click, this, &frmMain::Command4_Click);
    connect(m_command5, &vbButton::Click, this, &frmMain::Command5_Click);
    connect(m_mnuUseProxy, &QAction::triggered, this, &frmMain::UseSelectedProxy);
    connect(m_lstView, &ProxyListView::DblClick, this, &frmMain::UseSelectedProxy);
    connect(m_mnuSetRandom, &QAction::triggered, this, &frmMain::SetRandomProxy);
    connect(m_mnuDisableProxy1, &QAction::triggered, this, &frmMain::TurnProxyOff);
    connect(m_mnuDisableProxy2, &QAction::triggered, this, &frmMain::TurnProxyOff);
    connect(m_mnuSetProxy, &QAction::triggered, this, &frmMain::mnuSetProxy_Click);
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
    m_logic->Command1_Click(m_lstView->selectedItem());
}

void frmMain::Command4_Click()
{
    m_logic->Command4_Click();
}

void frmMain::Command5_Click()
{
    m_logic->Command5_Click();
}

void frmMain::UseSelectedProxy()
{
    m_logic->UseSelectedProxy(m_lstView->selectedItem());
}

void frmMain::SetRandomProxy()
{
    m_logic->SetRandomProxy();
}

void frmMain::TurnProxyOff()
{
    m_logic->TurnProxyOff();
}

void frmMain::mnuSetProxy_Click()
{
    // The item has already flipped its check mark, which was set as the menu opened: checked means
    // the window was in the normal state.
    m_logic->mnuSetProxy_Click(!m_mnuSetProxy->isChecked());
}
