/*
 * Declares a modal dialog that works on a list it does not own: the list must still exist when Ok
 * is clicked.
 */
#pragma once

#include <QDialog>

class ProxyListModel;
class QLabel;
class QLineEdit;
class QPushButton;

// The small dialog that adds one proxy typed by the user.
class frmAddProxy final : public QDialog
{
    Q_OBJECT

public:
    frmAddProxy(ProxyListModel* list, QWidget* parent = nullptr);

    // These return the dialog's own child widgets, which Qt deletes together with it.
    QLineEdit* txtIP() const { return m_txtIP; }
    QLineEdit* txtPort() const { return m_txtPort; }
    QPushButton* cmdAddProxy() const { return m_cmdAddProxy; }

protected:
    bool event(QEvent* event) override;

private:
    void cmdAddProxy_Click();

    ProxyListModel* m_list;
    QLabel* m_label1;
    QLineEdit* m_txtIP;
    QLabel* m_label2;
    QLineEdit* m_txtPort;
    QPushButton* m_cmdAddProxy;
};
