/*
 * Loads the proxy list from a file and later writes it back, the outcome of the read deciding
 * where the write goes. Both steps work on the same shared list. The read has to come before the
 * save, since only the read moves the save path away from a file that could not be read.
 */
#include "win32/ProgramFolderKeeper.h"

#include "proxy/ProxyListFile.h"
#include "win32/WinText.h"
#include "window/SharedProxyList.h"

namespace win32 {

// m_saveFile is copied from m_listFile, which therefore has to stay declared before it in the
// class.
ProgramFolderKeeper::ProgramFolderKeeper(std::filesystem::path listFile,
                                         veltrane::window::SharedProxyList& list)
    : m_listFile(std::move(listFile)), m_saveFile(m_listFile), m_list(list)
{}

ProgramFolderKeeper::ReadReport ProgramFolderKeeper::readListFile()
{
    ReadReport report;
    const modFunctions::ReadResult read = m_list.appendFile(m_listFile);
    if (read.status == modFunctions::ReadStatus::Unreadable) {
        m_saveFile = m_listFile.parent_path() / "proxy_backup-2.txt";
        report.notice = "The proxy list " + Utf8(m_listFile.wstring()) + " could not be read (" + read.error +
                        "). It is left as it is; this run's list is saved in " + Utf8(m_saveFile.wstring()) +
                        ".";
        report.logLines.push_back("=> Proxy list could not be read: " + read.error);
    }
    return report;
}

std::string ProgramFolderKeeper::saveListFile()
{
    const modFunctions::WriteResult written =
        modFunctions::WriteProxyFileAtomically(m_saveFile, m_list.list());
    return written.ok ? std::string() : "The proxy list could not be saved: " + written.error;
}

} // namespace win32
