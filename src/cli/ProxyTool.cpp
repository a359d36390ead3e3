/*
 * Splits the command line into a store name, a command and its operands, then runs one command
 * function, whose result is the exit status. check, judge and import get their operands as given
 * and open no system store here. set, off, random and show work on one store object from
 * storesFor, and the changes they make go through switchTo, which applies, notifies and reports.
 * off --if-left-on differs: it gets a callback, so that the store is opened only if the record
 * calls for it.
 */
#include "cli/ProxyTool.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <random>

#include "cli/CheckCommand.h"
#include "cli/CommandText.h"
#include "cli/ImportCommand.h"
#include "cli/JudgeCommand.h"
#include "cli/LeftOnRepair.h"
#include "cli/ProgramListFile.h"
#include "cli/ProgramNotice.h"
#include "cli/ToolListFile.h"
#include "proxy/AsciiText.h"
#include "proxy/IsValidProxy.h"
#include "proxy/ProxyList.h"
#include "proxy/system/LeftOnRecord.h"
#include "proxy/system/MemoryProxyStore.h"
#include "proxy/system/ProxyOptionList.h"
#include "proxy/system/ProxyStoreFactory.h"

namespace veltrane {

namespace {

// What parse found. help and version are acted on before the command, so "set --help" prints the
// help and sets nothing.
struct CommandLine
{
    std::string store; // empty: the program's own choice
    std::string command;
    std::vector<std::string> operands;
    bool help = false;
    bool version = false;
};

std::optional<CommandLine> parse(const std::vector<std::string>& arguments, std::ostream& err)
{
    CommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--help" || a == "-h") {
            line.help = true;
        } else if (a == "--version" && line.command.empty()) {
            // Counts only before the command: in "show --version" it is an operand, and show
            // refuses it as one too many.
            line.version = true;
        } else if (a == "--store" || a.rfind("--store=", 0) == 0) {
            // Only the two-word form can run out of arguments; "--store=" gives an empty text,
            // which the test below catches.
            if (a == "--store" && i + 1 == arguments.size()) {
                err << "veltrane-proxy: --store needs a value: gnome, kde, wininet or memory\n";
                return std::nullopt;
            }
            // The increment uses up the value, so it is not read again as a command. The 8 is the
            // length of "--store=", so "--store=kde" gives "kde". When the option is repeated, the
            // last one counts.
            line.store = a == "--store" ? arguments[++i] : a.substr(8);
            // An empty value is most likely an unset variable of a script: it must not mean the
            // real desktop.
            if (TrimBlanks(line.store).empty()) {
                err << "veltrane-proxy: --store needs a value: gnome, kde, wininet or memory\n";
                return std::nullopt;
            }
        } else if (a.size() > 1 && a[0] == '-' && line.command.empty()) {
            // A lone "-" does not come here, because of the length test: it is taken as the
            // command.
            err << "veltrane-proxy: unknown option " << Quoted(a) << "\n";
            return std::nullopt;
        } else if (line.command.empty()) {
            line.command = a;
        } else {
            line.operands.push_back(a);
        }
    }
    return line;
}

// "memory", any case, blanks around it ignored: the tool's own store for trying commands out, which
// only --store reaches (VELTRANE_PROXY_STORE names real stores only, as for Veltrane).
bool namesMemoryStore(const std::string& store)
{
    return AsciiLowered(TrimBlanks(store)) == "memory";
}

