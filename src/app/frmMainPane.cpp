// The browser pane of the main window: GO, the address follow-up, the progress display and the
// reactions to the pane's navigations.
#include "app/frmMain.h"

#include "app/ActivityLog.h"
#include "app/AppContext.h"
#include "app/ProxyHealth.h"
#include "browser/AddressHistory.h"
#include "browser/BlockedAddress.h"
#include "browser/WebAddresses.h"
#include "browser/WebBrowser.h"
#include "desktop/MessageBox.h"
#include "desktop/modSystray.h"

#include "controls/vbButton/vbButton.h"
#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>

#include <cmath>

void frmMain::connectBrowserPane()
{
    connect(m_cmdGo, &vbButton::Click, this, &frmMain::cmdGo_Click);
    connect(m_chk, &QAction::triggered, this, &frmMain::chk_Click);

    connect(m_webBrowser1, &WebBrowser::BeforeNavigate2, this, &frmMain::WebBrowser1_BeforeNavigate2);
    connect(m_webBrowser1, &WebBrowser::NewWindow2, this, &frmMain::WebBrowser1_NewWindow2);
    connect(m_webBrowser1, &WebBrowser::DocumentComplete, this, &frmMain::WebBrowser1_DocumentComplete);
    connect(m_webBrowser1, &WebBrowser::NavigateError, this, &frmMain::WebBrowser1_NavigateError);
    // Queued: the follow-up yields to the event loop, which must not happen on the engine's own stack
    // (the window may close and delete the page meanwhile).
    connect(m_webBrowser1, &WebBrowser::CommandStateChange, this, &frmMain::WebBrowser1_CommandStateChange,
            Qt::QueuedConnection);
    connect(m_webBrowser1, &WebBrowser::ProgressChange, this, &frmMain::WebBrowser1_ProgressChange);
}

void frmMain::cmdGo_Click()
{
    // Each step runs whatever the one before did.
    m_webBrowser1->setSilent(true);
    const QString address = m_text1->text();
    m_webBrowser1->Navigate(address);
    m_context->addressHistory()->addTyped(address);
    m_log->AddItem(QStringLiteral("=> Browsing ") + address);
}

void frmMain::chk_Click()
{
    m_webBrowser1->Navigate2(WebAddresses::ProductPage(m_context->applicationName()));
}

void frmMain::WebBrowser1_BeforeNavigate2(const QString& url, bool& cancel)
{
    if (!veltrane::IsBlockedAddress(url.toStdU16String()))
        return;
    m_log->AddItem(QStringLiteral("=> Could not find this page!"));
    MessageBox::Show(this, QStringLiteral("Can not view this page"),
                     QStringLiteral("Veltrane - Anonymous Web Surfing v1.0"), MessageBox::Icon::None);
    cancel = true;
}

void frmMain::WebBrowser1_NewWindow2(WebBrowser*& ppDisp, bool& cancel)
{
    Q_UNUSED(cancel);
    // A complete main window of its own, over the one list of the process.
    auto* window = new frmMain(m_context);
    window->Form_Load();
    window->m_webBrowser1->setRegisterAsBrowser(true);
    ppDisp = window->m_webBrowser1;
    if (!window->isVisible())
        window->showMaximized();
}

void frmMain::WebBrowser1_DocumentComplete()
{
    m_health->PageLoaded();
    m_command1->setEnabled(true);
    m_command5->setEnabled(true);
    m_context->addressHistory()->addVisited(m_webBrowser1->LocationURL());
}

void frmMain::WebBrowser1_NavigateError()
{
    // With failover on, another working proxy gets the page first.
    if (m_health->Failover([this] { m_webBrowser1->Refresh(); }, [this] { ShowNavigateError(); }))
        return;
    ShowNavigateError();
}

void frmMain::ShowNavigateError()
{
    m_tray->ShowBalloon(modSystray::NIIF_INFO, QStringLiteral("Proxy Error"),
                        QStringLiteral("Veltrane - Internet Connection Error"));
    m_tray->setTrayTipText(QStringLiteral("Veltrane - Navigation Error"));
    m_command1->setEnabled(true);
    m_command4->setEnabled(false);
    Command4_Click();
}

void frmMain::WebBrowser1_CommandStateChange()
{
    // Pending events run first, this routine itself among them; the window may close meanwhile.
    const QPointer<frmMain> self(this);
    for (int yield = 0; yield < 3; ++yield) {
        QCoreApplication::processEvents();
        if (!self || m_unloaded)
            return;
    }
    const QString location = m_webBrowser1->LocationURL();
    if (!location.isEmpty())
        m_text1->setText(location);
}

void frmMain::WebBrowser1_ProgressChange(int progress, int progressMax)
{
    veltrane::ProgressRange range(static_cast<float>(m_progressBar1->maximum()),
                                  static_cast<float>(m_progressBar1->value()));
    range.report(progress, progressMax);
    m_progressBar1->setRange(0, static_cast<int>(std::lround(range.max())));
    m_progressBar1->setValue(static_cast<int>(std::lround(range.value())));
}
