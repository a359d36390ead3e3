// The main window's side of the health check: the check commands and their panel, the check's
// columns, picks among working proxies, Use Fastest, rotation (Timer1), failover and the login items.
#include "win32/frmMainHealth.h"

#include "win32/ControlIds.h"
#include "win32/frmMain.h"
#include "window/CheckResultsStore.h"
#include "window/WindowLogic.h"
#include "window/WindowLoop.h"
#include "window/WindowOptions.h"
#include "window/WindowSession.h"

#include <array>

namespace win32 {

namespace {

// Links a menu command to its interval. The table is read in both directions: ShowRotateChoice
// goes from minutes to the id to mark, and OnHealthCommand goes from the id to the minutes.
struct RotateItem
{
    int id;
    int minutes;
};
// The first and last ids bound the radio group in ShowRotateChoice, so the ids must ascend and no
// other command's id may lie between them.
constexpr std::array<RotateItem, 5> RotateItems{{{IDM_mnuRotate0, 0},
                                                 {IDM_mnuRotate1, 1},
                                                 {IDM_mnuRotate5, 5},
                                                 {IDM_mnuRotate10, 10},
                                                 {IDM_mnuRotate30, 30}}};
// This compares only the number of choices, so a changed interval in RotateChoices must also be
// entered in the table above.
static_assert(RotateItems.size() == veltrane::window::WindowOptions::RotateChoices.size());

} // namespace

// The table reads results through callbacks that hold a reference to the store, so the store must
// outlive this object.
frmMainHealth::frmMainHealth(veltrane::window::SharedProxyList& list,
                             veltrane::window::CheckResultsStore& results, veltrane::window::WindowLoop& loop)
    : m_results(results), m_table(
                              list, [&results](const std::string& entry) { return results.find(entry); },
                              [&results] { return results.now(); })
{
    m_resultsListener = m_results.changed.add(
        [this](const std::vector<std::string>& entries) { m_table.resultsChanged(entries); });
    m_minutes = loop.makeTimer("Minutes", [this] { m_table.reordered(); });
    m_minutes->start(60000);
}

frmMainHealth::~frmMainHealth()
{
    // The commands are reset by hand because they are declared before m_table and would otherwise
    // be destroyed after it.
    commands.reset();
    // The listener captures this, so it must leave the store before the object is gone.
    m_results.changed.remove(m_resultsListener);
}

// ---- frmMain's part ----

void frmMain::CreateHealth()
{
    // Needs m_health and m_logic to exist, as both are dereferenced here.
    m_health->commands =
        std::make_unique<veltrane::window::HealthCommands>(m_shared.session, *this, *m_logic, m_shared.loop);
    // The logic gets a plain pointer, and m_health keeps the ownership.
    m_logic->setHealth(m_health->commands.get());
    const veltrane::window::WindowOptions& options = m_shared.session.options();
    setControlChecked(veltrane::window::Control::mnuWorkingOnly, options.randomWorkingOnly());
    setControlChecked(veltrane::window::Control::mnuFailover, options.failoverOnError());
    ShowRotateChoice(options.rotateMinutes());
}

void frmMain::ShowRotateChoice(int minutes)
{
    // For 5 minutes the mark goes to IDM_mnuRotate5 and the other four items lose theirs. A value
    // outside the table, such as 7, leaves the marks as they were.
    for (const RotateItem& item : RotateItems) {
        if (item.minutes == minutes)
            CheckMenuRadioItem(m_menus.get(), RotateItems.front().id, RotateItems.back().id,
                               static_cast<UINT>(item.id), MF_BYCOMMAND);
    }
}

// Returns true when the id was one of the health commands, and false to leave it to the caller.
// CreateHealth must have run before, since the commands are dereferenced at once.
bool frmMain::OnHealthCommand(int id)
{
    veltrane::window::WindowLogic& logic = *m_logic;
    veltrane::window::HealthCommands& health = *m_health->commands;
    switch (id) {
    case IDM_mnuUseFastest:
        health.UserPicked();
        health.UseFastest();
        return true;
    case IDM_mnuCheckAll:
        health.CheckAll();
        return true;
    case IDM_mnuCheckSelected:
        health.CheckSelected(m_lstView->SelectedFlags());
        return true;
    case IDM_mnuCheckFailed:
        health.CheckFailedAgain();
        return true;
    case IDM_mnuStopCheck:
        health.StopChecking();
        return true;
    case IDM_mnuImport:
    case IDM_mnuListImport:
        logic.ImportProxies();
        return true;
    case IDM_mnuStartAtLogin:
        ToggleCheck(id, [&logic](bool on) { logic.mnuStartAtLogin_Click(on); });
        return true;
    case IDM_mnuRepairAtLogin:
        ToggleCheck(id, [&logic](bool on) { logic.mnuRepairAtLogin_Click(on); });
        return true;
    case IDM_mnuWorkingOnly:
        ToggleCheck(id, [&logic](bool on) { logic.mnuWorkingOnly_Click(on); });
        return true;
    case IDM_mnuFailover:
        ToggleCheck(id, [&logic](bool on) { logic.mnuFailover_Click(on); });
        return true;
    default:
        break;
    }
    // The rotate ids are looked up in the table instead of having cases of their own.
    // IDM_mnuRotate10, for example, moves the radio mark to that item and then passes 10 to the
    // logic.
    for (const RotateItem& item : RotateItems) {
        if (item.id == id) {
            ShowRotateChoice(item.minutes);
            logic.mnuRotate_Click(item.minutes);
            return true;
        }
    }
    return false;
}

} // namespace win32
