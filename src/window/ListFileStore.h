#pragma once

#include "window/ListFileKeeper.h"
#include "window/ListFilePlan.h"

#include "proxy/ProxyListFile.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace veltrane {
class InstanceLock;
}

namespace veltrane::window {

class SharedProxyList;

// The list file of the run: read into the list once, saved back where the plan says (or to its
// fallback), never over a file this run could not read, never over another Veltrane's list (each
// file's instance lock is taken first), and never over an older list file without setting its lines
// aside beside it first.
class ListFileStore final : public ListFileKeeper
{
public:
    ListFileStore(ListFilePlan plan, SharedProxyList& list);
    ~ListFileStore() override;

    const ListFilePlan& plan() const { return m_plan; }

    // The lock that makes this process the one Veltrane using the list file it guards. Saving to
    // any other list file takes that file's lock first.
    void keepLock(std::unique_ptr<veltrane::InstanceLock> lock);

    // Reads the list file into the list. Lines the list will not write back as they stood are set
    // aside first; where that fails, the file is left as it is and the list is saved elsewhere.
    ReadReport readListFile() override;
    // Saves the list where it belongs, or else to the fallback place.
    std::string saveListFile() override;

private:
    std::string setAside(const std::vector<std::string>& lines, std::vector<std::string>& log);
    modFunctions::WriteResult saveTo(const std::filesystem::path& path);
    std::string lockFor(const std::filesystem::path& listFile);

    ListFilePlan m_plan;
    SharedProxyList& m_list;
    bool m_readDone = false;
    // The list files whose lines are in the list: the one read at start and those saved since.
    std::vector<std::filesystem::path> m_filesOfThisList;
    // Files whose earlier lines were already set aside: a failed write must not set them aside again.
    std::vector<std::filesystem::path> m_filesSetAside;
    std::vector<std::unique_ptr<veltrane::InstanceLock>> m_locks;
};

} // namespace veltrane::window
