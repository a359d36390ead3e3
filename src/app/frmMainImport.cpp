// "Import Proxies..." of the File menu and the list menu.
#include "app/frmMain.h"

#include <QAction>
#include <QMenu>

void frmMain::addImportItems()
{
    auto* fileItem = new QAction(QStringLiteral("Import Proxies\u2026"), m_mnuFile);
    fileItem->setObjectName(QStringLiteral("mnuImport"));
    // Beside "Load Proxy List", before the separator that follows it.
    const QList<QAction*> items = m_mnuFile->actions();
    const qsizetype load = items.indexOf(m_mnuLoadProxy);
    m_mnuFile->insertAction(load >= 0 && load + 1 < items.size() ? items[load + 1] : nullptr, fileItem);

    m_mnuListview->addSeparator();
    auto* listItem = m_mnuListview->addAction(QStringLiteral("Import Proxies\u2026"));
    listItem->setObjectName(QStringLiteral("mnuListImport"));

    connect(fileItem, &QAction::triggered, this, &frmMain::ImportProxies);
    connect(listItem, &QAction::triggered, this, &frmMain::ImportProxies);
}
