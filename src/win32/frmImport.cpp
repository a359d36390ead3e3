/*
 * Scans a file or the clipboard on a worker thread and previews the result in a modal dialog
 * before anything is added. StartScan creates a Job shared with the thread, a timer reads its
 * progress, and a posted ScanEnded leads to FinishScan, which joins the thread and builds the
 * preview. StopScan is the other way out: it cancels, joins and drops the result. A joinable
 * m_thread means that a scan is still to be finished or stopped, and both ways test for it first.
 */
#include "win32/frmImport.h"

#include "win32/ControlIds.h"
#include "win32/WinText.h"

#include <commctrl.h>

namespace win32 {

namespace {

using veltrane::window::ImportPreview;

// Taken from the WM_APP range, which keeps it apart from system messages and from the WM_USER
// messages that dialogs use themselves.
constexpr UINT ScanEnded = WM_APP + 20;
constexpr UINT_PTR ProgressTimer = 1;

void SetText(HWND dialog, int id, const std::string& text)
{
    SetWindowTextUtf8(GetDlgItem(dialog, id), text);
}

// Replaces the whole content. Redrawing is off while lines go in, so a long list is painted once
// at the end instead of once per line.
void FillList(HWND dialog, int id, const std::vector<std::string>& lines)
{
    HWND list = GetDlgItem(dialog, id);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& line : lines)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(line).c_str()));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

// The clipboard's text as UTF-8; empty when it holds none.
std::string ClipboardText(HWND owner)
{
    std::string text;
    if (!OpenClipboard(owner))
        return text;
    // The handle stays the clipboard's property, so it is only locked and never freed here. The
    // text is copied out before the clipboard closes.
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = Utf8(wide);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

} // namespace

// What the scanning thread and the dialog share: the thread writes the progress and, at its end, the
// result; the dialog reads the result only after the thread has ended.
struct frmImport::Job
{
    // Goes the other way from the rest: the dialog sets it and the thread reads it at each
    // progress report.
    std::atomic<bool> cancel{false};
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
    // Not atomic: joining the thread is what makes its value visible to the dialog.
    veltrane::import::SourceScan scan;
};

void frmImport::Show(HWND owner, Calls calls)
{
    frmImport dialog(std::move(calls));
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_frmImport), owner, &frmImport::DialogProc,
                    reinterpret_cast<LPARAM>(&dialog));
}

// Destroying a joinable std::thread ends the program, so a scan still running is joined here.
frmImport::~frmImport()
{
    StopScan();
}

void frmImport::Init(HWND dialog)
{
    m_dialog = dialog;
    SetWindowTextUtf8(dialog, ImportPreview::Title);
    const std::pair<int, const char*> captions[] = {
        {IDC_cmdFromFile, ImportPreview::FromFileCaption},
        {IDC_cmdFromClipboard, ImportPreview::FromClipboardCaption},
        {IDC_cmdAdd, ImportPreview::AddCaption},
        {IDC_cmdCancel, ImportPreview::CancelCaption},
        {IDC_lblFoundLabel, ImportPreview::FoundLabel},
        {IDC_lblInListLabel, ImportPreview::InListLabel},
        {IDC_lblRepeatedLabel, ImportPreview::RepeatedLabel},
        {IDC_lblNewLabel, ImportPreview::NewLabel},
    };
    for (const auto& [id, caption] : captions)
        SetText(dialog, id, caption);
    // The bar counts thousandths, the scale ShowProgress computes.
    SendDlgItemMessageW(dialog, IDC_prgScan, PBM_SETRANGE32, 0, 1000);
    ShowPreview();
}

void frmImport::ChooseFile()
{
    const std::string file = m_calls.chooseFile(ImportPreview::FileDialogTitle, ImportPreview::FileFilter);
    if (file.empty())
        return;
    // Built from UTF-16, so that characters outside the ANSI code page survive in the path.
    const std::filesystem::path path(Wide(file));
    StartScan(Utf8(path.filename().wstring()), [path](const veltrane::import::ScanProgress& progress) {
        return veltrane::import::ScanFile(path, progress);
    });
}

void frmImport::ScanClipboard()
{
    // The clipboard is read here, on the dialog's thread; the scan of its text runs off it.
    std::string text = ClipboardText(m_dialog);
    StartScan(ImportPreview::ClipboardName,
              [text = std::move(text)](const veltrane::import::ScanProgress& progress) {
                  return veltrane::import::ScanText(text, progress);
              });
}

// Any earlier scan is stopped first, because assigning to a joinable std::thread ends the program.
// Both source buttons stay disabled until FinishScan, so a second scan cannot be started from them
// meanwhile.
void frmImport::StartScan(
    const std::string& sourceName,
    std::function<veltrane::import::SourceScan(const veltrane::import::ScanProgress&)> scan)
{
    StopScan();
    m_sourceName = sourceName;
    m_preview = ImportPreview();
    ShowPreview();
    EnableWindow(GetDlgItem(m_dialog, IDC_cmdFromFile), FALSE);
    EnableWindow(GetDlgItem(m_dialog, IDC_cmdFromClipboard), FALSE);
    SetText(m_dialog, IDC_lblSource, ImportPreview::Reading(sourceName));
    SendDlgItemMessageW(m_dialog, IDC_prgScan, PBM_SETPOS, 0, 0);
    ShowWindow(GetDlgItem(m_dialog, IDC_prgScan), SW_SHOW);

    auto job = std::make_shared<Job>();
    m_job = job;
    HWND dialog = m_dialog;
    // The thread holds its own reference to the Job and a copy of the window handle, and so never
    // touches the dialog object.
    m_thread = std::thread([job, dialog, scan = std::move(scan)] {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
        job->scan = scan([&job](std::uint64_t done, std::uint64_t total) {
            job->done = done;
            job->total = total;
            // False asks the scan to stop early.
            return !job->cancel.load();
        });
        // The post is the thread's last act, so the join in FinishScan hardly waits. A cancelled
        // scan posts nothing, as StopScan already does the clearing up.
        if (!job->cancel.load())
            PostMessageW(dialog, ScanEnded, 0, 0);
    });
    SetTimer(m_dialog, ProgressTimer, 100, nullptr);
}

