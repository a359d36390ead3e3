/*
 * Scans a file or the clipboard text for proxies on a worker thread, previews the result and
 * appends the new entries once the user agrees. Both sources go through startScan, which shares a
 * Job with the thread; a timer polls its progress, and finishScan turns its result into an
 * ImportPreview. m_thread and m_job are set together and cleared together, by finishScan at the
 * normal end or by stopScan when the scan is dropped. Widgets and m_list are used on the window's
 * thread only.
 */
#include "app/frmImport.h"

#include "app/CommonDialog.h"
#include "app/ProxyListModel.h"
#include "desktop/modCenter.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

using namespace veltrane::import;
using veltrane::window::ImportPreview;

// What the scanning thread and the window share: the thread writes the progress and, at its end, the
// result; the window reads them only after the thread has finished (or through the atomics).
struct frmImport::Job
{
    // Set by the window; the thread sees it at its next progress report.
    std::atomic<bool> cancel{false};
    std::atomic<std::uint64_t> done{0};
    // Stays 0 until the first report, so it must be tested before dividing by it.
    std::atomic<std::uint64_t> total{0};
    SourceScan scan;
};

namespace {

QLabel* makeLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPushButton* makeButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Keeps Enter from clicking whichever button Qt would otherwise make the default.
    button->setAutoDefault(false);
    return button;
}

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

} // namespace

frmImport::frmImport(ProxyListModel* list, QWidget* parent)
    : QDialog(parent), m_list(list),
      m_cmdFromFile(makeButton("cmdFromFile", ImportPreview::FromFileCaption, this)),
      m_cmdFromClipboard(makeButton("cmdFromClipboard", ImportPreview::FromClipboardCaption, this)),
      m_lblSource(makeLabel("lblSource", this)), m_prgScan(new QProgressBar(this)),
      m_lblFound(makeLabel("lblFound", this)), m_lblInList(makeLabel("lblInList", this)),
      m_lblRepeated(makeLabel("lblRepeated", this)), m_lblNew(makeLabel("lblNew", this)),
      m_lblLogins(makeLabel("lblLogins", this)), m_lblSocks(makeLabel("lblSocks", this)),
      m_lblAdded(makeLabel("lblAdded", this)), m_lstAdded(new QListWidget(this)),
      m_lblNotTaken(makeLabel("lblNotTaken", this)), m_lstNotTaken(new QListWidget(this)),
      m_cmdAdd(makeButton("cmdAdd", ImportPreview::AddCaption, this)),
      m_cmdCancel(makeButton("cmdCancel", ImportPreview::CancelCaption, this)),
      m_progressTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(ImportPreview::Title);
    setModal(true);
    m_prgScan->setObjectName(QStringLiteral("prgScan"));
    // Progress is shown in thousandths, so 64-bit totals need not fit the bar's int range.
    m_prgScan->setRange(0, 1000);
    m_prgScan->setValue(0);
    m_prgScan->setTextVisible(false);
    m_prgScan->hide();
    m_lstNotTaken->setObjectName(QStringLiteral("lstNotTaken"));
    m_lstAdded->setObjectName(QStringLiteral("lstAdded"));
    m_lblSocks->setWordWrap(true);
    m_lblSocks->hide();
    m_lblSource->setText(ImportPreview::Prompt);
    m_lblSource->setWordWrap(true);
    m_lblLogins->setWordWrap(true);
    m_lblLogins->hide();
    m_cmdAdd->setEnabled(false);

    auto* sources = new QHBoxLayout;
    sources->addWidget(m_cmdFromFile);
    sources->addWidget(m_cmdFromClipboard);
    sources->addStretch();
    auto* counts = new QFormLayout;
    counts->addRow(ImportPreview::FoundLabel, m_lblFound);
    counts->addRow(ImportPreview::InListLabel, m_lblInList);
    counts->addRow(ImportPreview::RepeatedLabel, m_lblRepeated);
    counts->addRow(ImportPreview::NewLabel, m_lblNew);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdAdd);
    buttons->addWidget(m_cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sources);
    layout->addWidget(m_lblSource);
    layout->addWidget(m_prgScan);
    layout->addLayout(counts);
    layout->addWidget(m_lblLogins);
    layout->addWidget(m_lblSocks);
    layout->addWidget(m_lblAdded);
    // Both lists have stretch 1 and so share the spare height equally.
    layout->addWidget(m_lstAdded, 1);
    layout->addWidget(m_lblNotTaken);
    layout->addWidget(m_lstNotTaken, 1);
    layout->addLayout(buttons);
    resize(560, 560);
    modCenter::CentreOnPrimaryScreen(this);

    // Polling ten times a second keeps the window's work the same however often the scan reports.
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, &frmImport::showProgress);
    connect(m_cmdFromFile, &QPushButton::clicked, this, &frmImport::chooseFile);
    connect(m_cmdFromClipboard, &QPushButton::clicked, this, &frmImport::scanClipboard);
    connect(m_cmdAdd, &QPushButton::clicked, this, &frmImport::cmdAdd_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmImport::reject);
}

