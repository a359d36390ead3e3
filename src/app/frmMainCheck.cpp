// The main window's side of the health check: the check commands and their panel, the columns'
// sorting, picks among working proxies, rotation (Timer1) and failover.
#include "app/frmMain.h"

#include "app/AppContext.h"
#include "app/ProxyListView.h"
#include "app/ProxyTableModel.h"
#include "app/QtWindowLoop.h"
#include "app/StatusBar.h"
#include "window/HealthCommands.h"
#include "window/ProxyTable.h"
#include "window/WindowLogic.h"
#include "window/WindowOptions.h"

#include <QActionGroup>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTimer>

namespace {

// The menu becomes the action's parent and deletes it, so callers keep plain pointers. The object
// name is what findChild searches by.
QAction* addItem(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

} // namespace

// Has to run before connectChecking, which connects the actions made here, and after the list and
// options menus exist.
void frmMain::createCheckMenus()
{
    m_mnuListview->addSeparator();
    m_mnuUseFastest =
        addItem(m_mnuListview, QStringLiteral("mnuUseFastest"), QStringLiteral("Use Fastest Proxy"));
    m_mnuListview->addSeparator();
    m_mnuCheckAll =
        addItem(m_mnuListview, QStringLiteral("mnuCheckAll"), QStringLiteral("Check All Proxies"));
    m_mnuCheckSelected =
        addItem(m_mnuListview, QStringLiteral("mnuCheckSelected"), QStringLiteral("Check Selected Proxies"));
    m_mnuCheckFailed =
        addItem(m_mnuListview, QStringLiteral("mnuCheckFailed"), QStringLiteral("Check Failed Again"));
    m_mnuStopCheck = addItem(m_mnuListview, QStringLiteral("mnuStopCheck"), QStringLiteral("Stop Checking"));
    // No check runs yet, so there is nothing to stop; later changes arrive through
    // setControlEnabled with Control::mnuStopCheck.
    m_mnuStopCheck->setEnabled(false);

    const veltrane::window::WindowOptions& options = m_context->session().options();
    m_mnuOptions->addSeparator();
    m_mnuWorkingOnly = addItem(m_mnuOptions, QStringLiteral("mnuWorkingOnly"),
                               QStringLiteral("Random Picks Working Proxies Only"));
    m_mnuWorkingOnly->setCheckable(true);
    // Ticked before connectChecking connects the toggled signal, so restoring the saved option is
    // not passed to the logic as a click.
    m_mnuWorkingOnly->setChecked(options.randomWorkingOnly());

    m_mnuRotate = m_mnuOptions->addMenu(QStringLiteral("Rotate Proxy Every…"));
    m_mnuRotate->setObjectName(QStringLiteral("mnuRotate"));
    m_mnuRotate->menuAction()->setObjectName(QStringLiteral("mnuRotate"));
    // An action group is exclusive by default: ticking one interval unticks the one before it.
    auto* rotateChoices = new QActionGroup(m_mnuRotate);
    const int rotate = options.rotateMinutes();
    for (const int m : veltrane::window::WindowOptions::RotateChoices) {
        // 0 gives "Off" and 1 the singular; any other number takes the plural, as 10 would give
        // "10 minutes".
        const QString caption = m == 0   ? QStringLiteral("Off")
                                : m == 1 ? QStringLiteral("1 minute")
                                         : QStringLiteral("%1 minutes").arg(m);
        QAction* choice = addItem(m_mnuRotate, QStringLiteral("mnuRotate%1").arg(m), caption);
        choice->setCheckable(true);
        // If the saved interval is not among RotateChoices, no entry is ticked.
        choice->setChecked(m == rotate);
        // The number of minutes travels in the action's data and is read back when the entry is
        // clicked, so the caption can change without touching the logic.
        choice->setData(m);
        rotateChoices->addAction(choice);
    }

    m_mnuFailover = addItem(m_mnuOptions, QStringLiteral("mnuFailover"),
                            QStringLiteral("On a Proxy Error, Switch to Another Working Proxy"));
    m_mnuFailover->setCheckable(true);
    m_mnuFailover->setChecked(options.failoverOnError());
}

void frmMain::connectChecking()
{
    m_checkPanel = new QLabel(m_statusBar);
    m_checkPanel->setObjectName(QStringLiteral("CheckPanel"));
    m_checkPanel->setFrameShape(QFrame::Panel);
    m_checkPanel->setFrameShadow(QFrame::Sunken);
    m_checkPanel->hide(); // until the first check
    m_statusBar->addPermanentWidget(m_checkPanel);

    // Built from the logic and the loop by reference, so both have to exist by now.
    m_health = std::make_unique<veltrane::window::HealthCommands>(
        m_context->session(), static_cast<veltrane::window::WindowView&>(*this), *m_logic, *m_loop);
    // The logic gets a plain pointer; m_health stays the owner.
    m_logic->setHealth(m_health.get());

    connect(m_mnuCheckAll, &QAction::triggered, this, [this] { m_health->CheckAll(); });
    // The selection is read at the moment of the click, not when the connection is made.
    connect(m_mnuCheckSelected, &QAction::triggered, this,
            [this] { m_health->CheckSelected(m_lstView->selectedFlags()); });
    connect(m_mnuCheckFailed, &QAction::triggered, this, [this] { m_health->CheckFailedAgain(); });
    connect(m_mnuStopCheck, &QAction::triggered, this, [this] { m_health->StopChecking(); });
    connect(m_mnuUseFastest, &QAction::triggered, this, [this] {
        // UserPicked comes first, so the health side knows that the user made this choice before
        // UseFastest acts on it.
        m_health->UserPicked();
        m_health->UseFastest();
    });

    // The toggled signal also fires when setControlChecked changes the tick from code, so the
    // logic can be called back from its own change. It fires only on a real change, so setting the
    // same state again ends there.
    connect(m_mnuWorkingOnly, &QAction::toggled, this,
            [this](bool on) { m_logic->mnuWorkingOnly_Click(on); });
    connect(m_mnuFailover, &QAction::toggled, this, [this](bool on) { m_logic->mnuFailover_Click(on); });
    // Uses triggered, not toggled: going from one interval to another changes two ticks, but the
    // logic should hear of one choice, once.
    for (QAction* choice : m_mnuRotate->actions()) {
        connect(choice, &QAction::triggered, this,
                [this, choice] { m_logic->mnuRotate_Click(choice->data().toInt()); });
    }

    // "5 min ago" grows older on its own: the rows on screen are drawn again once a minute.
    auto* minutes = new QTimer(this);
    // The viewport is the widget that paints the rows, so the update goes there and not to the
    // view. It is only a repaint: no data changes and no check starts.
    connect(minutes, &QTimer::timeout, m_lstView->viewport(), qOverload<>(&QWidget::update));
    minutes->start(60000);

    // A click on a header sorts the view by that column; a second click turns the order round. The
    // order is the table's: the header has turned its own indicator round by the time it tells.
    QHeaderView* header = m_lstView->header();
    // A header sends sectionClicked only while its sections are clickable.
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, [this, header](int column) {
        const Qt::SortOrder order =
            veltrane::window::ProxyTable::SortsDescending(m_table->sortColumn(),
                                                          m_table->sortOrder() == Qt::DescendingOrder, column)
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
        header->setSortIndicatorShown(true);
        // Overwrites the indicator the header set by itself, so that the arrow and the order of
        // the rows agree.
        header->setSortIndicator(column, order);
        m_table->sort(column, order);
    });
}
