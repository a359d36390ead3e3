#pragma once

#include "window/ImportPreview.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <windows.h>

namespace veltrane {
class ProxyList;
}

namespace win32 {

// The import dialog, modal over the main window: a file or the clipboard is scanned on a thread of
// its own (the dialog hears of its end through a posted message), then the preview shows the
// counts, the lines not taken with their reasons and the entries it will add; "Add" hands them on.
class frmImport final
{
public:
    struct Calls
    {
        const veltrane::ProxyList& list;
        // The open-file dialog; empty when refused.
        std::function<std::string(const std::string& title, const std::string& filter)> chooseFile;
        // The entries to add, and the activity log's line.
        std::function<void(const std::vector<std::pair<std::string, std::string>>& entries,
                           const std::string& logLine)>
            add;
    };

    static void Show(HWND owner, Calls calls);

private:
    struct Job;

    explicit frmImport(Calls calls) : m_calls(std::move(calls)) {}
    ~frmImport();
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void Init(HWND dialog);
    void ChooseFile();
    void ScanClipboard();
    void StartScan(const std::string& sourceName,
                   std::function<veltrane::import::SourceScan(const veltrane::import::ScanProgress&)> scan);
    void ShowProgress();
    void FinishScan();
    void StopScan();
    void ShowPreview();
    void cmdAdd_Click();

    Calls m_calls;
    HWND m_dialog = nullptr;
    std::string m_sourceName;
    std::shared_ptr<Job> m_job;
    std::thread m_thread;
    veltrane::window::ImportPreview m_preview;
};

} // namespace win32
