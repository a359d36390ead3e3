/*
 * Builds the dialog from a table of fixed places and passes the typed address and port to
 * AddTypedProxy, which works on the shared list and reports through a message callback. The dialog
 * closes only when that call says the entry was added; otherwise it stays open for correction.
 */
#include "app/frmAddProxy.h"

#include "app/ProxyListModel.h"
#include "app/WindowMessage.h"
#include "desktop/modCenter.h"
#include "forms/FormLayout.h"
#include "forms/FormPlaces.h"
#include "window/AddProxyRule.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmAddProxy::frmAddProxy(ProxyListModel* list, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_list(list), m_label1(new QLabel(QStringLiteral("IP Address:"), this)), m_txtIP(new QLineEdit(this)),
      m_label2(new QLabel(QStringLiteral("Port:"), this)), m_txtPort(new QLineEdit(this)),
      m_cmdAddProxy(new QPushButton(QStringLiteral("Ok"), this))
{
    setObjectName(QStringLiteral("frmAddProxy"));
    setWindowTitle(QStringLiteral("Veltrane - Add Proxy"));
    setModal(true);
    // Closing only hides the dialog, so its owner can show it again and must delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(FormFont(QStringLiteral("Tahoma"), 8.25, false));

    m_label1->setObjectName(QStringLiteral("Label1"));
    m_txtIP->setObjectName(QStringLiteral("txtIP"));
    // Fits the longest dotted IPv4 address, 255.255.255.255.
    m_txtIP->setMaxLength(15);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_txtPort->setObjectName(QStringLiteral("txtPort"));
    // Limits the length only: 99999 can be typed and goes to AddTypedProxy like any other text.
    m_txtPort->setMaxLength(5);
    m_cmdAddProxy->setObjectName(QStringLiteral("cmdAddProxy"));
    // Push buttons in a QDialog are auto-default, so without this Enter in a text field would
    // click Ok.
    m_cmdAddProxy->setAutoDefault(false);

    PlaceFromTable(m_label1, frmAddProxyPlaces, "Label1");
    PlaceFromTable(m_txtIP, frmAddProxyPlaces, "txtIP");
    PlaceFromTable(m_label2, frmAddProxyPlaces, "Label2");
    PlaceFromTable(m_txtPort, frmAddProxyPlaces, "txtPort");
    PlaceFromTable(m_cmdAddProxy, frmAddProxyPlaces, "cmdAddProxy");
    // A twip is 1/1440 inch, so the size in pixels depends on the screen's resolution, taken
    // separately for each axis.
    setFixedSize(TwipsToPixels(frmAddProxyWidth, logicalDpiX()),
                 TwipsToPixels(frmAddProxyHeight, logicalDpiY()));

    modCenter::CentreOnPrimaryScreen(this);

    connect(m_cmdAddProxy, &QPushButton::clicked, this, &frmAddProxy::cmdAddProxy_Click);
}

bool frmAddProxy::event(QEvent* event)
{
    // Once shown, its frame is known: the whole window goes in the middle of the screen.
    if (event->type() == QEvent::ShowToParent)
        modCenter::CentreOnPrimaryScreen(this);
    return QDialog::event(event);
}

void frmAddProxy::cmdAddProxy_Click()
{
    // The callback uses this as parent, so a message appears over the dialog.
    const bool added = veltrane::window::AddTypedProxy(
        m_list->shared(), m_txtIP->text().toStdString(), m_txtPort->text().toStdString(),
        [this](const std::string& text, const std::string& title, veltrane::window::MessageIcon icon) {
            ShowWindowMessage(this, text, title, icon);
        });
    if (added)
        accept();
}