// Returns the store to work on, owned by the caller. Null means the reason was already said on
// err, so callers only return the status. "memory" is tested before the named kinds, since it is
// built here and not by the factory.
std::unique_ptr<SystemProxyStore> storesFor(const std::string& store, std::ostream& err)
{
    if (store.empty()) {
        std::unique_ptr<ProxyStoreSet> set =
            ProxyStoreFactory::create(ProxyStoreFactory::currentEnvironment());
        // The set can come back without a single store; a change would then reach nothing, so this
        // ends as an error.
        if (set->stores().empty()) {
            err << "veltrane-proxy: this desktop has no proxy setting that can be written here (the GNOME "
                   "proxy settings are not installed or GSettings has no backend); choose one with --store\n";
            return nullptr;
        }
        return set;
    }
    if (namesMemoryStore(store)) {
        // The state is new at each call, so "--store memory show" does not see what an earlier run
        // set.
        return std::make_unique<MemoryProxyStore>(std::make_shared<MemoryProxyState>());
    }
    const std::optional<ProxyStoreKind> kind = ProxyStoreKindNamed(store);
    if (!kind) {
        err << "veltrane-proxy: unknown store " << Quoted(store) << " (gnome, kde, wininet or memory)\n";
        return nullptr;
    }
    std::unique_ptr<SystemProxyStore> one = ProxyStoreFactory::createStore(*kind);
    // A name can be known and still have no store on this system; the null is passed on after the
    // message.
    if (!one) {
        err << "veltrane-proxy: the " << store << " store does not exist on this system\n";
    }
    return one;
}

// Hands the list to the stores, then tells running programs, whatever the stores answered.
int switchTo(SystemProxyStore& stores, const ProxyOptionList& list, const std::string& done,
             std::ostream& out, std::ostream& err)
{
    const bool accepted = stores.apply(list);
    stores.settingsChanged();
    stores.refresh();
    // Read whatever apply answered: a warning goes to err even with an accepted change and does
    // not alter the status.
    if (const std::string warning = stores.lastWarning(); !warning.empty()) {
        err << "veltrane-proxy: warning: " << warning << "\n";
    }
    if (!accepted) {
        err << "veltrane-proxy: the change was refused, nothing was switched: " << stores.lastError() << "\n";
        return ToolStoreRefused;
    }
    out << done << " (" << stores.name() << ")\n";
    return ToolDone;
}

// The text is checked before apply is called, so one that is not a proxy leaves the setting as it
// was.
int set(SystemProxyStore& stores, const std::string& text, std::ostream& out, std::ostream& err)
{
    if (!modFunctions::IsValidProxy(text)) {
        err << "veltrane-proxy: " << Quoted(text)
            << " is not a proxy: give an IPv4 address and a port, e.g. 10.1.2.3:8080\n";
        return ToolUsageError;
    }
    return switchTo(stores, ProxyOptionList::forProxy("", text), "Proxy set to " + Quoted(text), out, err);
}

// Picks one entry of the list and switches to it. With working set, PickWorkingEntry chooses;
// without it the entry is used untested. A list that cannot be used is a usage error, while no
// working entry gives the same status as a refused change.
int random(SystemProxyStore& stores, const std::filesystem::path& file, bool working, std::ostream& out,
           std::ostream& err)
{
    std::string problem;
    const std::optional<ProxyList> list = ReadToolList(file, problem);
    if (!list) {
        err << "veltrane-proxy: " << problem << "\n";
        return ToolUsageError;
    }
    if (working) {
        const std::optional<std::string> pick = PickWorkingEntry(*list, err);
        if (!pick) {
            // Returns before switchTo, so the proxy in use stays when no entry passes.
            return ToolStoreRefused;
        }
        return switchTo(stores, ProxyOptionList::forProxy("", *pick), "Proxy set to " + *pick, out, err);
    }
    // Every entry with the same chance.
    std::random_device seed;
    std::mt19937_64 generator(seed());
    // Both bounds are included, so a list of 5 entries draws from 0 to 4. The list must hold at
    // least one entry: with size 0 the upper bound would wrap to the largest std::size_t.
    std::uniform_int_distribution<std::size_t> pick(0, list->size() - 1);
    const std::string text = list->proxyText(pick(generator));
    return switchTo(stores, ProxyOptionList::forProxy("", text), "Proxy set to " + Quoted(text), out, err);
}

