#pragma once

#include <QObject>
#include <QStringList>

// The addresses typed into the address boxes and the pages the browsers showed, newest first,
// shared by every main window of the process and kept only while it runs.
class AddressHistory final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void addTyped(const QString& address);
    void addVisited(const QString& address);
    const QStringList& typed() const { return m_typed; }
    const QStringList& visited() const { return m_visited; }

private:
    static void addTo(QStringList& list, const QString& address);

    QStringList m_typed;
    QStringList m_visited;
};