void frmImport::ShowProgress()
{
    if (!m_job)
        return;
    const std::uint64_t total = m_job->total;
    // Total is zero until the first report, which would divide by zero. Multiplying first keeps
    // the fraction: 512 of 2048 gives 512000 / 2048 = 250, a quarter of the bar.
    if (total > 0)
        SendDlgItemMessageW(m_dialog, IDC_prgScan, PBM_SETPOS,
                            static_cast<WPARAM>(m_job->done * 1000 / total), 0);
}

void frmImport::FinishScan()
{
    // A ScanEnded already in the queue when StopScan joined the thread finds nothing left to do.
    if (!m_thread.joinable())
        return;
    m_thread.join();
    KillTimer(m_dialog, ProgressTimer);
    ShowWindow(GetDlgItem(m_dialog, IDC_prgScan), SW_HIDE);
    EnableWindow(GetDlgItem(m_dialog, IDC_cmdFromFile), TRUE);
    EnableWindow(GetDlgItem(m_dialog, IDC_cmdFromClipboard), TRUE);
    // Emptying m_job makes ShowProgress ignore a WM_TIMER that was still queued when the timer was
    // killed.
    const std::shared_ptr<Job> job = std::move(m_job);
    m_preview = ImportPreview(job->scan, m_calls.list, m_sourceName);
    ShowPreview();
}

// Ends a running scan without its result; the thread stops after its piece.
void frmImport::StopScan()
{
    if (!m_thread.joinable())
        return;
    // Must come before the join, which would otherwise wait for the whole scan.
    m_job->cancel = true;
    m_thread.join();
    m_job.reset();
    // The handle is null once WM_DESTROY has been handled, and the destructor still calls this
    // afterwards.
    if (m_dialog != nullptr)
        KillTimer(m_dialog, ProgressTimer);
}

void frmImport::ShowPreview()
{
    SetText(m_dialog, IDC_lblSource, m_preview.sourceLine());
    SetText(m_dialog, IDC_lblFound, m_preview.found());
    SetText(m_dialog, IDC_lblInList, m_preview.inList());
    SetText(m_dialog, IDC_lblRepeated, m_preview.repeated());
    SetText(m_dialog, IDC_lblNew, m_preview.newCount());
    SetText(m_dialog, IDC_lblLogins, m_preview.loginsLine());
    SetText(m_dialog, IDC_lblSocks, m_preview.socksLine());
    SetText(m_dialog, IDC_lblNotTaken, m_preview.notTakenHeading());
    FillList(m_dialog, IDC_lstNotTaken, m_preview.notTakenLines());
    SetText(m_dialog, IDC_lblAdded, m_preview.addHeading());
    FillList(m_dialog, IDC_lstAdded, m_preview.addLines());
    EnableWindow(GetDlgItem(m_dialog, IDC_cmdAdd), m_preview.canAdd() ? TRUE : FALSE);
}

void frmImport::cmdAdd_Click()
{
    // IDOK leads here as well as the button, so a disabled "Add" alone would not hold back an
    // empty preview or a running scan.
    if (!m_preview.canAdd() || m_thread.joinable())
        return;
    m_calls.add(m_preview.entries(), m_preview.logLine());
    EndDialog(m_dialog, IDOK);
}

INT_PTR CALLBACK frmImport::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<frmImport*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<frmImport*>(lParam)->Init(dialog);
        return TRUE;
    case WM_TIMER:
        if (self != nullptr && wParam == ProgressTimer)
            self->ShowProgress();
        return TRUE;
    case ScanEnded:
        if (self != nullptr)
            self->FinishScan();
        return TRUE;
    case WM_COMMAND:
        // BN_CLICKED is zero, and so is the high word of the IDOK and IDCANCEL that the keyboard
        // sends; both pass this test.
        if (self == nullptr || HIWORD(wParam) != BN_CLICKED)
            break;
        switch (LOWORD(wParam)) {
        case IDC_cmdFromFile:
            self->ChooseFile();
            return TRUE;
        case IDC_cmdFromClipboard:
            self->ScanClipboard();
            return TRUE;
        case IDC_cmdAdd:
        case IDOK:
            self->cmdAdd_Click();
            return TRUE;
        case IDC_cmdCancel:
        case IDCANCEL: // the close box and Escape
            self->StopScan();
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            break;
        }
        break;
    // Last chance to stop the timer while the window exists; after this the object no longer holds
    // its handle.
    case WM_DESTROY:
        if (self != nullptr) {
            self->StopScan();
            self->m_dialog = nullptr;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

} // namespace win32