std::string describe(const ProxyReading& reading)
{
    std::string line;
    if (reading.usesProxy()) {
        line = "on, server " + (reading.server.empty() ? std::string("(none)") : reading.server);
    } else if (reading.automatic()) {
        line = "automatic configuration";
    } else {
        line = "off (direct access)";
        if (!reading.server.empty()) {
            line += ", stored server " + reading.server;
        }
    }
    // Added in each of the three states, so a bypass list shows even while the proxy is off.
    if (!reading.bypass.empty()) {
        line += ", bypass " + reading.bypass;
    }
    return line;
}

// Reads the stores one by one, so that one failing does not hide the others. A single failure is
// enough for the status ToolStoreRefused, even when other lines were printed.
int show(SystemProxyStore& stores, std::ostream& out, std::ostream& err)
{
    std::vector<SystemProxyStore*> each;
    // A set is taken apart because its own read gives one answer for all its stores. The pointers
    // are borrowed: the set keeps ownership and must outlive the loop below.
    if (auto* set = dynamic_cast<ProxyStoreSet*>(&stores)) {
        for (const auto& store : set->stores()) {
            each.push_back(store.get());
        }
    } else {
        each.push_back(&stores);
    }
    int status = ToolDone;
    for (SystemProxyStore* store : each) {
        const std::optional<ProxyReading> reading = store->read();
        if (!reading) {
            err << "veltrane-proxy: cannot read the " << store->name() << " setting: " << store->lastError()
                << "\n";
            status = ToolStoreRefused;
            continue;
        }
        out << store->name() << ": " << describe(*reading) << "\n";
    }
    return status;
}

} // namespace

// The path of the default list is looked up at each call, with the same functions random uses, so
// the help names the file random would read at that moment.
std::string ProxyToolHelp()
{
    const std::filesystem::path list = ProgramListFile(RunningProgramFolder());
    return "Usage: veltrane-proxy [--store gnome|kde|wininet|memory] COMMAND\n"
           "\n"
           "Switches the system proxy setting of the current user, as Veltrane does. Only the\n"
           "system setting changes: a running Veltrane window keeps showing the proxy it set\n"
           "last.\n"
           "\n"
           "Commands:\n"
           "  set ADDRESS:PORT  use the proxy ADDRESS:PORT (an IPv4 address and a port, checked\n"
           "                    as Veltrane checks an entry of its list)\n"
           "  off               turn the proxy off (direct access)\n"
           "  off --if-left-on  turn the proxy off only when a Veltrane that is no longer\n"
           "                    running left it on (its record in ~/.local/state/Veltrane)\n"
           "                    and the setting still holds it; run at login\n"
           "  random [FILE]     use an entry picked at random from a proxy list file, every\n"
           "                    entry with the same chance (default: Veltrane's own list,\n"
           "                    " +
           Utf8Of(list) +
           ")\n"
           "  random --working [FILE]\n"
           "                    pick only among entries that pass a quick check (as check\n"
           "                    does); status 1 and nothing switched when none does\n"
           "  show              print the proxy setting each store holds\n" +
           CheckCommandHelp() + ImportCommandHelp() +
           "\n"
           "Options:\n"
           "  --store NAME      the setting to change: gnome (GNOME settings), kde (kioslaverc),\n"
           "                    wininet (Windows), memory (kept in this process only, for\n"
           "                    trying the tool); default: the one Veltrane chooses for this\n"
           "                    desktop\n"
           "  --help            this text\n"
           "  --version         the version and the licence\n"
           "\n"
           "Exit status:\n"
           "  0  done; import: proxies were added (or would be, with --dry-run)\n"
           "  1  a store refused the change (nothing was switched) or could not be read; no\n"
           "     entry works (check, random --working); the judge cannot listen; import:\n"
           "     none found, none new, or the list could not be changed\n"
           "  2  a usage error: an unknown command or option, a text that is not a proxy, a\n"
           "     list file that is missing, unreadable or without a valid entry; import: a\n"
           "     file that cannot be read\n"
           "\n"
           "Environment:\n"
           "  VELTRANE_PROXY_STORE\n"
           "                    gnome, kde or wininet: the store to change when --store is\n"
           "                    not given, instead of the one chosen for the desktop\n"
           "                    (XDG_CURRENT_DESKTOP, XDG_SESSION_DESKTOP); any other value is\n"
           "                    ignored with a warning\n"
           "\n"
           "Examples:\n"
           "  $ veltrane-proxy set 10.1.2.3:8080\n"
           "  $ veltrane-proxy check --timeout 5 --json proxies.txt\n"
           "  $ veltrane-proxy random --working\n"
           "  $ veltrane-proxy import --dry-run page.html\n"
           "  $ veltrane-proxy off\n"
           "\n" +
           LicenceNotice();
}