frmImport::~frmImport()
{
    // The thread has no parent object, so it must be stopped and deleted here.
    stopScan();
}

bool frmImport::event(QEvent* event)
{
    // Once shown, its frame is known: the whole window goes in the middle of the screen.
    if (event->type() == QEvent::ShowToParent)
        modCenter::CentreOnPrimaryScreen(this);
    return QDialog::event(event);
}

void frmImport::chooseFile()
{
    CommonDialog dialog;
    dialog.Flags =
        CommonDialog::OFN_EXPLORER | CommonDialog::OFN_FILEMUSTEXIST | CommonDialog::OFN_HIDEREADONLY;
    dialog.Filter = ImportPreview::FileFilter;
    dialog.DialogTitle = ImportPreview::FileDialogTitle;
    dialog.InitDir = QDir::homePath();
    dialog.ShowOpen(this);
    // An empty name means no file was chosen, and the dialog stays as it was.
    if (!dialog.FileName.isEmpty())
        scanFile(dialog.FileName);
}

void frmImport::scanFile(const QString& path)
{
    // Going through UTF-16 keeps characters that a local 8-bit encoding could lose.
    const std::filesystem::path file(path.toStdU16String());
    // The path is captured by value because the scan outlives this call.
    startScan(QFileInfo(path).fileName(),
              [file](const ScanProgress& progress) { return ScanFile(file, progress); });
}

void frmImport::scanClipboard()
{
    // The clipboard is read here, on the window's thread; the scan of its text runs off it.
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    startScan(ImportPreview::ClipboardName,
              [text](const ScanProgress& progress) { return ScanText(text, progress); });
}

void frmImport::startScan(const QString& sourceName, std::function<SourceScan(const ScanProgress&)> scan)
{
    // Ends any scan still running and drops its result, so two never overlap.
    stopScan();
    m_sourceName = sourceName;
    // Forgets the previous source's entries; the labels and lists are refilled by showPreview.
    m_preview = ImportPreview();
    m_cmdAdd->setEnabled(false);
    m_cmdFromFile->setEnabled(false);
    m_cmdFromClipboard->setEnabled(false);
    m_lblSource->setText(text(ImportPreview::Reading(sourceName.toStdString())));
    m_prgScan->setValue(0);
    m_prgScan->show();

    // Held by both the dialog and the thread's function, so it lasts until the later of them lets
    // go.
    auto job = std::make_shared<Job>();
    m_job = job;
    // Captures the job and not this: the thread never touches the dialog.
    m_thread = QThread::create([job, scan = std::move(scan)] {
        job->scan = scan([&job](std::uint64_t done, std::uint64_t total) {
            job->done = done;
            job->total = total;
            // True lets the scan go on, false asks it to stop.
            return !job->cancel.load();
        });
    });
    m_thread->setObjectName(QStringLiteral("ImportScan"));
    // The signal comes from the worker thread, and this as receiver makes Qt queue the call onto
    // the window's thread.
    connect(m_thread, &QThread::finished, this, &frmImport::finishScan);
    m_thread->start(QThread::LowPriority);
    m_progressTimer->start();
}

