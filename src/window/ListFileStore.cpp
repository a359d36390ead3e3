#include "window/ListFileStore.h"

#include "proxy/InstanceLock.h"
#include "proxy/NativeFile.h"
#include "proxy/SetAsideFile.h"
#include "proxy/UserFolders.h"
#include "window/SharedProxyList.h"

#include <algorithm>
#include <system_error>

namespace veltrane::window {
namespace {

std::string shown(const std::filesystem::path& path)
{
    return veltrane::Utf8Of(path);
}

std::string whereItGoes(const std::filesystem::path& writePath)
{
    return writePath.empty() ? "nowhere: every place for it is taken by a file that cannot be read"
                             : shown(writePath);
}

bool contains(const std::vector<std::filesystem::path>& paths, const std::filesystem::path& path)
{
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

} // namespace

ListFileStore::ListFileStore(ListFilePlan plan, SharedProxyList& list) : m_plan(std::move(plan)), m_list(list)
{}

ListFileStore::~ListFileStore() = default;

void ListFileStore::keepLock(std::unique_ptr<veltrane::InstanceLock> lock)
{
    m_locks.push_back(std::move(lock));
}

std::string ListFileStore::lockFor(const std::filesystem::path& listFile)
{
    const std::filesystem::path lockFile = veltrane::InstanceLock::For(listFile);
    for (const auto& lock : m_locks) {
        if (lock->path() == lockFile && lock->held())
            return {};
    }
    auto lock = std::make_unique<veltrane::InstanceLock>(lockFile);
    switch (lock->tryLock()) {
    case veltrane::InstanceLock::Result::Taken:
        // Kept to the end of the run: the list there is this run's from now on.
        m_locks.push_back(std::move(lock));
        return {};
    case veltrane::InstanceLock::Result::HeldByAnother:
        return "another Veltrane running keeps its proxy list there";
    case veltrane::InstanceLock::Result::Unusable:
        break;
    }
    return "its lock file " + veltrane::native::Display(lockFile) + " could not be used (" + lock->reason() +
           ")";
}

ListFileKeeper::ReadReport ListFileStore::readListFile()
{
    m_readDone = true;
    ReadReport report;
    const std::filesystem::path path = m_plan.readPath;
    if (path.empty())
        return report;

    std::vector<std::string> dropped;
    const auto read = m_list.appendFile(path, modFunctions::CollectSetAsideLines(dropped, m_list.list()));
    if (read.status == modFunctions::ReadStatus::Unreadable) {
        // Whatever the file holds is still the user's: it is never overwritten.
        m_plan.leaveAlone(path);
        const std::string target = whereItGoes(m_plan.writePath);
        report.logLines.push_back(
            "=> The proxy list file " + shown(path) + " could not be read (" + read.error +
            "); it is left as it is, and this run's list will be saved to " + target + "..");
        report.notice = "The proxy list file " + shown(path) + " could not be read: " + read.error +
                        ".\r\n\r\nIt is left as it is. The proxy list of this run will be saved to " +
                        target + ".";
        return report;
    }
    if (read.status == modFunctions::ReadStatus::Read) {
        const std::string problem = dropped.empty() ? std::string() : setAside(dropped, report.logLines);
        if (problem.empty()) {
            m_filesOfThisList.push_back(path);
        } else {
            m_plan.leaveAlone(path);
            report.logLines.push_back("=> " + std::to_string(dropped.size()) + " lines of " + shown(path) +
                                      " could not be set aside (" + problem +
                                      "); the file is left as it is, and this run's list will be saved to " +
                                      whereItGoes(m_plan.writePath) + "..");
        }
    }
    return report;
}

std::string ListFileStore::setAside(const std::vector<std::string>& lines, std::vector<std::string>& log)
{
    const std::filesystem::path file = m_plan.setAsidePath;
    if (file.empty())
        return {}; // the file read is not the one saved: it keeps every line itself
    const auto kept = modFunctions::AppendSetAsideLines(file, lines);
    if (!kept.ok)
        return kept.error;
    log.push_back("=> " + std::to_string(lines.size()) +
                  " lines of the proxy list are not kept in the list; they are set aside in " + shown(file) +
                  " (" + std::to_string(kept.added) + " of them new there)..");
    return {};
}

std::string ListFileStore::saveListFile()
{
    // Ended before the list file was read (a signal while the window was being put on screen): the
    // file still holds the whole list, and an empty list must not replace it.
    if (!m_readDone && m_list.count() == 0)
        return {};
    modFunctions::WriteResult saved;
    if (m_plan.writePath.empty())
        saved.error = "every place for it is taken by a file that cannot be read";
    else
        saved = saveTo(m_plan.writePath);
    if (saved.ok)
        return {};

    // Nothing may be lost: keep the list in the user's own folder and say where it went.
    std::string message =
        "The proxy list could not be saved to " + whereItGoes(m_plan.writePath) + ": " + saved.error + ".";
    const std::filesystem::path& fallback = m_plan.fallbackPath;
    if (!fallback.empty() && fallback != m_plan.writePath) {
        const auto rescued = saveTo(fallback);
        message += rescued.ok
                       ? "\r\n\r\nIt was saved to " + shown(fallback) + " instead."
                       : "\r\n\r\nSaving it to " + shown(fallback) + " failed too: " + rescued.error + ".";
    }
    return message;
}

modFunctions::WriteResult ListFileStore::saveTo(const std::filesystem::path& path)
{
    // The folder may have gone while the program ran (or be the user's, never made yet).
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    // Another Veltrane's list is never overwritten by this one's.
    if (const std::string locked = lockFor(path); !locked.empty())
        return {false, locked};
    // A list file there that this run did not read (an older one) would be lost with its lines.
    if (!contains(m_filesOfThisList, path) && !contains(m_filesSetAside, path)) {
        const auto kept =
            modFunctions::SetAsideAllLines(path, path.parent_path() / ListFilePlan::setAsideName());
        if (!kept.ok)
            return {false,
                    "the lines of the list file there could not be set aside first (" + kept.error + ")"};
        m_filesSetAside.push_back(path);
    }
    const auto saved = modFunctions::WriteProxyFileAtomically(path, m_list.list());
    if (saved.ok)
        m_filesOfThisList.push_back(path);
    return saved;
}

} // namespace veltrane::window