// The order of the steps decides what wins: a parse problem, then help, then version, then the
// command. A wrong number of operands is reported before a store is opened.
int RunProxyTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const std::optional<CommandLine> line = parse(arguments, err);
    if (!line) {
        return ToolUsageError;
    }
    if (line->help) {
        out << ProxyToolHelp();
        return ToolDone;
    }
    if (line->version) {
        out << VersionText("veltrane-proxy");
        return ToolDone;
    }
    const std::string& command = line->command;
    if (command == "check") {
        return RunCheckCommand(line->operands, out, err);
    }
    if (command == "judge") {
        return RunJudgeCommand(line->operands, out, err);
    }
    // A copy, because line is const and --working has to come out before the operands are counted.
    std::vector<std::string> operandList = line->operands;
    const auto workingFlag = std::find(operandList.begin(), operandList.end(), "--working");
    // The flag may stand on either side of the file: "random --working a.txt" and "random a.txt
    // --working" both leave one operand. For other commands it stays in the list and counts as an
    // operand.
    const bool working = command == "random" && workingFlag != operandList.end();
    if (working) {
        operandList.erase(workingFlag);
    }
    const std::size_t operands = operandList.size();
    // Also reached with options alone, as in "--store kde".
    if (command.empty()) {
        return Usage("a command is missing: set, off, random, show, check, judge or import", err);
    }
    if (command == "import") {
        return RunImportCommand(line->operands, out, err);
    }
    // Tested before the operand counts, so a mistyped command is named as unknown whatever follows
    // it.
    if (command != "set" && command != "off" && command != "random" && command != "show") {
        return Usage("unknown command " + Quoted(command), err);
    }
    // The count is tested before the first operand is read, so an empty list is not indexed.
    const bool ifLeftOn = command == "off" && operands == 1 && line->operands[0] == "--if-left-on";
    // set takes exactly one operand, show none, off none or --if-left-on alone, and random at most
    // one file once --working is out.
    if ((command == "set" && operands != 1) || (command == "off" && operands != 0 && !ifLeftOn) ||
        (command == "show" && operands != 0) || (command == "random" && operands > 1)) {
        return Usage(command == "set" ? "set takes one ADDRESS:PORT" : "too many arguments for " + command,
                     err);
    }
    if (ifLeftOn) {
        // The lambda holds line and err by reference. That is enough, as it is called, if at all,
        // before TurnOffLeftOnProxy returns.
        return TurnOffLeftOnProxy([&] { return storesFor(line->store, err); }, LeftOnRecord::DefaultPath(),
                                  out, err);
    }
    // Owned here until the command returns; the command functions only borrow it.
    std::unique_ptr<SystemProxyStore> stores = storesFor(line->store, err);
    if (!stores) {
        return ToolUsageError;
    }
    if (command == "set") {
        return set(*stores, line->operands[0], out, err);
    }
    if (command == "off") {
        return switchTo(*stores, ProxyOptionList::forDirect(""), "Proxy turned off", out, err);
    }
    if (command == "random") {
        // Taken from operandList, since the first of line's operands may still be --working.
        const std::filesystem::path file =
            operands == 1 ? PathFromUtf8(operandList[0]) : ProgramListFile(RunningProgramFolder());
        return random(*stores, file, working, out, err);
    }
    // Only show is left by now. A command added to the list of known names above needs its own
    // branch before this line, or it would run as show.
    return show(*stores, out, err);
}

} // namespace veltrane
