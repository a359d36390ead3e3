#pragma once

#include "window/ListFileKeeper.h"

#include <filesystem>

namespace veltrane::window {
class SharedProxyList;
}

namespace win32 {

// The list between runs in "proxy_backup.txt" beside the program: read once at the first window's
// load, replaced atomically at shutdown. A file that exists but cannot be read is never
// overwritten: that run's list goes to "proxy_backup-2.txt" beside it instead, and the user is told.
class ProgramFolderKeeper final : public veltrane::window::ListFileKeeper
{
public:
    ProgramFolderKeeper(std::filesystem::path listFile, veltrane::window::SharedProxyList& list);

    const std::filesystem::path& saveFile() const { return m_saveFile; }

    ReadReport readListFile() override;
    std::string saveListFile() override;

private:
    std::filesystem::path m_listFile;
    std::filesystem::path m_saveFile;
    veltrane::window::SharedProxyList& m_list;
};

} // namespace win32
