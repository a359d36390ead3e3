#pragma once

#include <QObject>
#include <QString>

// The system proxy as this program last set it. The process has one system proxy however many main
// windows are open, so they share this and each shows it after any window's command.
class ProxyState final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool inUse() const { return m_inUse; }
    // The "address:port" in use; empty while off.
    const QString& proxyText() const { return m_proxyText; }

    // A command set the proxy or turned it off: every window shows it again, also when it was so.
    void setInUse(const QString& proxyText);
    void setOff();
    // Start-up or shutdown turned the proxy off: windows hear of it only when it was in use.
    void noteOff();

signals:
    void changed();

private:
    bool m_inUse = false;
    QString m_proxyText;
};
