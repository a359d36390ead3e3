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

// What the scanning thread and the window share: the thread writes the progress and, at its end, the
// result; the window reads them only after the thread has finished (or through the atomics).
struct frmImport::Job
{
    std::atomic<bool> cancel{false};
    std::atomic<std::uint64_t> done{0};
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
    button->setAutoDefault(false);
    return button;
}

QString number(std::uint64_t n)
{
    return QString::number(n);
}

} // namespace

frmImport::frmImport(ProxyListModel* list, QWidget* parent)
    : QDialog(parent), m_list(list), m_cmdFromFile(makeButton("cmdFromFile", tr("From a File..."), this)),
      m_cmdFromClipboard(makeButton("cmdFromClipboard", tr("From the Clipboard"), this)),
      m_lblSource(makeLabel("lblSource", this)), m_prgScan(new QProgressBar(this)),
      m_lblFound(makeLabel("lblFound", this)), m_lblInList(makeLabel("lblInList", this)),
      m_lblRepeated(makeLabel("lblRepeated", this)), m_lblNew(makeLabel("lblNew", this)),
      m_lblLogins(makeLabel("lblLogins", this)), m_lblNotTaken(makeLabel("lblNotTaken", this)),
      m_lstNotTaken(new QListWidget(this)), m_cmdAdd(makeButton("cmdAdd", tr("Add"), this)),
      m_cmdCancel(makeButton("cmdCancel", tr("Cancel"), this)), m_progressTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Veltrane - Import Proxies"));
    setModal(true);
    m_prgScan->setObjectName(QStringLiteral("prgScan"));
    m_prgScan->setRange(0, 1000);
    m_prgScan->setValue(0);
    m_prgScan->setTextVisible(false);
    m_prgScan->hide();
    m_lstNotTaken->setObjectName(QStringLiteral("lstNotTaken"));
    m_lblSource->setText(tr("Choose where to read proxies from: a file (a web page, CSV, JSON or a "
                            "list) or text copied to the clipboard."));
    m_lblSource->setWordWrap(true);
    m_lblLogins->setWordWrap(true);
    m_lblLogins->hide();
    m_cmdAdd->setEnabled(false);

    auto* sources = new QHBoxLayout;
    sources->addWidget(m_cmdFromFile);
    sources->addWidget(m_cmdFromClipboard);
    sources->addStretch();
    auto* counts = new QFormLayout;
    counts->addRow(tr("Found:"), m_lblFound);
    counts->addRow(tr("Already in the list:"), m_lblInList);
    counts->addRow(tr("Repeated in the text:"), m_lblRepeated);
    counts->addRow(tr("New:"), m_lblNew);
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
    layout->addWidget(m_lblNotTaken);
    layout->addWidget(m_lstNotTaken, 1);
    layout->addLayout(buttons);
    resize(560, 460);
    modCenter::CentreOnPrimaryScreen(this);

    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, &frmImport::showProgress);
    connect(m_cmdFromFile, &QPushButton::clicked, this, &frmImport::chooseFile);
    connect(m_cmdFromClipboard, &QPushButton::clicked, this, &frmImport::scanClipboard);
    connect(m_cmdAdd, &QPushButton::clicked, this, &frmImport::cmdAdd_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmImport::reject);
}

frmImport::~frmImport()
{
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
    dialog.Filter =
        QStringLiteral("Web pages, lists, CSV and JSON|*.txt;*.htm;*.html;*.csv;*.tsv;*.json;*.conf|"
                       "All files (*)|*");
    dialog.DialogTitle = tr("Import proxies from a file");
    dialog.InitDir = QDir::homePath();
    dialog.ShowOpen(this);
    if (!dialog.FileName.isEmpty())
        scanFile(dialog.FileName);
}

void frmImport::scanFile(const QString& path)
{
    const std::filesystem::path file(path.toStdU16String());
    startScan(QFileInfo(path).fileName(),
              [file](const ScanProgress& progress) { return ScanFile(file, progress); });
}

void frmImport::scanClipboard()
{
    // The clipboard is read here, on the window's thread; the scan of its text runs off it.
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    startScan(tr("the clipboard"), [text](const ScanProgress& progress) { return ScanText(text, progress); });
}

