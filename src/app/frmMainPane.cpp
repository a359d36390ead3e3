// The browser pane of the main window: its events go to the window logic; the new-window rule and
// the follow-up's yield to the event loop are the engine's side.
#include "app/frmMain.h"

#include "app/AppContext.h"
#include "browser/WebBrowser.h"
#include "controls/vbButton/vbButton.h"
#include "window/WindowLogic.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>

void frmMain::connectBrowserPane()
{
    connect(m_cmdGo, &vbButton::Click, this, [this] { m_logic->cmdGo_Click(); });
    connect(m_chk, &QAction::triggered, this, [this] { m_logic->chk_Click(); });

    connect(m_webBrowser1, &WebBrowser::BeforeNavigate2, this, [this](const QString& url, bool& cancel) {
        cancel = m_logic->WebBrowser1_BeforeNavigate2(url.toStdString()) || cancel;
    });
    connect(m_webBrowser1, &WebBrowser::NewWindow2, this, &frmMain::WebBrowser1_NewWindow2);
    connect(m_webBrowser1, &WebBrowser::DocumentComplete, this,
            [this] { m_logic->WebBrowser1_DocumentComplete(); });
    connect(m_webBrowser1, &WebBrowser::NavigateError, this,
            [this] { m_logic->WebBrowser1_NavigateError(); });
    // Queued: the follow-up yields to the event loop, which must not happen on the engine's own stack
    // (the window may close and delete the page meanwhile).
    connect(m_webBrowser1, &WebBrowser::CommandStateChange, this, &frmMain::WebBrowser1_CommandStateChange,
            Qt::QueuedConnection);
    connect(m_webBrowser1, &WebBrowser::ProgressChange, this, [this](int progress, int progressMax) {
        m_logic->WebBrowser1_ProgressChange(progress, progressMax);
    });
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

void frmMain::WebBrowser1_CommandStateChange()
{
    // Pending events run first, this routine itself among them; the window may close meanwhile.
    const QPointer<frmMain> self(this);
    for (int yield = 0; yield < 3; ++yield) {
        QCoreApplication::processEvents();
        if (!self || isUnloaded())
            return;
    }
    m_logic->WebBrowser1_CommandStateChange();
}
