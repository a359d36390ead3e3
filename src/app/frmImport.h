#pragma once

#include "import/SourceScan.h"
#include "window/ImportPreview.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class ProxyListModel;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;

// The preview of an import: reads a file or the clipboard off the window's thread, shows what was
// found, what is in the list already, what repeats and what is new (the first entries it will add
// listed), the SOCKS proxies left out, and the lines not taken with their reasons. Only "Add" changes the
// list; closing or "Cancel" is a refusal that changes nothing.
class frmImport final : public QDialog
{
    Q_OBJECT

public:
    // Lines not taken that the dialog lists; the total is shown beside them.
    static constexpr int ShownLines = static_cast<int>(veltrane::window::ImportPreview::ShownLines);

    frmImport(ProxyListModel* list, QWidget* parent = nullptr);
    ~frmImport() override;

    void scanFile(const QString& path);
    void scanClipboard();
    bool isScanning() const { return m_thread != nullptr; }

    void reject() override;

protected:
    bool event(QEvent* event) override;

signals:
    // The entries were added; the line is for the activity log.
    void added(const QString& logLine);
    // A scan ended (found, refused or cancelled) and the preview shows it.
    void scanEnded();

private:
    struct Job;

    void chooseFile();
    void startScan(const QString& sourceName,
                   std::function<veltrane::import::SourceScan(const veltrane::import::ScanProgress&)> scan);
    void showProgress();
    void finishScan();
    void stopScan();
    void showPreview();
    void cmdAdd_Click();

    ProxyListModel* m_list;
    QPushButton* m_cmdFromFile;
    QPushButton* m_cmdFromClipboard;
    QLabel* m_lblSource;
    QProgressBar* m_prgScan;
    QLabel* m_lblFound;
    QLabel* m_lblInList;
    QLabel* m_lblRepeated;
    QLabel* m_lblNew;
    QLabel* m_lblLogins;
    QLabel* m_lblSocks;
    QLabel* m_lblAdded;
    QListWidget* m_lstAdded;
    QLabel* m_lblNotTaken;
    QListWidget* m_lstNotTaken;
    QPushButton* m_cmdAdd;
    QPushButton* m_cmdCancel;
    QTimer* m_progressTimer;

    QThread* m_thread = nullptr;
    std::shared_ptr<Job> m_job;
    QString m_sourceName;
    veltrane::window::ImportPreview m_preview;
};