void frmImport::showProgress()
{
    if (!m_job)
        return;
    const std::uint64_t total = m_job->total;
    // Multiplied before dividing: 512 of 2048 gives 512000 / 2048 = 250, where dividing first
    // would give 0.
    if (total > 0)
        m_prgScan->setValue(static_cast<int>(m_job->done * 1000 / total));
}

void frmImport::finishScan()
{
    // A notice queued before stopScan disconnected can still arrive, with no thread left to
    // collect.
    if (!m_thread)
        return;
    // The finished signal is sent shortly before the thread really ends. After this wait the
    // result is complete and can be read without a lock.
    m_thread->wait();
    m_thread->deleteLater();
    m_thread = nullptr;
    m_progressTimer->stop();
    m_prgScan->hide();
    m_cmdFromFile->setEnabled(true);
    m_cmdFromClipboard->setEnabled(true);
    // Empties m_job, while the local pointer keeps the result alive for the preview.
    const std::shared_ptr<Job> job = std::move(m_job);
    // Compared with the list as it stands now, not as it was when the scan began.
    m_preview = ImportPreview(job->scan, m_list->list(), m_sourceName.toStdString());
    showPreview();
    // Sent last, so a listener finds the preview already shown.
    emit scanEnded();
}

// Ends a running scan without waiting for its result; the thread is told to stop after its piece.
void frmImport::stopScan()
{
    if (!m_thread)
        return;
    // Must come before the wait, which would otherwise last for the whole scan.
    m_job->cancel = true;
    // Keeps the end of a dropped scan from calling finishScan.
    disconnect(m_thread, nullptr, this, nullptr);
    // Blocks the window until the scan returns; a QThread must not be destroyed while it runs.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_job.reset();
    m_progressTimer->stop();
}

void frmImport::showPreview()
{
    m_lblSource->setText(text(m_preview.sourceLine()));
    m_lblFound->setText(text(m_preview.found()));
    m_lblInList->setText(text(m_preview.inList()));
    m_lblRepeated->setText(text(m_preview.repeated()));
    m_lblNew->setText(text(m_preview.newCount()));
    m_lblLogins->setText(text(m_preview.loginsLine()));
    // An empty line hides its label, so it takes no room in the layout.
    m_lblLogins->setVisible(!m_preview.loginsLine().empty());
    m_lblSocks->setText(text(m_preview.socksLine()));
    m_lblSocks->setVisible(!m_preview.socksLine().empty());
    m_lblAdded->setText(text(m_preview.addHeading()));
    m_lstAdded->clear();
    for (const std::string& entry : m_preview.addLines())
        m_lstAdded->addItem(text(entry));
    m_lblNotTaken->setText(text(m_preview.notTakenHeading()));
    m_lstNotTaken->clear();
    for (const std::string& line : m_preview.notTakenLines())
        m_lstNotTaken->addItem(text(line));
    m_cmdAdd->setEnabled(m_preview.canAdd());
}

void frmImport::cmdAdd_Click()
{
    // Tested again here, so that adding does not depend on the button's state alone.
    if (!m_preview.canAdd() || isScanning())
        return;
    // The list is extended before the signal goes out, so listeners see the new entries; closing
    // comes last.
    m_list->appendEntries(m_preview.entries());
    emit added(text(m_preview.logLine()));
    accept();
}

// Cancel, Escape and the window's close button all lead here, so a scan does not go on behind a
// closed dialog.
void frmImport::reject()
{
    stopScan();
    QDialog::reject();
}