void frmImport::startScan(const QString& sourceName, std::function<SourceScan(const ScanProgress&)> scan)
{
    stopScan();
    m_sourceName = sourceName;
    m_plan = ImportPlan{};
    m_cmdAdd->setEnabled(false);
    m_cmdFromFile->setEnabled(false);
    m_cmdFromClipboard->setEnabled(false);
    m_lblSource->setText(tr("Reading %1...").arg(sourceName));
    m_prgScan->setValue(0);
    m_prgScan->show();

    auto job = std::make_shared<Job>();
    m_job = job;
    m_thread = QThread::create([job, scan = std::move(scan)] {
        job->scan = scan([&job](std::uint64_t done, std::uint64_t total) {
            job->done = done;
            job->total = total;
            return !job->cancel.load();
        });
    });
    m_thread->setObjectName(QStringLiteral("ImportScan"));
    connect(m_thread, &QThread::finished, this, &frmImport::finishScan);
    m_thread->start(QThread::LowPriority);
    m_progressTimer->start();
}

void frmImport::showProgress()
{
    if (!m_job)
        return;
    const std::uint64_t total = m_job->total;
    if (total > 0)
        m_prgScan->setValue(static_cast<int>(m_job->done * 1000 / total));
}

void frmImport::finishScan()
{
    if (!m_thread)
        return;
    m_thread->wait();
    m_thread->deleteLater();
    m_thread = nullptr;
    m_progressTimer->stop();
    m_prgScan->hide();
    m_cmdFromFile->setEnabled(true);
    m_cmdFromClipboard->setEnabled(true);
    const std::shared_ptr<Job> job = std::move(m_job);
    showPreview(job->scan);
    emit scanEnded();
}

// Ends a running scan without waiting for its result; the thread is told to stop after its piece.
void frmImport::stopScan()
{
    if (!m_thread)
        return;
    m_job->cancel = true;
    disconnect(m_thread, nullptr, this, nullptr);
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_job.reset();
    m_progressTimer->stop();
}

void frmImport::showPreview(const SourceScan& scan)
{
    m_lstNotTaken->clear();
    if (scan.status != SourceStatus::Scanned) {
        m_lblSource->setText(QString::fromStdString(SourceProblem(scan, m_sourceName.toStdString())) +
                             QLatin1Char('.'));
        for (QLabel* label : {m_lblFound, m_lblInList, m_lblRepeated, m_lblNew, m_lblNotTaken})
            label->clear();
        m_lblLogins->hide();
        return;
    }
    const ScanResult& result = scan.result;
    m_plan = PlanImport(result, m_list->list());
    m_lblSource->setText(tr("Read %1: %2 lines.").arg(m_sourceName, number(result.lines)));
    m_lblFound->setText(number(m_plan.found));
    m_lblInList->setText(number(m_plan.inList));
    m_lblRepeated->setText(number(m_plan.repeated));
    m_lblNew->setText(number(m_plan.added.size()));
    m_lblLogins->setText(tr("%1 came with a login (user name and password); logins are not used.")
                             .arg(number(m_plan.withLogin)));
    m_lblLogins->setVisible(m_plan.withLogin > 0);

    const std::uint64_t total = result.notTakenTotal;
    const std::size_t shown = std::min<std::size_t>(result.notTaken.size(), ShownLines);
    m_lblNotTaken->setText(
        total > shown ? tr("Lines not taken: %1 (the first %2 are shown)").arg(number(total), number(shown))
                      : tr("Lines not taken: %1").arg(number(total)));
    for (std::size_t i = 0; i < shown; ++i) {
        const NotTakenLine& line = result.notTaken[i];
        m_lstNotTaken->addItem(tr("Line %1: %2 - %3")
                                   .arg(number(line.lineNumber),
                                        QString::fromStdString(std::string(ReasonText(line.reason))),
                                        QString::fromStdString(line.text)));
    }
    m_cmdAdd->setEnabled(!m_plan.added.empty());
}

void frmImport::cmdAdd_Click()
{
    if (m_plan.added.empty() || isScanning())
        return;
    std::vector<std::pair<std::string, std::string>> entries;
    entries.reserve(m_plan.added.size());
    for (const FoundProxy& entry : m_plan.added)
        entries.emplace_back(entry.addressText(), entry.portText());
    m_list->appendEntries(entries);
    emit added(
        QStringLiteral("=> Proxies imported from %1: %2 added..").arg(m_sourceName, number(entries.size())));
    accept();
}

void frmImport::reject()
{
    stopScan();
    QDialog::reject();
}
